// karvtool run as a process: its CSV and JSON exports of a karv with every kind of box, read
// back by Python's csv and json modules; its check of whole and damaged files; its usage;
// its import of tables written by Python's csv module, and export -> import -> export.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <unistd.h>

#include "karv/csvimport.h"
#include "karv/karvfile.h"
#include "karv/lockpass.h"

namespace {

const QChar Sep(11);

struct Run {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

Run run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit)
        return {};
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

Run karvtool(const QStringList& args) { return run(QStringLiteral(KARVTOOL), args); }

// One box of each kind, Cyrillic throughout, a multi-line text and a two-item list; the
// output order differs from the box order.
karv::KarvState everyKind()
{
    karv::KarvState s;
    s.reset();
    s.KarvName = QStringLiteral("Книги");
    s.BoxCount = 6;
    s.Format(1) = {karv::KindWord, QStringLiteral("Раздел"), 1, QString(), 100, 100};
    s.Format(2) = {karv::KindPhrase, QStringLiteral("Название"), 2, QString(), 100, 600};
    s.Format(3) = {karv::KindText, QStringLiteral("Отзыв"), 4, QString(), 100, 1200};
    s.Format(4) = {karv::KindPicture, QStringLiteral("Обложка"), 1, QString(), 4000, 100};
    s.Format(5) = {karv::KindList, QStringLiteral("Жанры"), 10, Sep, 4000, 2500};
    s.Format(6) = {karv::KindNumber, QStringLiteral("Год"), 5, QString(), 100, 3000};
    s.TitleBox = 2;
    const int order[] = {2, 6, 5, 3, 4, 1};
    for (int k = 1; k <= 6; ++k)
        s.OutOrder(k) = static_cast<std::int16_t>(order[k - 1]);
    s.EntryCount = 2;
    for (int p = 1; p <= 2; ++p)
        s.EntryOrder(p) = static_cast<std::int16_t>(p);
    s.Values(1, 2) = QStringLiteral("Мастер и Маргарита, \"роман\"");
    s.Values(1, 3) = QStringLiteral("Первая строка\r\nвторая; с точкой с запятой\r\n\tтретья");
    s.Values(1, 4) = QStringLiteral(".\\Книги\\мастер.jpg");
    s.Values(1, 5) = Sep + QStringLiteral("роман") + Sep + QStringLiteral("мистика");
    s.Values(1, 6) = QStringLiteral("1967");
    s.Values(2, 2) = QStringLiteral("Ёлка");
    s.Values(2, 5) = Sep + QStringLiteral("стихи");
    return s;
}

// The table as a reader of the CSV must see it: the headers, then each entry.
const QList<QStringList> ExpectedRows = {
    {"Название", "Год", "Жанры", "Отзыв", "Обложка", "Раздел"},
    {"Мастер и Маргарита, \"роман\"", "1967", "роман; мистика",
     "Первая строка\r\nвторая; с точкой с запятой\r\n\tтретья", ".\\Книги\\мастер.jpg", ""},
    {"Ёлка", "", "стихи", "", "", ""},
};

QList<QStringList> rowsOf(const QJsonArray& array)
{
    QList<QStringList> rows;
    for (const QJsonValue& r : array) {
        QStringList row;
        for (const QJsonValue& cell : r.toArray())
            row << cell.toString();
        rows << row;
    }
    return rows;
}

QStringList stringsOf(const QJsonValue& v)
{
    QStringList out;
    for (const QJsonValue& s : v.toArray())
        out << s.toString();
    return out;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

class TestKarvtool : public QObject {
    Q_OBJECT
private slots:
    void init();
    void exportReadBackByPython();
    void exportOfADamagedFile_data();
    void exportOfADamagedFile();
    void check_data();
    void check();
    void usage_data();
    void usage();
    void importRoundTrip();
    void importPythonCsv_data();
    void importPythonCsv();
    void importRefused();
    void nameThatIsNotUtf8();
    void spreadsheetCellsAreText_data();
    void spreadsheetCellsAreText();
    void importOfATableNamedInWindows1251();

private:
    QTemporaryDir dir_;
    QString karvPath_;
    QByteArray karvBytes_;
};

void TestKarvtool::init()
{
    QVERIFY(dir_.isValid());
    karvPath_ = dir_.filePath(QStringLiteral("books.karv"));
    karvBytes_ = *karvfile::writeKarv(everyKind(), Coder());
    QVERIFY(writeFile(karvPath_, karvBytes_));
}

void TestKarvtool::exportReadBackByPython()
{
    const Run csv = karvtool({QStringLiteral("export"), karvPath_, QStringLiteral("--csv")});
    QCOMPARE(csv.code, 0);
    const Run json = karvtool({QStringLiteral("export"), karvPath_, QStringLiteral("--json")});
    QCOMPARE(json.code, 0);
    const QString csvPath = dir_.filePath(QStringLiteral("books.csv"));
    const QString jsonPath = dir_.filePath(QStringLiteral("books.json"));
    QVERIFY(writeFile(csvPath, csv.out));
    QVERIFY(writeFile(jsonPath, json.out));

    const Run python = run(QStringLiteral(PYTHON3), {QStringLiteral(READBACK), csvPath, jsonPath});
    QVERIFY2(python.code == 0, python.err.constData());
    const QJsonObject seen = QJsonDocument::fromJson(python.out).object();

    QVERIFY(seen.value("bom").toBool());
    QCOMPARE(rowsOf(seen.value("csv").toArray()), ExpectedRows);

    const QJsonObject karv = seen.value("json").toObject();
    QCOMPARE(karv.value("name").toString(), QStringLiteral("Книги"));
    QCOMPARE(karv.value("format").toInt(), 1);
    const QJsonArray boxes = karv.value("boxes").toArray();
    QStringList headers, kinds;
    for (const QJsonValue& b : boxes) {
        headers << b.toObject().value("header").toString();
        kinds << b.toObject().value("kind").toString();
    }
    QCOMPARE(headers, ExpectedRows.at(0));
    QCOMPARE(kinds, QStringList({"phrase", "number", "list", "text", "picture", "word"}));
    QVERIFY(boxes.at(0).toObject().value("title").toBool());

    const QJsonArray entries = karv.value("entries").toArray();
    QCOMPARE(entries.size(), 2);
    const QJsonArray first = entries.at(0).toArray();
    QCOMPARE(first.at(0).toString(), ExpectedRows.at(1).at(0));
    QCOMPARE(stringsOf(first.at(2)), QStringList({"роман", "мистика"}));
    QCOMPARE(first.at(3).toString(), ExpectedRows.at(1).at(3));
    QCOMPARE(first.at(4).toString(), ExpectedRows.at(1).at(4));
    QCOMPARE(stringsOf(entries.at(1).toArray().at(2)), QStringList({"стихи"}));

    // An export that cannot be written out fails.
    QProcess full;
    full.setStandardOutputFile(QStringLiteral("/dev/full"));
    full.start(QStringLiteral(KARVTOOL), {QStringLiteral("export"), karvPath_, QStringLiteral("--json")});
    QVERIFY(full.waitForFinished(30000));
    QCOMPARE(full.exitCode(), 1);

    // The export only reads.
    QFile karvFile(karvPath_);
    QVERIFY(karvFile.open(QIODevice::ReadOnly));
    QCOMPARE(karvFile.readAll(), karvBytes_);

    // A link under the target's name, to a file or to none, is a name taken: nothing is
    // written through it.
    const QString bashrc = dir_.filePath(QStringLiteral("bashrc"));
    QVERIFY(writeFile(bashrc, "keep me\n"));
    const QString nothing = dir_.filePath(QStringLiteral("nothing"));
    for (const QString& to : {bashrc, nothing}) {
        const QString planted = dir_.filePath(QStringLiteral("planted.karv"));
        QFile::remove(planted);
        QVERIFY(QFile::link(to, planted));
        const Run through = karvtool({QStringLiteral("import"), csvPath, QStringLiteral("--to"), planted});
        QCOMPARE(through.code, 1);
        QVERIFY(QString::fromUtf8(through.err).contains(QStringLiteral("уже есть, а import его не заменяет")));
        QVERIFY(QFileInfo(planted).isSymLink());
    }
    QFile kept(bashrc);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("keep me\n"));
    QVERIFY(!QFileInfo::exists(nothing));
}

void TestKarvtool::exportOfADamagedFile_data()
{
    QTest::addColumn<QString>("form");
    QTest::newRow("csv") << "--csv";
    QTest::newRow("json") << "--json";
}

// A file cut short exports nothing and says why, unless --damaged asks for what it holds;
// then it says so too.
void TestKarvtool::exportOfADamagedFile()
{
    QFETCH(QString, form);
    QVERIFY(writeFile(karvPath_, karvBytes_.left(karvBytes_.size() * 2 / 3)));
    const QString where = QStringLiteral("«%1»: файл повреждён; первая повреждённая строка: ").arg(karvPath_);

    const Run refused = karvtool({QStringLiteral("export"), karvPath_, form});
    QCOMPARE(refused.code, 1);
    QVERIFY(refused.out.isEmpty());
    QString err = QString::fromUtf8(refused.err);
    QVERIFY2(err.startsWith(QStringLiteral("karvtool: ") + where), qPrintable(err));
    QVERIFY2(err.contains(QStringLiteral("Ничего не выгружено. Выгрузить то, что читается, можно с "
                                         "ключом --damaged.")),
             qPrintable(err));

    for (const QStringList& args : {QStringList{QStringLiteral("export"), karvPath_, form, QStringLiteral("--damaged")},
                                    QStringList{QStringLiteral("export"), QStringLiteral("--damaged"), karvPath_, form}}) {
        const Run anyway = karvtool(args);
        QCOMPARE(anyway.code, 0);
        QVERIFY(!anyway.out.isEmpty());
        err = QString::fromUtf8(anyway.err);
        QVERIFY2(err.startsWith(QStringLiteral("karvtool: ") + where), qPrintable(err));
        QVERIFY2(err.contains(QStringLiteral("Выгружено то, что читается")), qPrintable(err));
    }

    // A whole file exports without a word on stderr, with or without the key.
    QVERIFY(writeFile(karvPath_, karvBytes_));
    for (const QStringList& extra : {QStringList{}, QStringList{QStringLiteral("--damaged")}}) {
        const Run whole = karvtool(QStringList{QStringLiteral("export"), karvPath_, form} + extra);
        QCOMPARE(whole.code, 0);
        QVERIFY(whole.err.isEmpty());
    }
}

void TestKarvtool::check_data()
{
    QTest::addColumn<QString>("damage");   // how the file is spoilt before the check
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("says");

    QTest::newRow("whole") << "" << 0
                           << QStringList{"Формат: 1", "Карв: «Книги»", "Полей: 6", "Записей: 2", "Цел: да"};
    // 6 + 6 x 6 + 2 = 44 lines before the values; the file is cut in the second entry.
    QTest::newRow("cut") << "cut" << 1
                         << QStringList{"Полей: 6", "Цел: нет",
                                        "Первая повреждённая строка: 51 (запись 2, поле 1): строки нет"};
    // 6 + 6 x 6 + 1: the lock line is line 44.
    QTest::newRow("damaged lock line") << "lock" << 1
                                      << QStringList{"Пароль: строка повреждена, программа загрузит карв без пароля (строка 44)",
                                                     "Цел: нет", "Первая повреждённая строка: 44 (пароль): "};
    QTest::newRow("whole lock line") << "good lock" << 0
                                     << QStringList{"Пароль: есть (строка 44)", "Цел: да"};
    QTest::newRow("missing") << "missing" << 1 << QStringList{"Цел: нет (файл не открыть)"};
    QTest::newRow("a folder") << "folder" << 1 << QStringList{"Цел: нет (не обычный файл)"};
    QTest::newRow("no karv") << "text" << 1 << QStringList{"Цел: нет (не файл карва)"};
}

void TestKarvtool::check()
{
    QFETCH(QString, damage);
    QFETCH(int, code);
    QFETCH(QStringList, says);
    QString path = karvPath_;
    if (damage == "cut") {
        const QList<QByteArray> lines = karvBytes_.split('\n');
        QVERIFY(writeFile(path, lines.mid(0, 50).join('\n') + '\n'));
    } else if (damage == "lock" || damage == "good lock") {
        karv::KarvState s = everyKind();
        s.LockPass = *lockpass::hashPassword(QStringLiteral("pw"));
        if (damage == "lock")
            s.LockPass.replace(QStringLiteral("m=65536"), QStringLiteral("m=1048576"));
        QVERIFY(writeFile(path, *karvfile::writeKarv(s, Coder())));
    } else if (damage == "text") {
        QVERIFY(writeFile(path, "Список книг\nи ничего больше\n"));
    } else if (damage == "missing") {
        path = dir_.filePath(QStringLiteral("none.karv"));
    } else if (damage == "folder") {
        path = dir_.filePath(QStringLiteral("folder.karv"));
        QVERIFY(QDir(dir_.path()).mkdir(QStringLiteral("folder.karv")));
    }
    const Run r = karvtool({QStringLiteral("check"), path});
    QCOMPARE(r.code, code);
    const QString out = QString::fromUtf8(r.out);
    for (const QString& s : says)
        QVERIFY2(out.contains(s), qPrintable(out));
}

void TestKarvtool::usage_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::newRow("help") << QStringList{"--help"} << 0;
    QTest::newRow("nothing") << QStringList{} << 2;
    QTest::newRow("export without a form") << QStringList{"export", "x.karv"} << 2;
    QTest::newRow("export with both forms") << QStringList{"export", "x.karv", "--csv", "--json"} << 2;
    QTest::newRow("export with --damaged alone") << QStringList{"export", "x.karv", "--damaged"} << 2;
    QTest::newRow("check with --damaged") << QStringList{"check", "x.karv", "--damaged"} << 2;
    QTest::newRow("two files") << QStringList{"check", "a.karv", "b.karv"} << 2;
    QTest::newRow("unknown command") << QStringList{"write", "x.karv"} << 2;
}

void TestKarvtool::usage()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    const Run r = karvtool(args);
    QCOMPARE(r.code, code);
    if (code == 0)
        QVERIFY(QString::fromUtf8(r.out).contains("karvtool check ФАЙЛ.karv"));
    else
        QVERIFY(QString::fromUtf8(r.err).contains("karvtool --help"));
}

// The CSV of a karv, imported as a new karv and exported again, is the same table byte for
// byte; an existing file is not replaced.
void TestKarvtool::importRoundTrip()
{
    const Run first = karvtool({QStringLiteral("export"), karvPath_, QStringLiteral("--csv")});
    QCOMPARE(first.code, 0);
    const QString csvPath = dir_.filePath(QStringLiteral("books.csv"));
    QVERIFY(writeFile(csvPath, first.out));
    const QString newPath = dir_.filePath(QStringLiteral("again.karv"));
    const Run imported = karvtool({QStringLiteral("import"), csvPath, QStringLiteral("--to"), newPath,
                                   QStringLiteral("--name"), QStringLiteral("Книги")});
    QVERIFY2(imported.code == 0, imported.err.constData());
    QCOMPARE(QString::fromUtf8(imported.out),
             QStringLiteral("Карв «Книги» записан в %1: полей 6, записей 2.\n").arg(newPath));
    const Run second = karvtool({QStringLiteral("export"), newPath, QStringLiteral("--csv")});
    QCOMPARE(second.code, 0);
    QCOMPARE(second.out, first.out);
    const Run check = karvtool({QStringLiteral("check"), newPath});
    QCOMPARE(check.code, 0);
    QVERIFY(check.out.contains("Карв: «Книги»"));

    const Run again = karvtool({QStringLiteral("import"), csvPath, QStringLiteral("--to"), karvPath_});
    QCOMPARE(again.code, 1);
    QVERIFY(QString::fromUtf8(again.err).contains(QStringLiteral("уже есть")));
    QFile karvFile(karvPath_);
    QVERIFY(karvFile.open(QIODevice::ReadOnly));
    QCOMPARE(karvFile.readAll(), karvBytes_);
}

void TestKarvtool::importPythonCsv_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("delimiter");
    QTest::newRow("utf-8 with mark, comma") << "utf-8-sig" << ",";
    QTest::newRow("utf-8, semicolon") << "utf-8" << ";";
    QTest::newRow("cp1251, semicolon") << "cp1251" << ";";
    QTest::newRow("cp1251, comma") << "cp1251" << ",";
}

// Python's csv module writes the table (its own quoting, LF inside a field, CR LF between
// rows); the import brings every value in and the name from the file.
void TestKarvtool::importPythonCsv()
{
    QFETCH(QString, encoding);
    QFETCH(QString, delimiter);
    const QString csvPath = dir_.filePath(QStringLiteral("polka.csv"));
    const QString script = QStringLiteral(
        "import csv, sys\n"
        "rows = [['Название', 'Автор', 'Год', 'Заметки'],\n"
        "        ['Война и мир', 'Толстой, Лев', '1869', 'том 1\\nтом 2'],\n"
        "        ['Онегин', 'Пушкин', '', 'в \"стихах\"; роман'],\n"
        "        ['Ёлка', '', '2001', '']]\n"
        "with open(sys.argv[1], 'w', newline='', encoding=sys.argv[2]) as f:\n"
        "    csv.writer(f, delimiter=sys.argv[3]).writerows(rows)\n");
    const Run python = run(QStringLiteral(PYTHON3), {QStringLiteral("-c"), script, csvPath, encoding, delimiter});
    QVERIFY2(python.code == 0, python.err.constData());
    const QString newPath = dir_.filePath(QStringLiteral("polka.karv"));
    QFile::remove(newPath);
    const Run imported = karvtool({QStringLiteral("import"), csvPath, QStringLiteral("--to"), newPath});
    QVERIFY2(imported.code == 0, imported.err.constData());

    const Run json = karvtool({QStringLiteral("export"), newPath, QStringLiteral("--json")});
    QCOMPARE(json.code, 0);
    const QJsonObject karv = QJsonDocument::fromJson(json.out).object();
    QCOMPARE(karv.value("name").toString(), QStringLiteral("polka"));
    QStringList headers, kinds;
    for (const QJsonValue& b : karv.value("boxes").toArray()) {
        headers << b.toObject().value("header").toString();
        kinds << b.toObject().value("kind").toString();
    }
    QCOMPARE(headers, QStringList({"Название", "Автор", "Год", "Заметки"}));
    QCOMPARE(kinds, QStringList({"phrase", "phrase", "number", "text"}));
    QCOMPARE(rowsOf(karv.value("entries").toArray()),
             (QList<QStringList>{{"Война и мир", "Толстой, Лев", "1869", "том 1\r\nтом 2"},
                                 {"Онегин", "Пушкин", "", "в \"стихах\"; роман"},
                                 {"Ёлка", "", "2001", ""}}));
}

// A table that cannot become a karv leaves no file behind, and says why.
void TestKarvtool::importRefused()
{
    const QString csvPath = dir_.filePath(QStringLiteral("ragged.csv"));
    QVERIFY(writeFile(csvPath, "a,b\r\n1,2\r\n3\r\n"));
    const QString newPath = dir_.filePath(QStringLiteral("ragged.karv"));
    const Run r = karvtool({QStringLiteral("import"), csvPath, QStringLiteral("--to"), newPath});
    QCOMPARE(r.code, 1);
    QCOMPARE(QString::fromUtf8(r.err),
             QStringLiteral("karvtool: «%1»: в строке 3 полей 1, а столбцов в заглавии 2. Карв не "
                            "создан.\n").arg(csvPath));
    QVERIFY(!QFileInfo::exists(newPath));
    QCOMPARE(karvtool({QStringLiteral("import"), csvPath}).code, 2);
    QCOMPARE(karvtool({QStringLiteral("import"), csvPath, QStringLiteral("--to")}).code, 2);
    QCOMPARE(karvtool({QStringLiteral("import"), csvPath, QStringLiteral("--to"), newPath,
                       QStringLiteral("--encoding"), QStringLiteral("koi8")}).code, 2);

    // A UTF-8 table with its mark, named Windows-1251: refused, nothing written.
    const QString marked = dir_.filePath(QStringLiteral("marked.csv"));
    QVERIFY(writeFile(marked, "\xEF\xBB\xBF\xD0\x9D\xD0\xB0\xD0\xB7\xD0\xB2\xD0\xB0\xD0\xBD\xD0\xB8\xD0\xB5\r\nx\r\n"));
    const Run bom = karvtool({QStringLiteral("import"), marked, QStringLiteral("--to"), newPath,
                              QStringLiteral("--encoding"), QStringLiteral("cp1251")});
    QCOMPARE(bom.code, 1);
    QVERIFY2(QString::fromUtf8(bom.err).contains(QStringLiteral("меткой кодировки UTF-8 (BOM)")),
             bom.err.constData());
    QVERIFY(!QFileInfo::exists(newPath));
    // Named UTF-8, or not named, it is let in.
    QCOMPARE(karvtool({QStringLiteral("import"), marked, QStringLiteral("--to"), newPath,
                       QStringLiteral("--encoding"), QStringLiteral("utf-8")}).code, 0);
}

// A karv under an old Windows-1251 name on a UTF-8 system is checked under its own bytes, and
// its name is shown readably. The shell passes the bytes as they are.
void TestKarvtool::nameThatIsNotUtf8()
{
    const QByteArray native = QFile::encodeName(dir_.path()) + "/\xEA\xE0\xF0\xE2.karv";
    QVERIFY(QFile::copy(karvPath_, dir_.filePath(QStringLiteral("plain.karv"))));
    QCOMPARE(::rename(QFile::encodeName(dir_.filePath(QStringLiteral("plain.karv"))).constData(),
                      native.constData()),
             0);
    const auto unlink = qScopeGuard([&] { ::unlink(native.constData()); });
    const Run r = run(QStringLiteral("/bin/sh"),
                      {QStringLiteral("-c"),
                       QStringLiteral("exec \"$0\" check \"$1/$(printf '\\352\\340\\360\\342').karv\""),
                       QStringLiteral(KARVTOOL), dir_.path()});
    QCOMPARE(r.code, 0);
    QVERIFY2(QString::fromUtf8(r.out).startsWith(
                 QStringLiteral("Файл: %1/карв.karv\n").arg(dir_.path())),
             r.out.constData());
    QVERIFY(QString::fromUtf8(r.out).contains(QStringLiteral("Цел: да")));
}

void TestKarvtool::spreadsheetCellsAreText_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("inSpreadsheet");
    QTest::newRow("a formula") << "=HYPERLINK(\"http://x/?\"&A1,\"Нажмите\")"
                               << "'=HYPERLINK(\"http://x/?\"&A1,\"Нажмите\")";
    QTest::newRow("plus") << "+7 900 000" << "'+7 900 000";
    QTest::newRow("minus") << "-2+3" << "'-2+3";
    QTest::newRow("at") << "@SUM(A1:A9)" << "'@SUM(A1:A9)";
    QTest::newRow("tab") << "\t=1" << "'\t=1";
    QTest::newRow("carriage return") << "\r\n=1" << "'\r\n=1";
    QTest::newRow("inside, not first") << "a=b+c" << "a=b+c";
    QTest::newRow("a quote first") << "'=1" << "'=1";
    QTest::newRow("empty") << "" << "";
}

// --spreadsheet gives a cell that a spreadsheet would run a "'" in front; --csv keeps every
// value exactly, the header row included.
void TestKarvtool::spreadsheetCellsAreText()
{
    QFETCH(QString, value);
    QFETCH(QString, inSpreadsheet);
    karv::KarvState s = everyKind();
    // A header is one line.
    const bool asHeader = !value.isEmpty() && !value.contains(QLatin1Char('\n'));
    s.Format(2).Header = asHeader ? value : QStringLiteral("Название");
    s.Values(1, 2) = value;
    QVERIFY(writeFile(karvPath_, *karvfile::writeKarv(s, Coder())));
    const auto cellsOf = [&](const char* option) {
        const Run r = karvtool({QStringLiteral("export"), karvPath_, QString::fromLatin1(option)});
        if (r.code != 0)
            return QList<QStringList>{};
        const auto read = csvimport::readTable(r.out);
        if (!std::holds_alternative<csvimport::Table>(read))
            return QList<QStringList>{};
        const csvimport::Table& t = std::get<csvimport::Table>(read);
        return QList<QStringList>{{t.columns.front().header}, t.rows.front()};
    };
    const QList<QStringList> exact = cellsOf("--csv");
    QCOMPARE(exact.size(), 2);
    QCOMPARE(exact[1].front(), value);
    QCOMPARE(exact[0].front(), s.Format(2).Header);
    const QList<QStringList> spreadsheet = cellsOf("--spreadsheet");
    QCOMPARE(spreadsheet.size(), 2);
    QCOMPARE(spreadsheet[1].front(), inSpreadsheet);
    if (asHeader)
        QCOMPARE(spreadsheet[0].front(), inSpreadsheet);
    // The other cells are the same in both.
    QCOMPARE(spreadsheet[1].mid(1), exact[1].mid(1));
    const Run help = karvtool({QStringLiteral("--help")});
    QVERIFY(QString::fromUtf8(help.out).contains(QStringLiteral("karvtool export ФАЙЛ.karv --spreadsheet")));
}

// A table whose file name is in Windows-1251 bytes gives the karv its name read as the other
// file names are; a name the karv cannot carry asks for --name.
void TestKarvtool::importOfATableNamedInWindows1251()
{
    const QByteArray table = "Имя\r\nОля\r\n";
    const QByteArray native = QFile::encodeName(dir_.path()) + "/\xD2\xE0\xE1.csv";
    {
        QFile f(QFile::decodeName(QFile::encodeName(dir_.path()) + "/plain.csv"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(table);
    }
    QCOMPARE(::rename((QFile::encodeName(dir_.path()) + "/plain.csv").constData(), native.constData()), 0);
    const auto unlink = qScopeGuard([&] { ::unlink(native.constData()); });
    const QString target = dir_.filePath(QStringLiteral("new.karv"));
    const Run r = run(QStringLiteral("/bin/sh"),
                      {QStringLiteral("-c"),
                       QStringLiteral("exec \"$0\" import \"$1/$(printf '\\322\\340\\341').csv\" --to \"$2\""),
                       QStringLiteral(KARVTOOL), dir_.path(), target});
    QVERIFY2(r.code == 0, r.err.constData());
    QCOMPARE(QString::fromUtf8(r.out),
             QStringLiteral("Карв «Таб» записан в %1: полей 1, записей 1.\n").arg(target));
    QVERIFY(karvtool({QStringLiteral("check"), target}).out.contains("Карв: «Таб»"));

    const QString odd = dir_.filePath(QStringLiteral("Łódź.csv"));
    QVERIFY(writeFile(odd, table));
    const QString second = dir_.filePath(QStringLiteral("second.karv"));
    const Run refused = karvtool({QStringLiteral("import"), odd, QStringLiteral("--to"), second});
    QCOMPARE(refused.code, 1);
    QCOMPARE(QString::fromUtf8(refused.err),
             QStringLiteral("karvtool: «%1»: в имени таблицы знак, которого карв не хранит; дайте "
                            "карву имя ключом --name. Карв не создан.\n")
                 .arg(odd));
    QVERIFY(!QFileInfo::exists(second));
    QCOMPARE(karvtool({QStringLiteral("import"), odd, QStringLiteral("--to"), second,
                       QStringLiteral("--name"), QStringLiteral("Лодзь")})
                 .code,
             0);
}

QTEST_GUILESS_MAIN(TestKarvtool)
#include "tst_karvtool.moc"
