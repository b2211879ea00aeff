// The text outputs built from the state: the short list, the detailed list and this entry,
// line for line, and the bytes of a file.

#include <QTest>

#include "karv/listvalue.h"
#include "karv/textborder.h"
#include "output/getword.h"
#include "output/textoutput.h"

using karv::KarvState;
using output::OutputBox;

namespace {

const QChar Sep(11);

QString packed(const QStringList& items)
{
    QString s;
    for (const QString& item : items)
        s += Sep + item;
    return s;
}

// The lines of an output text, each of which must end in CR LF.
QStringList linesOf(const QString& text)
{
    if (!text.isEmpty() && !text.endsWith(QStringLiteral("\r\n")))
        return {QStringLiteral("<no line end at the end>")};
    QStringList lines = text.split(QStringLiteral("\r\n"));
    lines.removeLast();
    return lines;
}

// A karv built in memory: boxes with the headers and kinds their controls show, entries
// added at the end of the list.
struct Karv {
    KarvState s;
    QList<OutputBox> boxes;

    Karv() { s.reset(); }

    int box(int kind, const QString& header)
    {
        boxes.append({header, kind});
        s.BoxCount = static_cast<std::int16_t>(boxes.size());
        s.Format(s.BoxCount).Kind = static_cast<std::int16_t>(kind);
        s.Format(s.BoxCount).Header = header;
        return s.BoxCount;
    }
    void entry(const QStringList& values)
    {
        const int p = karv::insertEntryAfter(s, s.EntryCount);
        for (int b = 1; b <= values.size(); ++b)
            s.Values(s.EntryOrder(p), b) = values.at(b - 1);
    }
    void order(const QList<int>& boxNumbers)
    {
        for (int k = 1; k <= boxNumbers.size(); ++k)
            s.OutOrder(k) = static_cast<std::int16_t>(boxNumbers.at(k - 1));
    }
    QList<int> all() const
    {
        QList<int> positions;
        for (int k = 1; k <= s.BoxCount; ++k)
            positions << k;
        return positions;
    }
};

// The karv of the worked example: Имя titles, Город, Дети and Заметки are chosen.
Karv example()
{
    Karv k;
    k.box(karv::KindPhrase, QStringLiteral("Имя"));
    k.box(karv::KindPhrase, QStringLiteral("Город"));
    k.box(karv::KindList, QStringLiteral("Дети"));
    k.box(karv::KindText, QStringLiteral("Заметки"));
    k.s.TitleBox = 1;
    k.entry({QStringLiteral("Иван"), QStringLiteral("Тверь"),
             packed({QStringLiteral("Петя"), QStringLiteral("Маша")}),
             QStringLiteral("Любит чай\r\nи кофе")});
    k.entry({QStringLiteral("Анна"), QStringLiteral("Москва"), QString(), QString()});
    return k;
}

// Four boxes of different kinds behind a title box, and two entries.
Karv kinds()
{
    Karv k;
    k.box(karv::KindPhrase, QStringLiteral("Имя"));
    k.box(karv::KindWord, QStringLiteral("Слово"));
    k.box(karv::KindList, QStringLiteral("Список"));
    k.box(karv::KindText, QStringLiteral("Текст"));
    k.box(karv::KindPicture, QStringLiteral("Фото"));
    k.box(karv::KindPhrase, QStringLiteral("Число"));
    k.s.TitleBox = 1;
    k.entry({QStringLiteral("Кот"), QStringLiteral("мяу"),
             packed({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}),
             QStringLiteral("строка"), QStringLiteral(".\\New\\cat.bmp"), QStringLiteral("7")});
    k.entry({QStringLiteral("Пёс"), QString(), packed({QStringLiteral("x")}), QString(),
             QStringLiteral(".\\New\\dog.bmp"), QString()});
    return k;
}

} // namespace

class TestTextOutput : public QObject {
    Q_OBJECT

private slots:
    void workedExampleByteForByte();
    void listsOfTheEntriesShown();
    void shortList_data();
    void shortList();
    void longList_data();
    void longList();
    void thisEntry_data();
    void thisEntry();
    void thisEntryNeedsAnEntry();
    void listWithoutLeadingSeparator_data();
    void listWithoutLeadingSeparator();
    void fieldsDialogLinesBecomePositions_data();
    void fieldsDialogLinesBecomePositions();
    void unwritableCharactersAreFound_data();
    void unwritableCharactersAreFound();
    void unwritableMessageNamesThePlace_data();
    void unwritableMessageNamesThePlace();
};

void TestTextOutput::workedExampleByteForByte()
{
    const Karv k = example();
    const output::OutputText out = output::longList(k.s, k.boxes, {2, 3, 4});
    QVERIFY(!out.unwritable);
    const QByteArray expected =
        "2 \xE7\xE0\xEF\xE8\xF1\xE5\xE9 \xE2 \xEA\xE0\xF0\xE2\xE5.\r\n"   // 2 записей в карве.
        "\r\n"
        "001 \xC8\xE2\xE0\xED\r\n"                                    // 001 Иван
        "\t\xC3\xEE\xF0\xEE\xE4\t\xD2\xE2\xE5\xF0\xFC\r\n"            // TAB Город TAB Тверь
        "\t\xC4\xE5\xF2\xE8\r\n"                                      // TAB Дети
        "\t\xCF\xE5\xF2\xFF\r\n"                                      // TAB Петя
        "\t\xCC\xE0\xF8\xE0\r\n"                                      // TAB Маша
        "\r\n"
        "\t\xC7\xE0\xEC\xE5\xF2\xEA\xE8\r\n"                          // TAB Заметки
        "\xCB\xFE\xE1\xE8\xF2 \xF7\xE0\xE9\r\n"                       // Любит чай
        "\xE8 \xEA\xEE\xF4\xE5\r\n"                                   // и кофе
        "\r\n"
        "002 \xC0\xED\xED\xE0\r\n"                                    // 002 Анна
        "\t\xC3\xEE\xF0\xEE\xE4\t\xCC\xEE\xF1\xEA\xE2\xE0\r\n"        // TAB Город TAB Москва
        "\r\n";
    QCOMPARE(output::fileBytes(out.text), expected);
}

// Only the entries at the given positions, each numbered as the list numbers it, the count
// line saying how many are written; every position gives the whole list.
void TestTextOutput::listsOfTheEntriesShown()
{
    Karv k = example();
    k.entry({QStringLiteral("Пётр"), QStringLiteral("Тверь"), QString(), QString()});
    k.order({1, 2, 3, 4});
    const QByteArray shortShown = "2 \xE7\xE0\xEF\xE8\xF1\xE5\xE9 \xE2 \xEA\xE0\xF0\xE2\xE5.\r\n"
                                  "\r\n"
                                  "001 \xC8\xE2\xE0\xED\r\n"            // 001 Иван
                                  "003 \xCF\xB8\xF2\xF0\r\n";           // 003 Пётр
    QCOMPARE(output::fileBytes(output::shortList(k.s, {1, 3}).text), shortShown);
    QCOMPARE(linesOf(output::longList(k.s, k.boxes, {2}, {3}).text),
             (QStringList{"1 записей в карве.", "", "003 Пётр", "\tГород\tТверь", ""}));
    QCOMPARE(output::shortList(k.s, output::allPositions(k.s)).text, output::shortList(k.s).text);
    QCOMPARE(output::longList(k.s, k.boxes, {2, 3, 4}, output::allPositions(k.s)).text,
             output::longList(k.s, k.boxes, {2, 3, 4}).text);
    QCOMPARE(linesOf(output::shortList(k.s, {}).text), (QStringList{"0 записей в карве.", ""}));
}

void TestTextOutput::shortList_data()
{
    QTest::addColumn<bool>("titled");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<bool>("moveLastToTop");
    QTest::addColumn<QStringList>("expected");

    const QStringList three{"Анна", "", "Вера"};
    QTest::newRow("no title box") << false << three << false
                                  << QStringList{"3 записей в карве.", "", "001", "002", "003"};
    QTest::newRow("empty title leaves a trailing space")
        << true << three << false
        << QStringList{"3 записей в карве.", "", "001 Анна", "002 ", "003 Вера"};
    QTest::newRow("entries in list order, not storage order")
        << true << three << true
        << QStringList{"3 записей в карве.", "", "001 Вера", "002 Анна", "003 "};
    QTest::newRow("no entries") << true << QStringList{} << false
                                << QStringList{"0 записей в карве.", ""};
}

void TestTextOutput::shortList()
{
    QFETCH(bool, titled);
    QFETCH(QStringList, titles);
    QFETCH(bool, moveLastToTop);
    QFETCH(QStringList, expected);

    Karv k;
    k.box(karv::KindPhrase, QStringLiteral("Имя"));
    k.s.TitleBox = titled ? 1 : karv::NoTitleBox;
    for (const QString& t : titles)
        k.entry({t});
    if (moveLastToTop) {
        karv::exchangeEntries(k.s, 2);
        karv::exchangeEntries(k.s, 1);
    }
    QCOMPARE(linesOf(output::shortList(k.s).text), expected);
}

void TestTextOutput::longList_data()
{
    QTest::addColumn<bool>("titled");
    QTest::addColumn<QList<int>>("order");
    QTest::addColumn<QList<int>>("chosen");
    QTest::addColumn<QStringList>("expected");

    const QList<int> natural{1, 2, 3, 4, 5, 6};
    const QList<int> all{1, 2, 3, 4, 5, 6};
    QTest::newRow("every field chosen, picture and title left out")
        << true << natural << all
        << QStringList{"2 записей в карве.", "",
                       "001 Кот", "\tСлово\tмяу", "\tСписок", "\ta", "\tb", "\tc", "",
                       "\tТекст", "строка", "\tЧисло\t7", "",
                       "002 Пёс", ""};
    QTest::newRow("output order 6, 4, 2: the fields follow it")
        << true << QList<int>{6, 4, 2, 1, 3, 5} << all
        << QStringList{"2 записей в карве.", "",
                       "001 Кот", "\tЧисло\t7", "\tТекст", "строка", "\tСлово\tмяу",
                       "\tСписок", "\ta", "\tb", "\tc", "", "",
                       "002 Пёс", ""};
    QTest::newRow("only the chosen positions")
        << true << QList<int>{6, 4, 2, 1, 3, 5} << QList<int>{1, 3}
        << QStringList{"2 записей в карве.", "", "001 Кот", "\tЧисло\t7", "\tСлово\tмяу", "",
                       "002 Пёс", ""};
    QTest::newRow("no title box: entry lines alone")
        << false << natural << all
        << QStringList{"2 записей в карве.", "", "001", "", "002", ""};
    QTest::newRow("no line chosen") << true << natural << QList<int>{}
                                    << QStringList{"2 записей в карве.", "", "001 Кот", "",
                                                   "002 Пёс", ""};
}

void TestTextOutput::longList()
{
    QFETCH(bool, titled);
    QFETCH(QList<int>, order);
    QFETCH(QList<int>, chosen);
    QFETCH(QStringList, expected);

    Karv k = kinds();
    k.s.TitleBox = titled ? 1 : karv::NoTitleBox;
    k.order(order);
    QCOMPARE(linesOf(output::longList(k.s, k.boxes, chosen).text), expected);
}

void TestTextOutput::thisEntry_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("text field followed by an empty line")
        << 1 << QStringList{"001 Кот", "\tСлово\tмяу", "\tСписок", "\ta", "\tb", "\tc", "",
                            "\tТекст", "строка", "", "\tЧисло\t7"};
    QTest::newRow("one item of one character, empty values: only the entry line")
        << 2 << QStringList{"002 Пёс"};
}

void TestTextOutput::thisEntry()
{
    QFETCH(int, position);
    QFETCH(QStringList, expected);
    const Karv k = kinds();
    const std::optional<output::OutputText> out = output::thisEntry(k.s, k.boxes, position);
    QVERIFY(out);
    QCOMPARE(linesOf(out->text), expected);
}

void TestTextOutput::listWithoutLeadingSeparator_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("itemLines");
    QTest::newRow("a phrase kept by a retyped box") << "Masha" << QStringList{"\tMasha"};
    QTest::newRow("text before the first separator")
        << QString("  Masha ") + Sep + "Petya" << QStringList{"\tMasha", "\tPetya"};
    QTest::newRow("one character alone is not written") << "x" << QStringList();
    QTest::newRow("two characters are") << "xy" << QStringList{"\txy"};
}

// A list value without the leading separator is written as the list box shows it: its text
// up to the first separator is the first item; the same in both outputs.
void TestTextOutput::listWithoutLeadingSeparator()
{
    QFETCH(QString, value);
    QFETCH(QStringList, itemLines);
    Karv k;
    k.box(karv::KindPhrase, QStringLiteral("Name"));
    k.box(karv::KindList, QStringLiteral("Kids"));
    k.s.TitleBox = 1;
    k.entry({QStringLiteral("Ivan"), value});
    const QStringList fields =
        itemLines.isEmpty() ? QStringList() : QStringList{"\tKids"} + itemLines + QStringList{""};
    const std::optional<output::OutputText> one = output::thisEntry(k.s, k.boxes, 1);
    QVERIFY(one);
    QCOMPARE(linesOf(one->text), QStringList{"001 Ivan"} + fields);
    QCOMPARE(linesOf(output::longList(k.s, k.boxes, {2}).text),
             QStringList({"1 записей в карве.", "", "001 Ivan"}) + fields + QStringList{""});
    QStringList items;
    for (const QString& line : itemLines)
        items << line.mid(1);
    if (!itemLines.isEmpty())
        QCOMPARE(karv::listItems(value), items);
}

void TestTextOutput::thisEntryNeedsAnEntry()
{
    const Karv k = kinds();
    QVERIFY(!output::thisEntry(k.s, k.boxes, 0));
    QVERIFY(!output::thisEntry(k.s, k.boxes, 3));
}

void TestTextOutput::fieldsDialogLinesBecomePositions_data()
{
    QTest::addColumn<QList<int>>("lines");
    QTest::addColumn<int>("boxCount");
    QTest::addColumn<QList<int>>("positions");

    QTest::newRow("increasing") << QList<int>{2, 0} << 4 << QList<int>{1, 3};
    QTest::newRow("none") << QList<int>{} << 4 << QList<int>{};
    QTest::newRow("outside and repeated lines dropped")
        << QList<int>{-1, 1, 1, 4, 3} << 4 << QList<int>{2, 4};
}

void TestTextOutput::fieldsDialogLinesBecomePositions()
{
    QFETCH(QList<int>, lines);
    QFETCH(int, boxCount);
    QFETCH(QList<int>, positions);
    QCOMPARE(output::chosenPositions(lines, boxCount), positions);
}

void TestTextOutput::unwritableCharactersAreFound_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("character");

    QTest::newRow("in a phrase") << 6 << QStringLiteral("7 ✓") << 1 << QStringLiteral("✓");
    QTest::newRow("in the title") << 1 << QStringLiteral("Кот 😺") << 1 << QStringLiteral("😺");
    QTest::newRow("in a list item") << 3 << packed({"a", "b✓"}) << 1 << QStringLiteral("✓");
    QTest::newRow("control characters are bytes of their own")
        << 6 << QStringLiteral("a\x01" "b\x1F") << 0 << QString();
    QTest::newRow("Windows-1251 punctuation") << 6 << QStringLiteral("«€№—»") << 0 << QString();
}

void TestTextOutput::unwritableCharactersAreFound()
{
    QFETCH(int, box);
    QFETCH(QString, value);
    QFETCH(int, position);
    QFETCH(QString, character);

    Karv k = kinds();
    k.s.Values(k.s.EntryOrder(1), box) = value;
    const output::OutputText out = output::longList(k.s, k.boxes, k.all());
    const std::optional<output::OutputText> entry = output::thisEntry(k.s, k.boxes, 1);
    for (const output::OutputText& o : {out, *entry}) {
        QCOMPARE(o.unwritable.has_value(), position != 0);
        if (o.unwritable) {
            QCOMPARE(o.unwritable->position, position);
            QCOMPARE(o.unwritable->box, box);
            QCOMPARE(o.unwritable->character, character);
        } else {
            // Written as it is: the bytes give back the very text.
            QCOMPARE(textborder::fromCp1251(output::fileBytes(o.text)), o.text);
        }
    }
    QCOMPARE(output::shortList(k.s).unwritable.has_value(), position != 0 && box == 1);
}

void TestTextOutput::unwritableMessageNamesThePlace_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("character");
    QTest::addColumn<QString>("message");

    const QString tail = QStringLiteral(" нет в кодировке Windows-1251 текстового файла. "
                                        "Замените его и повторите вывод.");
    QTest::newRow("entry value") << 3 << 2 << QStringLiteral("✓")
                                 << "Запись 3, поле «Слово»: символа «✓» (U+2713)" + tail;
    QTest::newRow("header") << 0 << 4 << QStringLiteral("😺")
                            << "Заглавие поля 4: символа «😺» (U+1F63A)" + tail;
    QTest::newRow("invisible character by its code")
        << 1 << 1 << QStringLiteral("\u2028") << "Запись 1, поле «Имя»: символа U+2028" + tail;
}

void TestTextOutput::unwritableMessageNamesThePlace()
{
    QFETCH(int, position);
    QFETCH(int, box);
    QFETCH(QString, character);
    QFETCH(QString, message);
    QCOMPARE(output::unwritableMessage({position, box, character}, kinds().boxes), message);
}

QTEST_APPLESS_MAIN(TestTextOutput)
#include "tst_textoutput.moc"
