// The rules of a printed karv: which entries, where the cards stand on which page, the
// widths of the table's columns and where its pages break.

#include <QtTest>

#include "output/printlayout.h"

using namespace printlayout;
using boxgeometry::Size;

Q_DECLARE_METATYPE(std::vector<int>)

class TestPrintLayout : public QObject {
    Q_OBJECT
private slots:
    void positionsPrinted_data();
    void positionsPrinted();
    void cardsNeverCrossAPage_data();
    void cardsNeverCrossAPage();
    void cardsInRows();
    void columnsShareTheWidth_data();
    void columnsShareTheWidth();
    void tableRowsBreakIntoPages_data();
    void tableRowsBreakIntoPages();
    void cardBoundsHoldEveryBox();
};

void TestPrintLayout::positionsPrinted_data()
{
    QTest::addColumn<int>("what");
    QTest::addColumn<int>("current");
    QTest::addColumn<std::vector<int>>("expected");
    QTest::newRow("this entry") << int(What::ThisEntry) << 3 << std::vector<int>{3};
    QTest::newRow("this entry on the form row") << int(What::ThisEntry) << 0 << std::vector<int>{};
    QTest::newRow("shown") << int(What::Shown) << 1 << std::vector<int>{2, 4};
    QTest::newRow("all") << int(What::All) << 0 << std::vector<int>{1, 2, 3, 4};
}

void TestPrintLayout::positionsPrinted()
{
    QFETCH(int, what);
    QFETCH(int, current);
    QFETCH(std::vector<int>, expected);
    const std::vector<bool> shown{true, false, true, false, true};
    QCOMPARE(positions(What(what), current, shown, 4), expected);
}

void TestPrintLayout::cardsNeverCrossAPage_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::newRow("small cards") << 2000.0 << 1500.0;
    QTest::newRow("one per row") << 7000.0 << 4000.0;
    QTest::newRow("nearly a page") << 9000.0 << 14000.0;
    QTest::newRow("larger than a page") << 20000.0 << 30000.0;
}

void TestPrintLayout::cardsNeverCrossAPage()
{
    QFETCH(double, width);
    QFETCH(double, height);
    const double pageW = 10000, pageH = 15000, gap = 200;
    std::vector<Size> cards;
    for (int i = 0; i < 40; ++i)
        cards.push_back({width - (i % 3) * 100, height - (i % 5) * 100});
    const std::vector<Placed> placed = placeCards(cards, pageW, pageH, gap);
    QCOMPARE(placed.size(), cards.size());
    for (std::size_t i = 0; i < cards.size(); ++i) {
        const Placed& p = placed[i];
        const double w = cards[i].width * p.scale, h = cards[i].height * p.scale;
        QVERIFY2(p.left >= 0 && p.top >= 0 && p.left + w <= pageW + 0.01 && p.top + h <= pageH + 0.01,
                 qPrintable(QStringLiteral("card %1 leaves page %2").arg(i).arg(p.page)));
        // No two cards of a page overlap.
        for (std::size_t j = 0; j < i; ++j) {
            const Placed& q = placed[j];
            if (q.page != p.page)
                continue;
            const double qw = cards[j].width * q.scale, qh = cards[j].height * q.scale;
            const bool apart = p.left >= q.left + qw || q.left >= p.left + w || p.top >= q.top + qh
                               || q.top >= p.top + h;
            QVERIFY2(apart, qPrintable(QStringLiteral("cards %1 and %2 overlap").arg(j).arg(i)));
        }
        if (i > 0)
            QVERIFY(p.page >= placed[i - 1].page);
        QCOMPARE(p.scale < 1, width > pageW || height > pageH);
    }
}

void TestPrintLayout::cardsInRows()
{
    // Four 4000-wide cards on a 10000-wide page: two a row, rows as tall as their tallest.
    const std::vector<Placed> placed =
        placeCards({{4000, 3000}, {4000, 5000}, {4000, 1000}, {4000, 1000}}, 10000, 8000, 200);
    QCOMPARE(placed[0].left, 0.0);
    QCOMPARE(placed[1].left, 4200.0);
    QCOMPARE(placed[1].top, 0.0);
    QCOMPARE(placed[2].left, 0.0);
    QCOMPARE(placed[2].top, 5200.0);
    QCOMPARE(placed[2].page, 0);
    QCOMPARE(placed[3].page, 0);
    // The next one would leave the page: it starts the next.
    const std::vector<Placed> more = placeCards({{9000, 5000}, {9000, 5000}}, 10000, 8000, 200);
    QCOMPARE(more[1].page, 1);
    QCOMPARE(more[1].top, 0.0);
}

void TestPrintLayout::columnsShareTheWidth_data()
{
    QTest::addColumn<std::vector<double>>("wanted");
    QTest::newRow("all fit") << std::vector<double>{1000, 2000, 500};
    QTest::newRow("too wide") << std::vector<double>{8000, 6000, 300, 4000};
    QTest::newRow("fifty columns") << std::vector<double>(50, 4000);
}

Q_DECLARE_METATYPE(std::vector<double>)

void TestPrintLayout::columnsShareTheWidth()
{
    QFETCH(std::vector<double>, wanted);
    const double width = 10000, least = 900;
    const std::vector<double> w = columnWidths(wanted, width, least);
    QCOMPARE(w.size(), wanted.size());
    double sum = 0;
    for (double x : w)
        sum += x;
    QVERIFY(qAbs(sum - width) < 0.5);
    const double floor = std::min(least, width / double(wanted.size()));
    for (std::size_t i = 0; i < w.size(); ++i) {
        QVERIFY(w[i] >= floor - 0.01);
        // A column that wants more never gets less than one that wants less.
        for (std::size_t j = 0; j < w.size(); ++j)
            if (wanted[i] > wanted[j])
                QVERIFY(w[i] >= w[j] - 0.01);
    }
}

void TestPrintLayout::tableRowsBreakIntoPages_data()
{
    QTest::addColumn<std::vector<double>>("rows");
    QTest::addColumn<std::vector<int>>("pages");
    QTest::newRow("one page") << std::vector<double>{300, 300, 300} << std::vector<int>{0, 0, 0};
    QTest::newRow("broken") << std::vector<double>{400, 400, 400} << std::vector<int>{0, 0, 1};
    QTest::newRow("a row of a page of its own") << std::vector<double>{300, 900, 300}
                                                << std::vector<int>{0, 1, 2};
}

void TestPrintLayout::tableRowsBreakIntoPages()
{
    QFETCH(std::vector<double>, rows);
    QFETCH(std::vector<int>, pages);
    // Pages 1000 high, 100 of them the header row.
    QCOMPARE(pageRows(rows, 1000, 100), pages);
}

namespace {

struct FixedMeasure : Measure {
    Size header(int) const override { return {600, 195}; }
    Size picture(int) const override { return {1500, 1200}; }
};

} // namespace

void TestPrintLayout::cardBoundsHoldEveryBox()
{
    karv::KarvState s;
    s.reset();
    s.BoxCount = 3;
    s.Format(1) = {karv::KindPhrase, QStringLiteral("Имя"), 1, QString(), 300, 200};
    s.Format(2) = {karv::KindText, QStringLiteral("Заметки"), 2, QString(), 300, 900};
    s.Format(3) = {karv::KindPicture, QStringLiteral("Фото"), 1, QString(), 4000, 200};
    const Card card = cardOf(s, FixedMeasure());
    QCOMPARE(card.boxes.size(), std::size_t(3));
    // The phrase box as the box control lays it out: the header above an edit line 1700 wide.
    QCOMPARE(card.boxes[0].layout.width, 1700.0);
    QCOMPARE(card.boxes[0].layout.height, 390.0);
    // The picture box at its picture's size inside its frame, below its header.
    QCOMPARE(card.boxes[2].layout.Border.width, 1560.0);
    QCOMPARE(card.bounds.left, 300.0);
    QCOMPARE(card.bounds.top, 200.0);
    QCOMPARE(card.bounds.width, 4000.0 + card.boxes[2].layout.width - 300.0);
    QCOMPARE(card.bounds.height, 900.0 + card.boxes[1].layout.height - 200.0);
}

QTEST_APPLESS_MAIN(TestPrintLayout)
#include "tst_printlayout.moc"
