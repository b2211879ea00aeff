/*
 * Checks that karv::counted puts the number before the Russian noun form that agrees with it,
 * using one noun with two distinct forms and one with three.
 */
#include "karv/plural.h"

#include <QTest>

class TestPlural : public QObject {
    Q_OBJECT
private slots:
    void agreesWithTheNumber_data();
    void agreesWithTheNumber();
};

// «место» in the prepositional case (one form for 1, another for the rest) and «знак», whose
// three forms all differ.
void TestPlural::agreesWithTheNumber_data()
{
    QTest::addColumn<qint64>("n");
    QTest::addColumn<QString>("places");
    QTest::addColumn<QString>("signs");
    // The expected texts are UTF-8 literals, and the first also names the row in a failure report.
    const struct {
        qint64 n;
        const char* places;
        const char* signs;
    } rows[] = {
        {0, "0 местах", "0 знаков"},         {1, "1 месте", "1 знак"},
        {2, "2 местах", "2 знака"},          {4, "4 местах", "4 знака"},
        {5, "5 местах", "5 знаков"},         {11, "11 местах", "11 знаков"},
        {12, "12 местах", "12 знаков"},      {14, "14 местах", "14 знаков"},
        {21, "21 месте", "21 знак"},         {22, "22 местах", "22 знака"},
        {25, "25 местах", "25 знаков"},      {101, "101 месте", "101 знак"},
        {111, "111 местах", "111 знаков"},   {1003, "1003 местах", "1003 знака"},
        {70001, "70001 месте", "70001 знак"}, {-1, "-1 месте", "-1 знак"},
    };
    for (const auto& r : rows)
        QTest::newRow(r.places) << r.n << QString::fromUtf8(r.places) << QString::fromUtf8(r.signs);
}

void TestPlural::agreesWithTheNumber()
{
    QFETCH(qint64, n);
    QFETCH(QString, places);
    QFETCH(QString, signs);
    // The forms stand for 1, for 2 to 4 and for the rest. The last digit decides, so 21 takes the
    // first and 1003 the second, but 11 to 14 and 111 take the third. The sign does not matter: -1
    // agrees like 1.
    QCOMPARE(karv::counted(n, {"месте", "местах", "местах"}), places);
    QCOMPARE(karv::counted(n, {"знак", "знака", "знаков"}), signs);
}

QTEST_APPLESS_MAIN(TestPlural)
#include "tst_plural.moc"
