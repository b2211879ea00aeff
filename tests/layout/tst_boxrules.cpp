// The layout editor's rules without a window: the grab point and the drop, removing a box
// from the karv, the count of "add N items" and the output order.

#include <QtTest>

#include "karv/karvstate.h"
#include "layout/boxrules.h"

namespace {

// A karv of n boxes whose entries 1..rows hold "r.b" in box b, box b's form value "f.b".
karv::KarvState karvOf(int n, int rows)
{
    karv::KarvState s;
    s.BoxCount = static_cast<std::int16_t>(n);
    s.EntryCount = static_cast<std::int16_t>(rows);
    for (int b = 1; b <= n; ++b) {
        s.Format(b).FormValue = QStringLiteral("f.%1").arg(b);
        s.Format(b).Header = QStringLiteral("h%1").arg(b);
        for (int r = 1; r <= rows; ++r)
            s.Values(r, b) = QStringLiteral("%1.%2").arg(r).arg(b);
    }
    for (int r = 1; r <= rows; ++r)
        s.EntryOrder(r) = static_cast<std::int16_t>(r);
    return s;
}

QList<int> orderOf(const karv::KarvState& s) { return layout::outputOrder(s); }

void setOrder(karv::KarvState& s, const QList<int>& boxes)
{
    for (int k = 1; k <= boxes.size(); ++k)
        s.OutOrder(k) = static_cast<std::int16_t>(boxes[k - 1]);
}

} // namespace

class TestBoxRules : public QObject {
    Q_OBJECT
private slots:
    void grabCoordinate_data();
    void grabCoordinate();
    void dropPlace_data();
    void dropPlace();
    void removeMovesColumnsDown();
    void removeKeepsTitleAndOrder_data();
    void removeKeepsTitleAndOrder();
    void removeOutsideTheBoxesDoesNothing();
    void leadingNumber_data();
    void leadingNumber();
    void addCount_data();
    void addCount();
    void moveLine_data();
    void moveLine();
    void applyOrder();
    void applyOrderRefusesWhatIsNoRearrangement_data();
    void applyOrderRefusesWhatIsNoRearrangement();
};

void TestBoxRules::grabCoordinate_data()
{
    QTest::addColumn<double>("v");
    QTest::addColumn<int>("grab");
    QTest::newRow("down") << 120.4 << 120;
    QTest::newRow("half to even down") << 60.5 << 60;
    QTest::newRow("half to even up") << 61.5 << 62;
    QTest::newRow("negative half") << -2.5 << -2;
    QTest::newRow("beyond 16 bits") << 1e6 << 32767;
    QTest::newRow("below 16 bits") << -1e6 << -32768;
}

void TestBoxRules::grabCoordinate()
{
    QFETCH(double, v);
    QFETCH(int, grab);
    QCOMPARE(int(layout::grabCoordinate(v)), grab);
}

void TestBoxRules::dropPlace_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<int>("grabX");
    QTest::addColumn<int>("grabY");
    QTest::addColumn<QPointF>("place");
    QTest::newRow("grabbed point under the mouse") << 3000.0 << 1000.0 << 120 << 60
                                                   << QPointF(2880, 940);
    QTest::newRow("left bound exactly") << 2320.0 << 2000.0 << 120 << 0 << QPointF(2200, 2000);
    QTest::newRow("left of the bound") << 100.0 << 2000.0 << 0 << 0 << QPointF(2200, 2000);
    QTest::newRow("top bound exactly") << 3000.0 << 960.0 << 0 << 60 << QPointF(3000, 900);
    QTest::newRow("above the bound") << 3000.0 << 10.0 << 0 << 60 << QPointF(3000, 900);
    QTest::newRow("just inside") << 2201.5 << 901.25 << 0 << 0 << QPointF(2201.5, 901.25);
    QTest::newRow("no limit right or below") << 40000.0 << 40000.0 << 0 << 0
                                             << QPointF(40000, 40000);
    QTest::newRow("single precision") << 3000.1 << 1000.0 << 0 << 0
                                      << QPointF(double(3000.1f), 1000);
}

void TestBoxRules::dropPlace()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(int, grabX);
    QFETCH(int, grabY);
    QFETCH(QPointF, place);
    const QPointF at = layout::dropPlace(x, y, grabX, grabY);
    QCOMPARE(at.x(), place.x());
    QCOMPARE(at.y(), place.y());
}

void TestBoxRules::removeMovesColumnsDown()
{
    karv::KarvState s = karvOf(3, 4);
    s.Values(7, 2) = QStringLiteral("stale row");   // rows above EntryCount move as well
    QVERIFY(layout::removeBox(s, 1));
    QCOMPARE(s.BoxCount, 2);
    for (int r = 1; r <= 4; ++r) {
        QCOMPARE(s.Values(r, 1), QStringLiteral("%1.2").arg(r));
        QCOMPARE(s.Values(r, 2), QStringLiteral("%1.3").arg(r));
        QCOMPARE(s.Values(r, 3), QString());
    }
    QCOMPARE(s.Values(7, 1), QStringLiteral("stale row"));
    QCOMPARE(s.Format(1).FormValue, QStringLiteral("f.2"));
    QCOMPARE(s.Format(2).FormValue, QStringLiteral("f.3"));
    QCOMPARE(s.Format(3).FormValue, QString());
    QCOMPARE(s.Format(2).Header, QStringLiteral("h3"));

    // Removing the last box moves nothing and empties its column.
    karv::KarvState t = karvOf(3, 2);
    QVERIFY(layout::removeBox(t, 3));
    QCOMPARE(t.Values(1, 1), QStringLiteral("1.1"));
    QCOMPARE(t.Values(1, 2), QStringLiteral("1.2"));
    QCOMPARE(t.Values(1, 3), QString());
}

void TestBoxRules::removeKeepsTitleAndOrder_data()
{
    QTest::addColumn<int>("boxes");
    QTest::addColumn<int>("removed");
    QTest::addColumn<int>("title");
    QTest::addColumn<QList<int>>("order");
    QTest::addColumn<int>("newTitle");
    QTest::addColumn<QList<int>>("newOrder");
    QTest::newRow("title after the removed box") << 3 << 1 << 3 << QList<int>{3, 1, 2} << 2
                                                 << QList<int>{2, 1};
    QTest::newRow("title removed") << 3 << 2 << 2 << QList<int>{1, 2, 3} << int(karv::NoTitleBox)
                                   << QList<int>{1, 2};
    QTest::newRow("title before the removed box") << 3 << 3 << 1 << QList<int>{3, 2, 1} << 1
                                                  << QList<int>{2, 1};
    QTest::newRow("no title") << 4 << 2 << int(karv::NoTitleBox) << QList<int>{4, 2, 3, 1}
                              << int(karv::NoTitleBox) << QList<int>{3, 2, 1};
    QTest::newRow("the only box") << 1 << 1 << 1 << QList<int>{1} << int(karv::NoTitleBox)
                                  << QList<int>{};
}

void TestBoxRules::removeKeepsTitleAndOrder()
{
    QFETCH(int, boxes);
    QFETCH(int, removed);
    QFETCH(int, title);
    QFETCH(QList<int>, order);
    QFETCH(int, newTitle);
    QFETCH(QList<int>, newOrder);
    karv::KarvState s = karvOf(boxes, 1);
    s.TitleBox = static_cast<std::int16_t>(title);
    setOrder(s, order);
    const std::optional<layout::Removal> removal = layout::removeBox(s, removed);
    QVERIFY(removal);
    QCOMPARE(removal->oldTitle, title);
    QCOMPARE(removal->newTitle, newTitle);
    QCOMPARE(int(s.TitleBox), newTitle);
    QCOMPARE(orderOf(s), newOrder);
}

void TestBoxRules::removeOutsideTheBoxesDoesNothing()
{
    karv::KarvState s = karvOf(2, 1);
    const karv::KarvState before = s;
    QVERIFY(!layout::removeBox(s, 0));
    QVERIFY(!layout::removeBox(s, 3));
    QVERIFY(s.Values == before.Values);
    QCOMPARE(s.BoxCount, 2);
}

void TestBoxRules::leadingNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("number");
    QTest::newRow("integer") << "5" << 5.0;
    QTest::newRow("fraction") << "2.5" << 2.5;
    QTest::newRow("blanks first") << "  \t12" << 12.0;
    QTest::newRow("blanks inside") << "1 2 3" << 123.0;
    QTest::newRow("text after") << "7 штук" << 7.0;
    QTest::newRow("sign") << "-3" << -3.0;
    QTest::newRow("plus") << "+4" << 4.0;
    QTest::newRow("exponent") << "1e2" << 100.0;
    QTest::newRow("exponent sign") << "25E-1x" << 2.5;
    QTest::newRow("exponent without digits") << "3e" << 3.0;
    QTest::newRow("point first") << ".5" << 0.5;
    QTest::newRow("letters") << "abc" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("sign alone") << "-" << 0.0;
    QTest::newRow("point alone") << "." << 0.0;
}

void TestBoxRules::leadingNumber()
{
    QFETCH(QString, text);
    QFETCH(double, number);
    QCOMPARE(layout::leadingNumber(text), number);
}

void TestBoxRules::addCount_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("existing");
    QTest::addColumn<int>("n");
    QTest::addColumn<bool>("refused");
    QTest::newRow("five") << "5" << 0 << 5 << false;
    QTest::newRow("two and a half to even") << "2.5" << 0 << 2 << false;
    QTest::newRow("three and a half to even") << "3.5" << 0 << 4 << false;
    QTest::newRow("letters") << "много" << 0 << 0 << false;
    QTest::newRow("nothing") << "" << 0 << 0 << false;
    QTest::newRow("negative") << "-3" << 0 << 0 << false;
    QTest::newRow("far below 16 bits") << "-100000" << 0 << 0 << false;
    QTest::newRow("the most") << "32767" << 0 << 32767 << false;
    QTest::newRow("beyond 16 bits") << "32768" << 0 << 0 << true;
    QTest::newRow("huge") << "1e400" << 0 << 0 << true;
    QTest::newRow("fills the list") << "7" << 32760 << 7 << false;
    QTest::newRow("more than the list holds") << "8" << 32760 << 0 << true;
}

void TestBoxRules::addCount()
{
    QFETCH(QString, text);
    QFETCH(int, existing);
    QFETCH(int, n);
    QFETCH(bool, refused);
    const layout::AddCount count = layout::addCount(text, existing);
    QCOMPARE(count.n, n);
    QCOMPARE(count.refused, refused);
}

void TestBoxRules::moveLine_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("d");
    QTest::addColumn<int>("to");
    QTest::addColumn<QList<int>>("order");
    QTest::newRow("up") << 2 << -1 << 1 << QList<int>{0, 2, 1};
    QTest::newRow("down") << 0 << 1 << 1 << QList<int>{1, 0, 2};
    QTest::newRow("first up") << 0 << -1 << -1 << QList<int>{0, 1, 2};
    QTest::newRow("last down") << 2 << 1 << -1 << QList<int>{0, 1, 2};
    QTest::newRow("no line selected") << -1 << 1 << -1 << QList<int>{0, 1, 2};
}

void TestBoxRules::moveLine()
{
    QFETCH(int, line);
    QFETCH(int, d);
    QFETCH(int, to);
    QFETCH(QList<int>, order);
    QList<int> lines{0, 1, 2};
    const std::optional<int> moved = layout::moveLine(lines, line, d);
    QCOMPARE(moved.value_or(-1), to);
    QCOMPARE(lines, order);
}

void TestBoxRules::applyOrder()
{
    karv::KarvState s = karvOf(3, 0);
    setOrder(s, {1, 2, 3});
    s.OutOrder(4) = 4;
    // Фото (box 3) moved to the top: lines 2, 0, 1 of the old order.
    QVERIFY(layout::applyOrder(s, {2, 0, 1}));
    QCOMPARE(orderOf(s), (QList<int>{3, 1, 2}));
    QCOMPARE(s.OutOrder(4), 4);
    QVERIFY(!layout::applyOrder(s, {0, 1, 2}));
    QCOMPARE(orderOf(s), (QList<int>{3, 1, 2}));
    karv::KarvState empty = karvOf(0, 0);
    QVERIFY(!layout::applyOrder(empty, {}));
}

void TestBoxRules::applyOrderRefusesWhatIsNoRearrangement_data()
{
    QTest::addColumn<QList<int>>("answer");
    QTest::newRow("too short") << QList<int>{1, 0};
    QTest::newRow("too long") << QList<int>{0, 1, 2, 3};
    QTest::newRow("twice") << QList<int>{0, 0, 1};
    QTest::newRow("outside") << QList<int>{0, 1, 3};
    QTest::newRow("negative") << QList<int>{-1, 0, 1};
}

void TestBoxRules::applyOrderRefusesWhatIsNoRearrangement()
{
    QFETCH(QList<int>, answer);
    karv::KarvState s = karvOf(3, 0);
    setOrder(s, {2, 3, 1});
    QVERIFY(!layout::applyOrder(s, answer));
    QCOMPARE(orderOf(s), (QList<int>{2, 3, 1}));
}

QTEST_APPLESS_MAIN(TestBoxRules)
#include "tst_boxrules.moc"
