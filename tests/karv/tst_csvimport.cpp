// Bringing a CSV table in as a karv: both encodings and separators, quoted fields with line
// breaks, the kind each column gets, every refusal with its message, the grid of boxes, and
// the round trip export -> import -> export.
#include "karv/csvimport.h"

#include <QRect>
#include <QTest>

#include "coder/coder.h"
#include "karv/karvexport.h"
#include "karv/karvfile.h"
#include "karv/textborder.h"

namespace {

const QChar Sep(11);
const QByteArray Bom("\xEF\xBB\xBF");

QByteArray utf8(const char* text) { return QByteArray(text); }
QByteArray cp1251(const char* text) { return textborder::toCp1251(QString::fromUtf8(text)); }

using Rows = QList<QStringList>;

csvimport::Table table(const QByteArray& bytes, csvimport::Encoding e = csvimport::Encoding::Detect)
{
    auto read = csvimport::readTable(bytes, e);
    // A refusal fails the test here and leaves an empty table, instead of ending the program.
    if (auto* error = std::get_if<QString>(&read)) {
        QTest::qFail(qPrintable(QStringLiteral("refused: ") + *error), __FILE__, __LINE__);
        return {};
    }
    return std::get<csvimport::Table>(read);
}

QStringList headers(const csvimport::Table& t)
{
    QStringList out;
    for (const csvimport::Column& c : t.columns)
        out << c.header;
    return out;
}

QList<int> kinds(const csvimport::Table& t)
{
    QList<int> out;
    for (const csvimport::Column& c : t.columns)
        out << c.kind;
    return out;
}

} // namespace

class TestCsvImport : public QObject {
    Q_OBJECT
private slots:
    void reads_data();
    void reads();
    void encodingChosen();
    void columnKinds();
    void refusals_data();
    void refusals();
    void fillsTheKarv();
    void gridFitsAndDoesNotOverlap_data();
    void gridFitsAndDoesNotOverlap();
    void roundTrip();
};

void TestCsvImport::reads_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<Rows>("rows");

    const QStringList h{"Автор", "Название"};
    const Rows two{{"Толстой", "Война и мир"}, {"Пушкин", "Евгений Онегин"}};
    QTest::newRow("UTF-8 with mark, comma")
        << Bom + utf8("Автор,Название\r\nТолстой,Война и мир\r\nПушкин,Евгений Онегин\r\n") << h << two;
    QTest::newRow("UTF-8 without mark, semicolon, LF, no last line end")
        << utf8("Автор;Название\nТолстой;Война и мир\nПушкин;Евгений Онегин") << h << two;
    QTest::newRow("Windows-1251, semicolon")
        << cp1251("Автор;Название\r\nТолстой;Война и мир\r\nПушкин;Евгений Онегин\r\n") << h << two;
    QTest::newRow("Windows-1251, comma")
        << cp1251("Автор,Название\r\nТолстой,Война и мир\r\nПушкин,Евгений Онегин\r\n") << h << two;
    QTest::newRow("semicolons in quotes do not decide")
        << utf8("\"А;б;в\",Г\r\n1,2\r\n") << QStringList{"А;б;в", "Г"} << Rows{{"1", "2"}};
    QTest::newRow("quoted line breaks become CR LF, doubled quotes")
        << utf8("Название,Отзыв\n\"Он сказал \"\"нет\"\"\",\"строка 1\nстрока 2\r\nстрока 3\"\n")
        << QStringList{"Название", "Отзыв"}
        << Rows{{"Он сказал \"нет\"", "строка 1\r\nстрока 2\r\nстрока 3"}};
    QTest::newRow("quoted separator, empty fields, blank lines passed over")
        << utf8("a,b,c\r\n\r\n\"x,y\",,\r\n\r\n,,z\r\n\r\n")
        << QStringList{"a", "b", "c"} << Rows{{"x,y", "", ""}, {"", "", "z"}};
    QTest::newRow("one column, a quoted empty value is an entry")
        << utf8("Имя\r\n\"\"\r\nОля\r\n") << QStringList{"Имя"} << Rows{{""}, {"Оля"}};
    QTest::newRow("headers only") << utf8("Автор,Год\r\n") << QStringList{"Автор", "Год"} << Rows{};
    QTest::newRow("spaces kept") << utf8(" a , b \r\n 1 , 2 \r\n") << QStringList{" a ", " b "}
                                 << Rows{{" 1 ", " 2 "}};
    QTest::newRow("quotes inside unquoted fields, quoted fields of quotes and breaks only")
        << utf8("a,b,c\r\nрост 6\"2,\"\"\"\"\"\",\"\r\r\n\"\r\nx\"y\",\"\",\"\"\"\"\n")
        << QStringList{"a", "b", "c"} << Rows{{"рост 6\"2", "\"\"", "\r\n\r\n"}, {"x\"y\"", "", "\""}};
    QTest::newRow("CR alone ends a line") << Bom + utf8("a\rxy\r") << QStringList{"a"} << Rows{{"xy"}};
}

void TestCsvImport::reads()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, headers);
    QFETCH(Rows, rows);
    const csvimport::Table t = table(bytes);
    QCOMPARE(::headers(t), headers);
    QCOMPARE(t.rows, rows);
}

// Bytes that happen to be valid in both read as the encoding chosen; detection takes UTF-8.
void TestCsvImport::encodingChosen()
{
    // The mark that opens the file is left out.
    QCOMPARE(csvimport::decode(Bom + utf8("а"), csvimport::Encoding::Utf8), QStringLiteral("а"));
    QCOMPARE(csvimport::decode(Bom + utf8("а"), csvimport::Encoding::Detect), QStringLiteral("а"));
    const QByteArray bytes = utf8("Имя\r\nЁж\r\n");
    csvimport::Encoding used = csvimport::Encoding::Detect;
    QCOMPARE(csvimport::decode(bytes, csvimport::Encoding::Detect, &used), QStringLiteral("Имя\r\nЁж\r\n"));
    QCOMPARE(used, csvimport::Encoding::Utf8);
    QCOMPARE(table(utf8("Ёж\r\n"), csvimport::Encoding::Cp1251).columns.front().header,
             textborder::fromCp1251(QByteArray("\xD0\x81\xD0\xB6")));
    const QByteArray ansi = cp1251("Имя\r\nЁж\r\n");
    csvimport::decode(ansi, csvimport::Encoding::Detect, &used);
    QCOMPARE(used, csvimport::Encoding::Cp1251);
    QCOMPARE(table(ansi).rows, (Rows{{"Ёж"}}));
}

void TestCsvImport::columnKinds()
{
    const csvimport::Table t = table(utf8(
        "Название,Год,Цена,Отзыв,Большое,Пусто,Минус,Шифр\r\n"
        "А,1869,10.5,\"две\nстроки\",40000,,-32768,0001869\r\n"
        "Б,,7,одна,1,,32767,0000042\r\n"
        "В,2001,3,одна,2,,0,0012345\r\n"));
    // A zero-padded code of seven digits is no number of a number box (-32768 to 32767, at
    // most six characters), though its value would fit: it stays a phrase, its zeros kept.
    QCOMPARE(kinds(t), (QList<int>{karv::KindPhrase, karv::KindNumber, karv::KindPhrase,
                                    karv::KindText, karv::KindPhrase, karv::KindPhrase,
                                    karv::KindNumber, karv::KindPhrase}));
    QCOMPARE(t.rows.value(0).value(7), QStringLiteral("0001869"));
}

void TestCsvImport::refusals_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QString>("message");

    const auto D = int(csvimport::Encoding::Detect);
    QByteArray wide;
    for (int c = 1; c <= 50; ++c)
        wide += (c > 1 ? "," : "") + QByteArray::number(c);
    wide += "\r\n";
    QByteArray tall("Имя\r\n");
    for (int r = 1; r <= 501; ++r)
        tall += "x\r\n";

    QTest::newRow("50 columns") << wide << D << "в таблице больше 49 столбцов, а полей в карве не больше 49";
    QTest::newRow("501 rows") << tall << D
                              << "в таблице больше 500 строк с записями, а записей в карве не больше 500";
    QTest::newRow("empty header") << utf8("Автор,,Год\r\n1,2,3\r\n") << D
                                  << "у столбца 2 нет заглавия в первой строке";
    QTest::newRow("blank header") << utf8("Автор,  \r\n1,2\r\n") << D
                                  << "у столбца 2 нет заглавия в первой строке";
    QTest::newRow("header on two lines") << utf8("\"Ав\nтор\"\r\n1\r\n") << D
                                         << "заглавие столбца 1 занимает несколько строк";
    QTest::newRow("short row") << utf8("a,b,c\r\n1,2,3\r\n4,5\r\n") << D
                               << "в строке 3 полей 2, а столбцов в заглавии 3";
    QTest::newRow("long row, line counted past a quoted break")
        << utf8("a,b\r\n\"1\n1\",2\r\n4,5,6\r\n") << D
        << "в строке 4 полей больше, чем столбцов в заглавии (2)";
    QTest::newRow("a character Windows-1251 lacks")
        << utf8("Автор,Название\r\nAuthor,Łódź\r\n") << D
        << "в строке 2, столбце «Название» знак «Ł», которого карв не хранит (текст карва — в "
           "кодировке Windows-1251)";
    QTest::newRow("a character outside the plane")
        << utf8("Имя\r\nкот 🐈\r\n") << D
        << "в строке 2, столбце «Имя» знак «🐈», которого карв не хранит (текст карва — в "
           "кодировке Windows-1251)";
    QTest::newRow("a control code") << utf8("Имя\r\nа\x01б\r\n") << D
        << "в строке 2, столбце «Имя» знак с кодом 1, которого карв не хранит (текст карва — в "
           "кодировке Windows-1251)";
    QTest::newRow("unclosed quote") << utf8("a,b\r\n1,\"2\r\n3,4\r\n") << D
                                    << "кавычка, открытая в строке 2, не закрыта до конца файла";
    QTest::newRow("text after a closing quote") << utf8("a,b\r\n\"1\"x,2\r\n") << D
        << "в строке 2 после закрывающей кавычки стоит «x», а не разделитель";
    QTest::newRow("empty file") << QByteArray() << D << "в файле нет ни одной строки";
    QTest::newRow("blank lines only") << QByteArray("\r\n\r\n") << D << "в файле нет ни одной строки";
    QTest::newRow("UTF-8 chosen for Windows-1251 bytes")
        << cp1251("Имя\r\nЁж\r\n") << int(csvimport::Encoding::Utf8)
        << "в заглавии столбца 1 байт 0xc8, которого нет в кодировке UTF-8";
    QTest::newRow("UTF-8 chosen, a Windows-1251 value")
        << utf8("Имя,Город\r\nОля,Тверь\r\n") + cp1251("Петя,Тула\r\n") << int(csvimport::Encoding::Utf8)
        << "в строке 3, столбце «Имя» байт 0xcf, которого нет в кодировке UTF-8";
    QTest::newRow("Windows-1251 chosen, the byte it lacks")
        << QByteArray("a\r\nx\x98y\r\n") << int(csvimport::Encoding::Cp1251)
        << "в строке 2, столбце «a» байт 0x98, которого нет в кодировке Windows-1251";
    QTest::newRow("the control code Windows-1251 keeps for 0x98, from UTF-8")
        << utf8("a\r\nx\xC2\x98y\r\n") << D
        << "в строке 2, столбце «a» знак с кодом 152, которого карв не хранит (текст карва — в "
           "кодировке Windows-1251)";
    QTest::newRow("Windows-1251 chosen for UTF-8 with its mark")
        << QByteArray("\xEF\xBB\xBF") + utf8("Название\r\nЩи\r\n") << int(csvimport::Encoding::Cp1251)
        << "файл начинается меткой кодировки UTF-8 (BOM), а названа кодировка Windows-1251; "
           "назовите utf-8 или не называйте кодировку";
}

void TestCsvImport::refusals()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, encoding);
    QFETCH(QString, message);
    const auto read = csvimport::readTable(bytes, static_cast<csvimport::Encoding>(encoding));
    QVERIFY(std::holds_alternative<QString>(read));
    QCOMPARE(std::get<QString>(read), message);
}

void TestCsvImport::fillsTheKarv()
{
    // 49 columns and 500 rows are the limits and are let in.
    QByteArray bytes;
    for (int c = 1; c <= 49; ++c)
        bytes += (c > 1 ? "," : "") + QByteArray("Поле ") + QByteArray::number(c);
    bytes += "\r\n";
    for (int r = 1; r <= 500; ++r) {
        for (int c = 1; c <= 49; ++c)
            bytes += (c > 1 ? "," : "") + QByteArray::number(r * 100 + c);
        bytes += "\r\n";
    }
    const csvimport::Table t = table(bytes);
    karv::KarvState s;
    s.reset();
    s.Changed = true;
    csvimport::fillKarv(t, QStringLiteral("Таблица"), s);
    QCOMPARE(s.KarvName, QStringLiteral("Таблица"));
    QCOMPARE(int(s.BoxCount), 49);
    QCOMPARE(int(s.EntryCount), 500);
    QCOMPARE(int(s.TitleBox), 1);
    QCOMPARE(s.Format(1).Header, QStringLiteral("Поле 1"));
    // Numbers up to 50049 go beyond what a number box takes.
    QCOMPARE(int(s.Format(49).Kind), int(karv::KindPhrase));
    QCOMPARE(int(s.Format(1).HeadPose), 1);
    QCOMPARE(s.Values(500, 49), QStringLiteral("50049"));
    QCOMPARE(s.Values(1, 1), QStringLiteral("101"));
    for (int k = 1; k <= 49; ++k)
        QCOMPARE(int(s.OutOrder(k)), k);
    for (int p = 1; p <= 500; ++p)
        QCOMPARE(int(s.EntryOrder(p)), p);
    QVERIFY(s.Editable);
    QVERIFY(!s.Changed);
}

void TestCsvImport::gridFitsAndDoesNotOverlap_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("headerLength");
    QTest::newRow("3 phrases") << 3 << int(karv::KindPhrase) << 6;
    QTest::newRow("49 phrases") << 49 << int(karv::KindPhrase) << 8;
    QTest::newRow("49 texts") << 49 << int(karv::KindText) << 8;
    QTest::newRow("49 numbers, long headers") << 49 << int(karv::KindNumber) << 40;
}

// Each box's rectangle as placed (value area and guessed header) stays inside the window the
// karv records and clear of every other box.
void TestCsvImport::gridFitsAndDoesNotOverlap()
{
    QFETCH(int, columns);
    QFETCH(int, kind);
    QFETCH(int, headerLength);
    csvimport::Table t;
    for (int c = 0; c < columns; ++c)
        t.columns.append({QString(headerLength, QChar(u'Ж')), kind});
    const csvimport::Placement at = csvimport::placeBoxes(t);
    QCOMPARE(at.places.size(), columns);
    QVERIFY(at.formWidth >= karv::DesignWidth && at.formWidth <= karv::MaxTwips);
    QVERIFY(at.formHeight >= karv::DesignHeight && at.formHeight <= karv::MaxTwips);
    const int valueWidth = kind == karv::KindText ? 3000 : kind == karv::KindNumber ? 500 : 1700;
    const int width = std::max(valueWidth, headerLength * 100);
    const int height = 195 + (kind == karv::KindText ? 1300 : 285);
    QList<QRect> rects;
    for (const QPoint& p : at.places) {
        const QRect r(p, QSize(width, height));
        QVERIFY2(r.left() >= 2200 && r.top() >= 900, "in the free part of the window");
        QVERIFY(r.right() < at.formWidth && r.bottom() < at.formHeight - 690);
        for (const QRect& other : std::as_const(rects))
            QVERIFY(!r.intersects(other));
        rects << r;
    }
}

// A karv of every kind exported, imported and saved, read back and exported again gives the
// same table: headers, values, line breaks, quotes, list items and picture paths.
void TestCsvImport::roundTrip()
{
    karv::KarvState s;
    s.reset();
    s.KarvName = QStringLiteral("Книги");
    s.BoxCount = 6;
    s.Format(1) = {karv::KindWord, QStringLiteral("Раздел"), 1, QString(), 2200, 900};
    s.Format(2) = {karv::KindPhrase, QStringLiteral("Название"), 2, QString(), 2200, 1600};
    s.Format(3) = {karv::KindText, QStringLiteral("Отзыв"), 4, QString(), 2200, 2400};
    s.Format(4) = {karv::KindPicture, QStringLiteral("Обложка"), 1, QString(), 5000, 900};
    s.Format(5) = {karv::KindList, QStringLiteral("Жанры"), 10, QString(Sep), 5000, 2500};
    s.Format(6) = {karv::KindNumber, QStringLiteral("Год"), 5, QString(), 2200, 4000};
    s.TitleBox = 2;
    const int order[] = {2, 6, 5, 3, 4, 1};
    for (int k = 1; k <= 6; ++k)
        s.OutOrder(k) = static_cast<std::int16_t>(order[k - 1]);
    s.EntryCount = 3;
    const int rows[] = {2, 3, 1};
    for (int p = 1; p <= 3; ++p)
        s.EntryOrder(p) = static_cast<std::int16_t>(rows[p - 1]);
    s.Values(2, 2) = QStringLiteral("Мастер и Маргарита, \"роман\"");
    s.Values(2, 3) = QStringLiteral("Первая строка\r\nвторая; с точкой с запятой\r\n\tтретья");
    s.Values(2, 4) = QStringLiteral(".\\Книги\\мастер.jpg");
    s.Values(2, 5) = Sep + QStringLiteral("роман") + Sep + QStringLiteral("мистика");
    s.Values(2, 6) = QStringLiteral("1967");
    s.Values(3, 2) = QStringLiteral("  пробелы по краям  ");
    s.Values(3, 6) = QStringLiteral("-5");
    s.Values(1, 1) = QStringLiteral("скрытое слово");
    s.Values(1, 2) = QStringLiteral("Ёлка; €, №");

    const QByteArray first = karvexport::toCsv(s);
    const csvimport::Table t = table(first);
    QCOMPARE(kinds(t), (QList<int>{karv::KindPhrase, karv::KindNumber, karv::KindPhrase,
                                    karv::KindText, karv::KindPhrase, karv::KindPhrase}));
    karv::KarvState imported;
    imported.reset();
    csvimport::fillKarv(t, QStringLiteral("Книги"), imported);

    const Coder cod;
    const std::optional<QByteArray> file = karvfile::writeKarv(imported, cod);
    QVERIFY(file);
    karv::KarvState loaded;
    loaded.reset();
    karvfile::readKarv(*file, loaded, cod, [] { return QString(); });
    QCOMPARE(karvexport::toCsv(loaded), first);
}

QTEST_APPLESS_MAIN(TestCsvImport)
#include "tst_csvimport.moc"
