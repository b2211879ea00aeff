// Moving a box by keys: the rules of a drop, and the box table taking the place.

#include <QtTest>

#include "karv/karvstate.h"
#include "layout/boxnudge.h"
#include "layout/boxrules.h"

class TestBoxNudge : public QObject {
    Q_OBJECT
private slots:
    void places_data();
    void places();
    void storedAsASnapshotStoresIt();
    void againstTheBorderNothingChanges();
    void onlyBoxes();
};

void TestBoxNudge::places_data()
{
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<double>("dx");
    QTest::addColumn<double>("dy");
    QTest::addColumn<QPointF>("to");
    QTest::newRow("right") << QPointF(3000, 1000) << 120.0 << 0.0 << QPointF(3120, 1000);
    QTest::newRow("up") << QPointF(3000, 1000) << 0.0 << -120.0 << QPointF(3000, 900);
    QTest::newRow("left stops at 2200") << QPointF(2250, 1000) << -120.0 << 0.0 << QPointF(2200, 1000);
    QTest::newRow("up stops at 900") << QPointF(3000, 950) << 0.0 << -120.0 << QPointF(3000, 900);
    QTest::newRow("no limit right and down") << QPointF(30000, 30000) << 120.0 << 120.0
                                             << QPointF(30120, 30120);
    QTest::newRow("half twips kept") << QPointF(3000.5, 1000) << 15.0 << 0.0 << QPointF(3015.5, 1000);
}

// As a drop of the box held at its corner onto the new place.
void TestBoxNudge::places()
{
    QFETCH(QPointF, from);
    QFETCH(double, dx);
    QFETCH(double, dy);
    QFETCH(QPointF, to);
    QCOMPARE(layout::nudgePlace(from, dx, dy), to);
    QCOMPARE(layout::nudgePlace(from, dx, dy), layout::dropPlace(from.x() + dx, from.y() + dy, 0, 0));
}

void TestBoxNudge::storedAsASnapshotStoresIt()
{
    karv::KarvState s;
    s.BoxCount = 2;
    s.Format(2).Left = 1;
    s.Format(2).Top = 1;
    const std::optional<QPointF> to = layout::nudgeBox(s, 2, QPointF(3000.5, 1000.25), 15, 120);
    QVERIFY(to);
    QCOMPARE(*to, QPointF(3015.5, 1120.25));
    QCOMPARE(s.Format(2).Left, std::int16_t(3016));
    QCOMPARE(s.Format(2).Top, std::int16_t(1120));
    QCOMPARE(s.Format(1).Left, std::int16_t(0));
}

void TestBoxNudge::againstTheBorderNothingChanges()
{
    karv::KarvState s;
    s.BoxCount = 1;
    s.Format(1).Left = 2200;
    s.Format(1).Top = 900;
    QVERIFY(!layout::nudgeBox(s, 1, QPointF(2200, 900), -120, 0));
    QVERIFY(!layout::nudgeBox(s, 1, QPointF(2200, 900), 0, -15));
    QCOMPARE(s.Format(1).Left, std::int16_t(2200));
    QCOMPARE(s.Format(1).Top, std::int16_t(900));
}

void TestBoxNudge::onlyBoxes()
{
    karv::KarvState s;
    s.BoxCount = 1;
    QVERIFY(!layout::nudgeBox(s, 0, QPointF(3000, 1000), 120, 0));
    QVERIFY(!layout::nudgeBox(s, 2, QPointF(3000, 1000), 120, 0));
    QCOMPARE(s.Format(2).Left, std::int16_t(0));
}

QTEST_APPLESS_MAIN(TestBoxNudge)
#include "tst_boxnudge.moc"
