// What a list value means: the one rule that the list box, the outputs and karvtool share.
#include "karv/listvalue.h"

#include <QTest>

#include "karv/karvstate.h"
#include "output/getword.h"

namespace {
// In the packed form this character stands in front of each item, the first included, so the
// separators number the same as the items.
const QChar Sep(11);
}

// Covers reading a value as items, packing it, deciding whether an output writes it, and appending
// numbered items to a cell or a form value.
class TestListValue : public QObject {
    Q_OBJECT
private slots:
    void items_data();
    void items();
    void itemsAreGetWordsItemsOfThePackedValue();
    void numberedItemsAreAddedInOneChange();
};

void TestListValue::items_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<bool>("written");
    QTest::newRow("three items") << Sep + QString("a") + Sep + "b" + Sep + "c" << QStringList{"a", "b", "c"} << true;
    QTest::newRow("items trimmed") << Sep + QString("  a  ") + Sep + "b" << QStringList{"a", "b"} << true;
    QTest::newRow("no separator in front") << QString("x") + Sep + "y" << QStringList{"x", "y"} << true;
    // A phrase's value kept by a box retyped to a list, or a value so stored in a file.
    QTest::newRow("no separator at all") << QString("Masha") << QStringList{"Masha"} << true;
    // In this table a value is written when its packed form is longer than two characters: "x"
    // packs to two with its separator and is not, "xy" packs to three and is.
    QTest::newRow("one character, no separator") << QString("x") << QStringList{"x"} << false;
    QTest::newRow("one character") << Sep + QString("x") << QStringList{"x"} << false;
    QTest::newRow("two characters, no separator") << QString("xy") << QStringList{"xy"} << true;
    // No text still means one item, an empty one, so the count is 1 and not 0.
    QTest::newRow("empty value: one empty item") << QString() << QStringList{""} << false;
    QTest::newRow("one empty item") << QString(Sep) << QStringList{""} << false;
    QTest::newRow("two empty items") << QString(2, Sep) << QStringList{"", ""} << false;
    // A separator at the end opens one more empty item: three separators give three items.
    QTest::newRow("empty items kept") << Sep + QString() + Sep + "b" + Sep << QStringList{"", "b", ""} << true;
    QTest::newRow("inner line break") << Sep + QString("x\r\ny") + Sep + "z" << QStringList{"x\r\ny", "z"} << true;
}

// The items, their count, the packed form and whether an output writes them agree.
void TestListValue::items()
{
    QFETCH(QString, value);
    QFETCH(QStringList, items);
    QFETCH(bool, written);
    QCOMPARE(karv::listItems(value), items);
    QCOMPARE(karv::listItemCount(value), items.size());
    const QString packed = karv::packedList(value);
    QVERIFY(packed.startsWith(Sep));
    QCOMPARE(karv::listItems(packed), items);
    // Packing an already packed value changes nothing, so it may be repeated without adding
    // separators.
    QCOMPARE(karv::packedList(packed), packed);
    QCOMPARE(karv::listWritten(value), written);
    QCOMPARE(karv::listWritten(packed), written);
}

void TestListValue::itemsAreGetWordsItemsOfThePackedValue()
{
    const QString pair(2, Sep);
    for (const QString& value : {Sep + QString("  a ") + Sep + Sep + " " + Sep + "b  c",
                                 QString("before") + Sep + "after", QString("plain")}) {
        const QString packed = karv::packedList(value);
        QStringList expected;
        // GetWord counts from 1, and the packed value has one separator for each item. The first
        // sample has four separators, so i runs from 1 to 4 and the two blank items are compared
        // as well.
        for (int i = 1; i <= packed.count(Sep); ++i)
            expected << output::GetWord(packed, i, pair);
        QCOMPARE(karv::listItems(value), expected);
    }
}

void TestListValue::numberedItemsAreAddedInOneChange()
{
    // The empty value counts as one empty item, which stays in front of "001".
    QCOMPARE(karv::withNumberedItems(QString(), 3), Sep + QString() + Sep + "001" + Sep + "002" + Sep + "003");
    QCOMPARE(karv::withNumberedItems(QStringLiteral("Masha"), 1), Sep + QString("Masha") + Sep + "001");
    QCOMPARE(karv::withNumberedItems(Sep + QString("a"), 0), Sep + QString("a"));
    const QStringList many = karv::listItems(karv::withNumberedItems(QString(Sep), 1001));
    // The empty item at index 0 plus 1001 numbers make 1002, so number n is found at index n. From
    // 1000 on, the numbers outgrow their three digits.
    QCOMPARE(many.size(), 1002);
    QCOMPARE(many.at(999), QStringLiteral("999"));
    QCOMPARE(many.at(1000), QStringLiteral("1000"));

    karv::KarvState s;
    s.reset();
    s.BoxCount = 2;
    karv::insertEntryAfter(s, 0);
    s.Values(s.EntryOrder(1), 2) = Sep + QString("a");
    // Cleared so that the flag seen below can come from addNumberedItems alone. Its arguments are
    // position, box and how many items to add.
    s.Changed = false;
    QVERIFY(karv::addNumberedItems(s, 1, 2, 2));
    QCOMPARE(s.Values(s.EntryOrder(1), 2), Sep + QString("a") + Sep + "001" + Sep + "002");
    QVERIFY(s.Changed);
    QVERIFY(s.Format(2).FormValue.isEmpty());
    // Position 0 adds to the box's form value, which the call for entry 1 left empty.
    QVERIFY(karv::addNumberedItems(s, 0, 2, 1));
    QCOMPARE(s.Format(2).FormValue, Sep + QString() + Sep + "001");
    s.Changed = false;
    // Adding no items is refused like a missing position: both return false and leave the karv
    // unmarked.
    QVERIFY(!karv::addNumberedItems(s, 1, 2, 0));
    QVERIFY(!karv::addNumberedItems(s, 2, 2, 3));   // no entry at position 2
    QVERIFY(!s.Changed);
}

QTEST_APPLESS_MAIN(TestListValue)
#include "tst_listvalue.moc"
