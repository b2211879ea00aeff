// Counting by the title values: the percentage text, occurrences of typed words, empty and
// non-empty titles, and the report with its file.

#include <QTest>

#include "karv/textborder.h"
#include "output/counting.h"

using karv::KarvState;
using output::ReportGroup;

namespace {

// A karv whose title box (box 2, behind a box that is never counted) holds `titles`.
KarvState titled(const QStringList& titles)
{
    KarvState s;
    s.reset();
    s.BoxCount = 2;
    s.TitleBox = 2;
    for (const QString& t : titles) {
        const int p = karv::insertEntryAfter(s, s.EntryCount);
        s.Values(s.EntryOrder(p), 1) = QStringLiteral("кот пёс Пустые");
        s.Values(s.EntryOrder(p), 2) = t;
    }
    return s;
}

} // namespace

class TestCounting : public QObject {
    Q_OBJECT

private slots:
    void percentText_data();
    void percentText();
    void countsWords_data();
    void countsWords();
    void emptyAndFull_data();
    void emptyAndFull();
    void nothingWithoutATitleBox();
    void reportGroups_data();
    void reportGroups();
    void reportTextAndFile();
    void emptyReport();
    void reportFileFindsAnUnwritableName();
    void reportOfAnyBox_data();
    void reportOfAnyBox();
    void countsOfTheEntriesShown();
};

void TestCounting::percentText_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("text");

    QTest::newRow("1 of 3") << 1 << 3 << QStringLiteral("33.33");
    QTest::newRow("2 of 3") << 2 << 3 << QStringLiteral("66.66");
    QTest::newRow("1 of 500") << 1 << 500 << QStringLiteral(".2");
    QTest::newRow("1 of 300") << 1 << 300 << QStringLiteral(".3333");
    QTest::newRow("7 of 8") << 7 << 8 << QStringLiteral("87.5");
    QTest::newRow("3 of 3") << 3 << 3 << QStringLiteral("100");
    QTest::newRow("0 of 5") << 0 << 5 << QStringLiteral("0");
    QTest::newRow("3 of 2") << 3 << 2 << QStringLiteral("150");
    QTest::newRow("1 of 7, cut not rounded") << 1 << 7 << QStringLiteral("14.28");
    QTest::newRow("201 of 2: five digits") << 201 << 2 << QStringLiteral("10050");
    QTest::newRow("12345 of 1: only the first five digits") << 12345 << 1 << QStringLiteral("12345");
    QTest::newRow("10001 of 1000: cut after the point") << 10001 << 1000 << QStringLiteral("1000.");
    QTest::newRow("of no entries") << 0 << 0 << QStringLiteral("0");
}

void TestCounting::percentText()
{
    QFETCH(int, count);
    QFETCH(int, total);
    QFETCH(QString, text);
    QCOMPARE(output::percentText(count, total), text);
}

void TestCounting::countsWords_data()
{
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");

    QTest::newRow("leading space, case, inside longer values")
        << QStringList{"кот", "Котёнок", "пёс"} << QStringLiteral(" Кот")
        << QStringLiteral("Найдено 2 вхождений (66.66%).");
    QTest::newRow("each word on its own")
        << QStringList{"кот и пёс", "кот"} << QStringLiteral("кот+пёс")
        << QStringLiteral("Найдено 3 вхождений (150%).");
    QTest::newRow("the words end at an empty one")
        << QStringList{"кот и пёс", "кот"} << QStringLiteral("кот++пёс")
        << QStringLiteral("Найдено 2 вхождений (100%).");
    QTest::newRow("a plus at the end changes nothing")
        << QStringList{"кот и пёс", "кот"} << QStringLiteral("пёс+")
        << QStringLiteral("Найдено 1 вхождений (50%).");
    QTest::newRow("Ё lower-cased") << QStringList{"ЁЖИК", "ёж"} << QStringLiteral("Ёж")
                                   << QStringLiteral("Найдено 2 вхождений (100%).");
    QTest::newRow("spaces around a word") << QStringList{"кот", "пёс"}
                                          << QStringLiteral("кот +  пёс ")
                                          << QStringLiteral("Найдено 2 вхождений (100%).");
    QTest::newRow("empty text") << QStringList{"кот"} << QString()
                                << QStringLiteral("Найдено 0 вхождений (0%).");
    QTest::newRow("only spaces") << QStringList{"кот"} << QStringLiteral("   ")
                                 << QStringLiteral("Найдено 0 вхождений (0%).");
    QTest::newRow("no entries") << QStringList{} << QStringLiteral("кот")
                                << QStringLiteral("Найдено 0 вхождений (0%).");
}

void TestCounting::countsWords()
{
    QFETCH(QStringList, titles);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    const KarvState s = titled(titles);
    QCOMPARE(output::wordsMessage(output::countWords(s, typed), s.EntryCount), message);
}

void TestCounting::emptyAndFull_data()
{
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QString>("empty");
    QTest::addColumn<QString>("full");

    QTest::newRow("4 of 10 empty")
        << QStringList{"", "a", "", "b", "c", "", "d", "e", "", "f"}
        << QStringLiteral("Найдено 4 пустых (40%).") << QStringLiteral("Найдено 6 непустых (60%).");
    QTest::newRow("1 of 3 empty") << QStringList{"a", "", "b"}
                                  << QStringLiteral("Найдено 1 пустых (33.33%).")
                                  << QStringLiteral("Найдено 2 непустых (66.66%).");
    QTest::newRow("a space is not empty") << QStringList{" "}
                                          << QStringLiteral("Найдено 0 пустых (0%).")
                                          << QStringLiteral("Найдено 1 непустых (100%).");
    QTest::newRow("no entries") << QStringList{} << QStringLiteral("Найдено 0 пустых (0%).")
                                << QStringLiteral("Найдено 0 непустых (0%).");
}

void TestCounting::emptyAndFull()
{
    QFETCH(QStringList, titles);
    QFETCH(QString, empty);
    QFETCH(QString, full);
    const KarvState s = titled(titles);
    QCOMPARE(output::emptyMessage(output::countEmpty(s), s.EntryCount), empty);
    QCOMPARE(output::fullMessage(output::countFull(s), s.EntryCount), full);
}

void TestCounting::nothingWithoutATitleBox()
{
    KarvState s = titled({"", "кот"});
    s.TitleBox = karv::NoTitleBox;
    QCOMPARE(output::countWords(s, QStringLiteral("кот")), 0);
    QCOMPARE(output::countEmpty(s), 0);
    QCOMPARE(output::countFull(s), 0);
    QVERIFY(output::reportGroups(s).isEmpty());
}

void TestCounting::reportGroups_data()
{
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QList<ReportGroup>>("groups");

    QTest::newRow("case folded, the form met first names the group")
        << QStringList{"Кот", "кот", "", "Пёс", "КОТ"}
        << QList<ReportGroup>{{"Кот", 3, 1}, {"Пустые", 1, 3}, {"Пёс", 1, 4}};
    QTest::newRow("equal counts keep the order met")
        << QStringList{"b", "a", "a", "b", "c"}
        << QList<ReportGroup>{{"b", 2, 1}, {"a", 2, 2}, {"c", 1, 5}};
    QTest::newRow("a title Пустые joins the empty ones")
        << QStringList{"пустые", "", "ПУСТЫЕ", "x"}
        << QList<ReportGroup>{{"пустые", 3, 1}, {"x", 1, 4}};
    QTest::newRow("Ё folded") << QStringList{"Ёлка", "ёлка"}
                              << QList<ReportGroup>{{"Ёлка", 2, 1}};
}

void TestCounting::reportGroups()
{
    QFETCH(QStringList, titles);
    QFETCH(QList<ReportGroup>, groups);
    QCOMPARE(output::reportGroups(titled(titles)), groups);
}

void TestCounting::reportTextAndFile()
{
    KarvState s = titled({"Кот", "кот", "", "Пёс", "КОТ"});
    // Rows are counted, not list positions: moving entries changes nothing.
    karv::exchangeEntries(s, 1);
    const QList<ReportGroup> groups = output::reportGroups(s);
    const QString text = output::reportText(groups, s.EntryCount);
    QCOMPARE(text, QStringLiteral("Кот: 3 (60%).\r\nПустые: 1 (20%).\r\nПёс: 1 (20%)."));
    const output::OutputText file = output::reportFile(s, groups);
    QVERIFY(!file.unwritable);
    QCOMPARE(textborder::fromCp1251(output::fileBytes(file.text)), text + QStringLiteral("\r\n"));
}

void TestCounting::emptyReport()
{
    const KarvState s = titled({});
    const QList<ReportGroup> groups = output::reportGroups(s);
    QCOMPARE(output::reportText(groups, 0), QString());
    QCOMPARE(output::fileBytes(output::reportFile(s, groups).text), QByteArray("\r\n"));
}

void TestCounting::reportFileFindsAnUnwritableName()
{
    KarvState s = titled({"кот", "пёс ✓", "пёс ✓"});
    // The entry of row 2 now stands at list position 1.
    karv::exchangeEntries(s, 1);
    const output::OutputText file = output::reportFile(s, output::reportGroups(s));
    QVERIFY(file.unwritable);
    QCOMPARE(file.unwritable->position, 1);
    QCOMPARE(file.unwritable->box, 2);
    QCOMPARE(file.unwritable->character, QStringLiteral("✓"));
}

// Box 1 holds the values; a list box is counted by its items, an entry once per item.
void TestCounting::reportOfAnyBox_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<bool>("byItems");
    QTest::addColumn<QString>("report");

    const QString sep(QChar(11));
    QTest::newRow("phrase box, as the title count")
        << QStringList{"Толстой", "Чехов", "толстой", ""} << false
        << QStringLiteral("Толстой: 2 (50%).\r\nЧехов: 1 (25%).\r\nПустые: 1 (25%).");
    QTest::newRow("list by its items")
        << QStringList{sep + "роман" + sep + "эпопея", sep + "Роман", sep, sep + "повесть" + sep + "роман"}
        << true
        << QStringLiteral("роман: 3 (75%).\r\nэпопея: 1 (25%).\r\nПустые: 1 (25%).\r\n"
                          "повесть: 1 (25%).");
    QTest::newRow("an item twice in one entry counts once, empty items none")
        << QStringList{sep + "а" + sep + " А " + sep, sep + "б"} << true
        << QStringLiteral("а: 1 (50%).\r\nб: 1 (50%).");
    QTest::newRow("the same list value whole, not by items")
        << QStringList{sep + "а" + sep + "б", sep + "а" + sep + "б"} << false
        << sep + "а" + sep + "б" + QStringLiteral(": 2 (100%).");
}

void TestCounting::reportOfAnyBox()
{
    QFETCH(QStringList, values);
    QFETCH(bool, byItems);
    QFETCH(QString, report);
    const KarvState s = titled(values);
    // The values stand in box 2, the title box here; the groups are those of any box.
    const QList<ReportGroup> groups = output::reportGroups(s, 2, byItems, output::allRows(s));
    QCOMPARE(output::reportText(groups, s.EntryCount), report);
    const output::OutputText file = output::reportFile(s, groups, 2, s.EntryCount);
    QCOMPARE(file.text, report + QStringLiteral("\r\n"));
    QVERIFY(!file.unwritable);
    // The title count of the same box is the same report, where the values are not lists.
    if (!byItems)
        QCOMPARE(output::reportGroups(s), groups);
    // Box 1, another box, counted alike: every entry holds the same value there.
    QCOMPARE(output::reportText(output::reportGroups(s, 1, false, output::allRows(s)), s.EntryCount),
             QStringLiteral("кот пёс Пустые: %1 (100%).").arg(s.EntryCount));
}

// The entries a filter shows: counted alone, percentages of them; rows in row order
// whatever order the positions come in.
void TestCounting::countsOfTheEntriesShown()
{
    KarvState s = titled({"кот", "", "пёс", "кот", ""});
    karv::exchangeEntries(s, 1);   // list order: rows 2, 1, 3, 4, 5
    const std::vector<int> rows = output::rowsOf(s, {4, 1, 2, 9});
    QCOMPARE(rows, (std::vector<int>{1, 2, 4}));
    const int total = int(rows.size());
    QCOMPARE(output::wordsMessage(output::countWords(s, QStringLiteral("кот"), rows), total),
             QStringLiteral("Найдено 2 вхождений (66.66%)."));
    QCOMPARE(output::emptyMessage(output::countEmpty(s, rows), total),
             QStringLiteral("Найдено 1 пустых (33.33%)."));
    const QList<ReportGroup> groups = output::reportGroups(s, 2, false, rows);
    QCOMPARE(output::reportText(groups, total),
             QStringLiteral("кот: 2 (66.66%).\r\nПустые: 1 (33.33%)."));
    QCOMPARE(output::rowsOf(s, {}), std::vector<int>{});
    QCOMPARE(output::allRows(s), (std::vector<int>{1, 2, 3, 4, 5}));
}

QTEST_APPLESS_MAIN(TestCounting)
#include "tst_counting.moc"
