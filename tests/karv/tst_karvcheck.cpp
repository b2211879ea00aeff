// Whether a karv file is whole: a written file passes, and each kind of damage is found at
// its line.
#include "karv/karvcheck.h"

#include <QTest>

#include "karv/karvfile.h"
#include "karv/lockpass.h"
#include "karv/plural.h"
#include "karv/textborder.h"

namespace {

const QChar Sep(11);

// Two boxes (a phrase and a list), two entries, the phrase the title: 26 lines.
//   1 version  2 name  3 boxes  4 entries  5 width  6 height  7-12 box 1  13-18 box 2
//   19 title  20 password  21-24 values  25-26 output order
QByteArray wholeFile()
{
    karv::KarvState s;
    s.reset();
    s.KarvName = QStringLiteral("Книги");
    s.BoxCount = 2;
    s.Format(1) = {karv::KindPhrase, QStringLiteral("Автор"), 1, QString(), 120, 900};
    s.Format(2) = {karv::KindList, QStringLiteral("Жанры"), 4, Sep + QStringLiteral("проза"), 120, 1400};
    s.TitleBox = 1;
    s.OutOrder(1) = 2;
    s.OutOrder(2) = 1;
    s.EntryCount = 2;
    for (int p = 1; p <= 2; ++p) {
        s.EntryOrder(p) = static_cast<std::int16_t>(p);
        s.Values(p, 1) = QStringLiteral("Автор %1").arg(p);
        s.Values(p, 2) = Sep + QStringLiteral("а") + Sep + QStringLiteral("б");
    }
    return *karvfile::writeKarv(s, Coder());
}

QList<QByteArray> linesOf(const QByteArray& file)
{
    QList<QByteArray> lines = file.split('\n');
    lines.removeLast();
    for (QByteArray& l : lines)
        l.chop(1);   // the CR
    return lines;
}

QByteArray joined(const QList<QByteArray>& lines)
{
    QByteArray out;
    for (const QByteArray& l : lines)
        out += l + "\r\n";
    return out;
}

QByteArray number(int n)
{
    return QByteArray::fromStdString(Coder().Hexx(static_cast<std::int16_t>(n)));
}

QByteArray withLine(int line, const QByteArray& content)
{
    QList<QByteArray> lines = linesOf(wholeFile());
    lines[line - 1] = content;
    return joined(lines);
}

} // namespace

class TestKarvCheck : public QObject {
    Q_OBJECT
private slots:
    void wholeFiles_data();
    void wholeFiles();
    void damage_data();
    void damage();
};

void TestKarvCheck::wholeFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("as written") << wholeFile();
    QTest::newRow("older format: no version and no name line") << joined(linesOf(wholeFile()).mid(2));
    QByteArray lf = wholeFile();
    lf.replace("\r\n", "\n");
    QTest::newRow("line feeds alone end the lines") << lf;
    karv::KarvState empty;
    empty.reset();
    QTest::newRow("no boxes, no entries") << *karvfile::writeKarv(empty, Coder());
    // A text holds any number of characters; only the file's size bounds it.
    QList<QByteArray> lines = linesOf(wholeFile());
    lines[11] = QByteArray(1000000, 'a');   // the header of box 1
    lines[20] = QByteArray(1000000, 'b');   // the title of entry 1
    QTest::newRow("a header and a value of a million characters") << joined(lines);
}

void TestKarvCheck::wholeFiles()
{
    QFETCH(QByteArray, file);
    const std::optional<karvfile::Damage> d = karvfile::findDamage(file, Coder());
    QVERIFY2(!d, d ? qPrintable(QStringLiteral("line %1: %2: %3").arg(d->line).arg(d->field, d->problem)) : "");
}

void TestKarvCheck::damage_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("problem");

    const QList<QByteArray> lines = linesOf(wholeFile());
    QTest::newRow("empty file") << QByteArray() << 1 << "число полей" << "строки нет";
    QTest::newRow("cut after the first entry") << joined(lines.mid(0, 22)) << 23
                                               << "запись 2, поле 1" << "строки нет";
    QByteArray unended = wholeFile();
    unended.chop(2);
    QTest::newRow("last line without its end") << unended << 26 << "порядок вывода, место 2" << "оборвана";
    QTest::newRow("cut inside a value") << wholeFile().left(wholeFile().indexOf(QByteArray::fromStdString(
                                               Coder().Minus2(textborder::toCp1251String(QStringLiteral("Автор 2")))))
                                               + 3)
                                        << 23 << "запись 2, поле 1" << "оборвана";
    QTest::newRow("a line after the end") << wholeFile() + number(1) + "\r\n" << 27 << "конец карва"
                                          << "лишняя строка";
    // An in-place save cut short: the new content, then the end of the longer old file.
    const QByteArray longer = wholeFile() + number(1) + "\r\n" + number(2) + "\r\n" + QByteArray(30, 'x') + "\r\n";
    for (int tail : {1, 2, 3, 4, 5, 38})
        QTest::addRow("the old file's last %d bytes after the end", tail)
            << wholeFile() + longer.right(tail) << 27 << "конец карва"
            << karv::counted(tail, {"байт", "байта", "байт"}).prepend(QStringLiteral("после конца карва: за ним ещё "));
    QByteArray newer = withLine(1, QByteArray::fromStdString(Coder().Minus2("version ")) + number(2));
    QTest::newRow("newer format number") << newer << 1 << "строка формата" << "формата 2";
    QTest::newRow("more than 50 boxes") << withLine(3, number(51)) << 3 << "число полей" << "вне допустимого";
    QTest::newRow("more than 500 entries") << withLine(4, number(501)) << 4 << "число записей" << "вне допустимого";
    QTest::newRow("number of one character") << withLine(5, "!") << 5 << "ширина окна" << "в строке числа 1 знак вместо двух";
    QTest::newRow("number beyond 16 bits") << withLine(6, "\xff\xff") << 6 << "высота окна" << "не читается";
    QTest::newRow("number with a raw comma") << withLine(6, "!,") << 6 << "высота окна" << "не пишет";
    QTest::newRow("unknown kind") << withLine(7, number(6)) << 7 << "поле 1: вид" << "вне допустимого";
    QTest::newRow("header position 13") << withLine(16, number(13)) << 16 << "поле 2: положение заглавия"
                                        << "вне допустимого";
    QTest::newRow("title box beyond the boxes") << withLine(19, number(3)) << 19 << "заглавное поле"
                                                << "вне допустимого";
    QTest::newRow("title box 0") << withLine(19, number(0)) << 19 << "заглавное поле" << "номер 0";
    QTest::newRow("comma in a value") << withLine(22, "a,b") << 22 << "запись 1, поле 2" << "не пишет";
    // The stored byte 0x0E reads as 0x10, a control code that no text of a karv holds.
    QTest::newRow("control code in a value") << withLine(21, "a\x0e") << 21 << "запись 1, поле 1"
                                             << "U+0010";
    const QString lock = lockpass::hashPassword(QStringLiteral("pw"))->chopped(1);
    QTest::newRow("damaged lock line")
        << withLine(20, QByteArray::fromStdString(Coder().Minus2(lock.toStdString()))) << 20
        << "пароль" << "не той длины";
    QTest::newRow("box named twice in the output order") << withLine(26, number(2)) << 26
                                                          << "порядок вывода, место 2" << "уже названо";
}

void TestKarvCheck::damage()
{
    QFETCH(QByteArray, file);
    QFETCH(int, line);
    QFETCH(QString, field);
    QFETCH(QString, problem);
    const std::optional<karvfile::Damage> d = karvfile::findDamage(file, Coder());
    QVERIFY(d);
    QCOMPARE(d->line, line);
    QCOMPARE(d->field, field);
    QVERIFY2(d->problem.contains(problem), qPrintable(d->problem));
}

QTEST_GUILESS_MAIN(TestKarvCheck)
#include "tst_karvcheck.moc"
