#include "karv/karvstate.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <vector>

using namespace karv;

namespace {

// Positions 1..EntryCount hold the rows 1..EntryCount, each once.
bool orderIsSound(const KarvState& s)
{
    std::vector<int> rows;
    for (int p = 1; p <= s.EntryCount; ++p)
        rows.push_back(s.EntryOrder(p));
    std::sort(rows.begin(), rows.end());
    for (int i = 0; i < int(rows.size()); ++i)
        if (rows[i] != i + 1)
            return false;
    return true;
}

// A karv whose entries are told apart by the value of box 1: entry p reads "e<p>".
KarvState withEntries(int count)
{
    KarvState s;
    s.BoxCount = 2;
    s.Format(1).FormValue = QStringLiteral("form 1");
    s.Format(2).FormValue = QStringLiteral("form 2");
    for (int p = 1; p <= count; ++p) {
        const int at = insertEntryAfter(s, p - 1);
        s.Values(s.EntryOrder(at), 1) = QStringLiteral("e%1").arg(p);
    }
    return s;
}

QStringList listed(const KarvState& s)
{
    QStringList out;
    for (int p = 1; p <= s.EntryCount; ++p)
        out << s.Values(s.EntryOrder(p), 1);
    return out;
}

QList<int> order(const KarvState& s)
{
    QList<int> out;
    for (int p = 1; p <= s.EntryCount; ++p)
        out << s.EntryOrder(p);
    return out;
}

} // namespace

class TestKarvState : public QObject {
    Q_OBJECT

private slots:
    void zeroes_data();
    void zeroes();

    void insertGoesAfterTheCurrentPosition_data();
    void insertGoesAfterTheCurrentPosition();
    void insertFillsTheRowFromTheFormValues();
    void insertStopsAtTheLimit();
    void removeFreesTheRowForTheNextEntry_data();
    void removeFreesTheRowForTheNextEntry();
    void removeThenAddNeverSharesARow();
    void movingPositionThreeUpTwice();
    void refusedPositions_data();
    void refusedPositions();
    void randomOperationsKeepTheOrderSound();

    void resetKeepsWhatItShould();

    void storeValue_data();
    void storeValue();
    void copiesKeepTheirOwnValues();
};

void TestKarvState::zeroes_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("expected");
    QTest::newRow("7") << 7 << 3 << "007";
    QTest::newRow("42") << 42 << 3 << "042";
    QTest::newRow("1234 stays whole") << 1234 << 3 << "1234";
    QTest::newRow("0") << 0 << 3 << "000";
    QTest::newRow("500") << 500 << 3 << "500";
    QTest::newRow("width 0") << 5 << 0 << "5";
    QTest::newRow("negative keeps its sign") << -5 << 3 << "0-5";
}

void TestKarvState::zeroes()
{
    QFETCH(int, n);
    QFETCH(int, width);
    QFETCH(QString, expected);
    QCOMPARE(Zeroes(n, width), expected);
}

void TestKarvState::insertGoesAfterTheCurrentPosition_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("expectedPosition");
    QTest::addColumn<QStringList>("expectedList");
    QTest::newRow("form row: first") << 0 << 1 << QStringList{"new", "e1", "e2", "e3"};
    QTest::newRow("after the middle") << 2 << 3 << QStringList{"e1", "e2", "new", "e3"};
    QTest::newRow("after the last") << 3 << 4 << QStringList{"e1", "e2", "e3", "new"};
}

void TestKarvState::insertGoesAfterTheCurrentPosition()
{
    QFETCH(int, current);
    QFETCH(int, expectedPosition);
    QFETCH(QStringList, expectedList);
    KarvState s = withEntries(3);
    const int at = insertEntryAfter(s, current);
    QCOMPARE(at, expectedPosition);
    QCOMPARE(s.EntryCount, 4);
    QCOMPARE(int(s.EntryOrder(at)), 4);
    s.Values(s.EntryOrder(at), 1) = QStringLiteral("new");
    QCOMPARE(listed(s), expectedList);
    QVERIFY(orderIsSound(s));
}

void TestKarvState::insertFillsTheRowFromTheFormValues()
{
    KarvState s = withEntries(2);
    // The removal leaves stale texts in the row that the next entry takes.
    QVERIFY(removeEntry(s, 1));
    const int next = s.EntryCount + 1;
    QVERIFY(!s.Values(next, 1).isEmpty());
    const int at = insertEntryAfter(s, 1);
    QCOMPARE(int(s.EntryOrder(at)), next);
    QCOMPARE(s.Values(next, 1), QStringLiteral("form 1"));
    QCOMPARE(s.Values(next, 2), QStringLiteral("form 2"));
    QCOMPARE(listed(s), (QStringList{"e2", "form 1"}));
}

void TestKarvState::insertStopsAtTheLimit()
{
    KarvState s = withEntries(MaxEntries);
    QCOMPARE(int(s.EntryCount), MaxEntries);
    QVERIFY(orderIsSound(s));
    const QList<int> before = order(s);
    QCOMPARE(insertEntryAfter(s, 250), 0);
    QCOMPARE(int(s.EntryCount), MaxEntries);
    QCOMPARE(order(s), before);
}

void TestKarvState::removeFreesTheRowForTheNextEntry_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QStringList>("expectedList");
    QTest::newRow("first") << 1 << QStringList{"e2", "e3"};
    QTest::newRow("middle") << 2 << QStringList{"e1", "e3"};
    QTest::newRow("last") << 3 << QStringList{"e1", "e2"};
}

void TestKarvState::removeFreesTheRowForTheNextEntry()
{
    QFETCH(int, position);
    QFETCH(QStringList, expectedList);
    KarvState s = withEntries(3);
    QVERIFY(removeEntry(s, position));
    QCOMPARE(int(s.EntryCount), 2);
    QCOMPARE(listed(s), expectedList);
    QVERIFY(orderIsSound(s));
    // The next entry takes row 3, which no listed entry holds any more.
    const int at = insertEntryAfter(s, 0);
    QCOMPARE(int(s.EntryOrder(at)), 3);
    QCOMPARE(listed(s), QStringList{"form 1"} + expectedList);
}

void TestKarvState::removeThenAddNeverSharesARow()
{
    KarvState s = withEntries(3);
    QVERIFY(exchangeEntries(s, 1));   // e2, e1, e3
    QVERIFY(removeEntry(s, 1));       // e1, e3
    const int at = insertEntryAfter(s, 2);
    s.Values(s.EntryOrder(at), 1) = QStringLiteral("new");
    QVERIFY(orderIsSound(s));
    QCOMPARE(listed(s), (QStringList{"e1", "e3", "new"}));
}

void TestKarvState::movingPositionThreeUpTwice()
{
    KarvState s = withEntries(3);
    const KarvState before = s;
    QVERIFY(exchangeEntries(s, 2));
    QVERIFY(exchangeEntries(s, 1));
    QCOMPARE(order(s), (QList<int>{3, 1, 2}));
    QVERIFY(s.Values == before.Values);
}

void TestKarvState::refusedPositions_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("position");
    QTest::newRow("remove the form row") << "remove" << 0;
    QTest::newRow("remove past the last") << "remove" << 4;
    QTest::newRow("exchange the form row") << "exchange" << 0;
    QTest::newRow("exchange the last with nothing") << "exchange" << 3;
    QTest::newRow("insert after a missing position") << "insert" << 4;
    QTest::newRow("insert before the form row") << "insert" << -1;
}

void TestKarvState::refusedPositions()
{
    QFETCH(QString, operation);
    QFETCH(int, position);
    KarvState s = withEntries(3);
    const QList<int> before = order(s);
    bool acted = true;
    if (operation == "remove")
        acted = removeEntry(s, position);
    else if (operation == "exchange")
        acted = exchangeEntries(s, position);
    else
        acted = insertEntryAfter(s, position) != 0;
    QVERIFY(!acted);
    QCOMPARE(order(s), before);
}

// Follows a plain list of entry names through a random mix of the three operations; the
// names read through EntryOrder must match it after every step.
void TestKarvState::randomOperationsKeepTheOrderSound()
{
    QRandomGenerator random(20240611);
    KarvState s = withEntries(0);
    QStringList model;
    int made = 0;
    for (int step = 0; step < 3000; ++step) {
        const int count = s.EntryCount;
        const int pick = random.bounded(3);
        if (pick == 0 || count == 0) {
            const int current = random.bounded(count + 1);
            const int at = insertEntryAfter(s, current);
            if (count == MaxEntries) {
                QCOMPARE(at, 0);
                continue;
            }
            const QString name = QStringLiteral("n%1").arg(++made);
            s.Values(s.EntryOrder(at), 1) = name;
            model.insert(current, name);
        } else if (pick == 1) {
            const int p = 1 + random.bounded(count);
            QVERIFY(removeEntry(s, p));
            model.removeAt(p - 1);
        } else {
            const int p = 1 + random.bounded(count);
            QCOMPARE(exchangeEntries(s, p), p < count);
            if (p < count)
                model.swapItemsAt(p - 1, p);
        }
        QVERIFY2(orderIsSound(s), qPrintable(QString("step %1").arg(step)));
        QCOMPARE(listed(s), model);
    }
}

void TestKarvState::resetKeepsWhatItShould()
{
    KarvState s = withEntries(2);
    s.OutOrder(1) = 2;
    s.OutOrder(2) = 1;
    s.KarvName = QStringLiteral("Кошки");
    s.SearchWord = QStringLiteral("мур");
    s.ListBuffer = QStringLiteral("буфер");
    s.LockPass = QStringLiteral("$argon2id$...");
    s.KarvPath = QStringLiteral("/tmp/k.txt");
    s.KarvFolder = QStringLiteral("/tmp");
    s.TitleBox = 1;
    s.Editable = false;
    s.FormEdit = false;
    s.Changed = true;
    s.reset();

    QCOMPARE(int(s.OutOrder(1)), 2);
    QCOMPARE(int(s.OutOrder(2)), 1);
    QCOMPARE(s.KarvName, QStringLiteral("Кошки"));
    QCOMPARE(s.SearchWord, QStringLiteral("мур"));
    QCOMPARE(s.ListBuffer, QStringLiteral("буфер"));

    QCOMPARE(int(s.EntryCount), 0);
    QCOMPARE(int(s.BoxCount), 0);
    QCOMPARE(int(s.TitleBox), NoTitleBox);
    QCOMPARE(int(s.FormWidth), DesignWidth);
    QCOMPARE(int(s.FormHeight), DesignHeight);
    QVERIFY(s.LockPass.isEmpty());
    QVERIFY(s.KarvPath.isEmpty());
    QVERIFY(s.KarvFolder.isEmpty());
    QVERIFY(s.Editable && s.FormEdit && !s.Changed);
    QVERIFY(s.Values(1, 1).isEmpty());
}

void TestKarvState::storeValue_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("stored");
    QTest::newRow("entry, same value") << 2 << "b2" << false;
    QTest::newRow("entry, new value") << 2 << "b2x" << true;
    QTest::newRow("entry, line ends differ") << 1 << "a\r\nb" << true;
    QTest::newRow("form row, same value") << 0 << "form" << false;
    QTest::newRow("form row, new value") << 0 << "" << true;
    QTest::newRow("no selection") << -1 << "x" << false;
    QTest::newRow("beyond the entries") << 3 << "x" << false;
}

// A value equal to its cell is no change; a different one is stored in the cell of the
// entry's row (not of its position) and marks the karv changed.
void TestKarvState::storeValue()
{
    QFETCH(int, position);
    QFETCH(QString, value);
    QFETCH(bool, stored);
    KarvState s;
    s.BoxCount = 1;
    s.Format(1).FormValue = QStringLiteral("form");
    insertEntryAfter(s, 0);
    insertEntryAfter(s, 0);   // position 1 is row 2, position 2 is row 1
    s.Values(2, 1) = QStringLiteral("a\nb");
    s.Values(1, 1) = QStringLiteral("b2");
    const KarvState before = s;
    QCOMPARE(karv::storeValue(s, position, 1, value), stored);
    QCOMPARE(s.Changed, stored);
    if (!stored) {
        QVERIFY(s.Values == before.Values);
        QCOMPARE(s.Format(1).FormValue, before.Format(1).FormValue);
    } else if (position == 0) {
        QCOMPARE(s.Format(1).FormValue, value);
    } else {
        QCOMPARE(s.Values(s.EntryOrder(position), 1), value);
        QCOMPARE(s.Values(s.EntryOrder(3 - position), 1), before.Values(before.EntryOrder(3 - position), 1));
    }
}

// Copies of the table share rows; a write to either, a clear or a swap of cells never shows
// in the other, and equality looks at the values, not at whether rows are shared.
void TestKarvState::copiesKeepTheirOwnValues()
{
    KarvState s = withEntries(3);
    const KarvState copy = s;
    QVERIFY(copy.Values.sharesRow(s.Values, 1));
    std::swap(s.Values(1, 1), s.Values(2, 1));
    s.Values(500, 50) = QStringLiteral("последний");
    QCOMPARE(copy.Values(1, 1), QStringLiteral("e1"));
    QCOMPARE(copy.Values(2, 1), QStringLiteral("e2"));
    QVERIFY(copy.Values(500, 50).isEmpty());
    QVERIFY(!copy.Values.sharesRow(s.Values, 1));
    QVERIFY(copy.Values.sharesRow(s.Values, 3));
    QVERIFY(!(s.Values == copy.Values));

    // An equal value stored leaves the row shared; equal values in rows of their own compare equal.
    KarvState again = copy;
    QVERIFY(!karv::storeValue(again, 1, 1, QStringLiteral("e1")));
    QVERIFY(again.Values.sharesRow(copy.Values, 1));
    const KarvState rebuilt = withEntries(3);
    QVERIFY(!rebuilt.Values.sharesRow(copy.Values, 1));
    QVERIFY(rebuilt.Values == copy.Values);

    s.Values.clear();
    QVERIFY(s.Values(1, 1).isEmpty());
    QCOMPARE(copy.Values(3, 1), QStringLiteral("e3"));
}

QTEST_APPLESS_MAIN(TestKarvState)
#include "tst_karvstate.moc"
