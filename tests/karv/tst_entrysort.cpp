// Ordering the entries by a box: numbers as numbers, Russian collation, empty values last in
// both directions, ties kept in their order, rows untouched.
#include "karv/entrysort.h"

#include <QTest>

namespace {

const QChar Sep(11);

// One box of the given kind; the values go to positions 1.. in order, stored in rows that
// run backwards, so a sort by row would show.
karv::KarvState withValues(int kind, const QStringList& values)
{
    karv::KarvState s;
    s.reset();
    s.BoxCount = 2;
    s.Format(1) = {static_cast<std::int16_t>(kind), QStringLiteral("Поле"), 1, QString(), 0, 0};
    s.Format(2) = {karv::KindPhrase, QStringLiteral("Метка"), 1, QString(), 0, 0};
    s.EntryCount = static_cast<std::int16_t>(values.size());
    for (int p = 1; p <= s.EntryCount; ++p) {
        const int row = s.EntryCount - p + 1;
        s.EntryOrder(p) = static_cast<std::int16_t>(row);
        s.Values(row, 1) = values.at(p - 1);
        s.Values(row, 2) = QString::number(p);   // where the entry stood before
    }
    return s;
}

// The labels (former positions) of the entries in list order.
QStringList labels(const karv::KarvState& s)
{
    QStringList out;
    for (int p = 1; p <= s.EntryCount; ++p)
        out << s.Values(s.EntryOrder(p), 2);
    return out;
}

} // namespace

class TestEntrySort : public QObject {
    Q_OBJECT
private slots:
    void numberOf_data();
    void numberOf();
    void order_data();
    void order();
    void rowsKeepTheirValues();
    void nothingToChange();
};

void TestEntrySort::numberOf_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<double>("number");
    QTest::newRow("whole") << "1869" << true << 1869.0;
    QTest::newRow("negative") << "-12" << true << -12.0;
    QTest::newRow("decimal comma") << "3,5" << true << 3.5;
    QTest::newRow("decimal point, spaces") << " 2.25 " << true << 2.25;
    QTest::newRow("word") << "около 1900" << false << 0.0;
    QTest::newRow("two points") << "1.2.3" << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
}

void TestEntrySort::numberOf()
{
    QFETCH(QString, value);
    QFETCH(bool, isNumber);
    QFETCH(double, number);
    const std::optional<double> n = entrysort::numberOf(value);
    QCOMPARE(n.has_value(), isNumber);
    if (n)
        QCOMPARE(*n, number);
}

void TestEntrySort::order_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QStringList>("expected");   // former positions in the new order

    QTest::newRow("numbers as numbers")
        << int(karv::KindNumber) << QStringList{"10", "9", "100", "-1", "9,5"} << false
        << QStringList{"4", "2", "5", "1", "3"};
    QTest::newRow("numbers descending, empty still last")
        << int(karv::KindNumber) << QStringList{"", "10", "9", "", "100"} << true
        << QStringList{"5", "2", "3", "1", "4"};
    QTest::newRow("number box: texts after the numbers")
        << int(karv::KindNumber) << QStringList{"около 1900", "1950", "", "1800"} << false
        << QStringList{"4", "2", "1", "3"};
    QTest::newRow("phrase: digits by text") << int(karv::KindPhrase)
        << QStringList{"10", "9", "100"} << false << QStringList{"1", "3", "2"};
    // ё sorts as е, as Russian dictionaries sort it.
    QTest::newRow("Russian collation, case ignored")
        << int(karv::KindPhrase) << QStringList{"яблоко", "Ёж", "ель", "Жук", "апельсин"} << false
        << QStringList{"5", "2", "3", "4", "1"};
    QTest::newRow("Latin after Cyrillic")
        << int(karv::KindPhrase) << QStringList{"Толстой", "Tolstoy", "Азимов"} << false
        << QStringList{"3", "1", "2"};
    QTest::newRow("empty and blank last, in their order")
        << int(karv::KindPhrase) << QStringList{"", "б", "  ", "а"} << false
        << QStringList{"4", "2", "1", "3"};
    QTest::newRow("ties stable ascending")
        << int(karv::KindPhrase) << QStringList{"Б", "а", "б", "А", "б"} << false
        << QStringList{"2", "4", "1", "3", "5"};
    QTest::newRow("ties stable descending")
        << int(karv::KindPhrase) << QStringList{"Б", "а", "б", "А", "б"} << true
        << QStringList{"1", "3", "5", "2", "4"};
    // Past the few elements that any sort orders by insertion, where only a stable sort keeps
    // the karv's order of equal values.
    {
        const QStringList cycle{"в", "а", "б"};
        QStringList many;
        QStringList byValue[3];
        for (int p = 1; p <= 90; ++p) {
            many << cycle.at((p - 1) % 3);
            byValue[(p - 1) % 3] << QString::number(p);
        }
        QTest::newRow("ties stable among many") << int(karv::KindPhrase) << many << false
                                                << byValue[1] + byValue[2] + byValue[0];
        QTest::newRow("ties stable among many, descending")
            << int(karv::KindPhrase) << many << true << byValue[0] + byValue[2] + byValue[1];
    }
    QTest::newRow("list by its items")
        << int(karv::KindList)
        << QStringList{Sep + QStringLiteral("проза") + Sep + QStringLiteral("драма"),
                       Sep + QStringLiteral("поэзия"), QString(Sep)}
        << false << QStringList{"2", "1", "3"};
}

void TestEntrySort::order()
{
    QFETCH(int, kind);
    QFETCH(QStringList, values);
    QFETCH(bool, descending);
    QFETCH(QStringList, expected);
    karv::KarvState s = withValues(kind, values);
    QVERIFY(entrysort::sortEntries(s, 1, kind, descending));
    QCOMPARE(labels(s), expected);
}

// Only the order changes: each row still holds its entry's values, and positions 1..N hold
// each row once.
void TestEntrySort::rowsKeepTheirValues()
{
    karv::KarvState s = withValues(karv::KindPhrase, {"в", "а", "б"});
    const karv::KarvState before = s;
    QVERIFY(entrysort::sortEntries(s, 1, karv::KindPhrase, false));
    QVERIFY(s.Values == before.Values);
    QStringList rows;
    for (int p = 1; p <= s.EntryCount; ++p)
        rows << QString::number(s.EntryOrder(p));
    QCOMPARE(rows, (QStringList{"2", "1", "3"}));
}

void TestEntrySort::nothingToChange()
{
    karv::KarvState sorted = withValues(karv::KindPhrase, {"а", "б", ""});
    QVERIFY(!entrysort::sortEntries(sorted, 1, karv::KindPhrase, false));
    karv::KarvState one = withValues(karv::KindPhrase, {"а"});
    QVERIFY(!entrysort::sortEntries(one, 1, karv::KindPhrase, true));
    karv::KarvState s = withValues(karv::KindPhrase, {"б", "а"});
    QVERIFY(!entrysort::sortEntries(s, 3, karv::KindPhrase, false));   // no such box
    QVERIFY(!entrysort::sortEntries(s, 0, karv::KindPhrase, false));
    QCOMPARE(labels(s), (QStringList{"1", "2"}));
}

QTEST_APPLESS_MAIN(TestEntrySort)
#include "tst_entrysort.moc"
