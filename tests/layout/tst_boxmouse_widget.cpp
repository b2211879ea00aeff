// The main window's handling of the mouse on its boxes: the grab point, dragging a box and
// its two drops, the popup menus with their check marks, and the double click on a picture.

#include <QLineEdit>
#include <QListWidget>
#include <QtTest>

#include "databox/databox.h"
#include "window/view.h"
#include "support/layoutfixture.h"

using layouttest::Window;

class TestBoxMouse : public QObject {
    Q_OBJECT
private slots:
    void grabAndDropOnTheWindow();
    void dropBounds_data();
    void dropBounds();
    void realMouseDragsAndDrops();
    void dropOnABox_data();
    void dropOnABox();
    void dropOnAnotherControlLeavesTheBox();
    void noDrag_data();
    void noDrag();
    void boxMenuChecks_data();
    void boxMenuChecks();
    void menusOutsideTheLayout_data();
    void menusOutsideTheLayout();
    void leftClickOpensNoMenu();
    void doubleClickFillsAPicture_data();
    void doubleClickFillsAPicture();
};

void TestBoxMouse::grabAndDropOnTheWindow()
{
    Window w;
    w.add({"AddFrase"});
    w.view.document().markSaved();
    w.view.Box_MouseDown(0, 1, 0, 120.4f, 60.5f);
    QCOMPARE(w.view.state().GrabX, 120);
    QCOMPARE(w.view.state().GrabY, 60);
    w.view.Form_DragDrop(0, 3000, 1000);
    QCOMPARE(w.view.boxPlace(0), QPointF(2880, 940));
    QCOMPARE(w.box(0)->pos(), QPoint(w.px(2880), w.px(940)));
    QVERIFY(w.box(0)->isVisible());
    QVERIFY(w.view.state().Changed);
    // Every press records the grab point, whatever the button and mode.
    w.view.Box_MouseDown(0, 2, 1, 10.5f, 11.5f);
    QCOMPARE(w.view.state().GrabX, 10);
    QCOMPARE(w.view.state().GrabY, 12);
}

void TestBoxMouse::dropBounds_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<QPointF>("place");
    QTest::newRow("left bound") << 2300.0 << 3000.0 << QPointF(2200, 2900);
    QTest::newRow("top bound") << 4000.0 << 1000.0 << QPointF(3900, 900);
    QTest::newRow("both") << 0.0 << 0.0 << QPointF(2200, 900);
}

void TestBoxMouse::dropBounds()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(QPointF, place);
    Window w;
    w.add({"AddText"});
    w.view.Box_MouseDown(0, 1, 0, 100, 100);
    w.view.Form_DragDrop(0, x, y);
    QCOMPARE(w.view.boxPlace(0), place);
}

// Press, move with the left button, and the drop that the toolkit delivers to the client.
void TestBoxMouse::realMouseDragsAndDrops()
{
    Window w;
    w.add({"AddFrase", "AddList"});
    w.view.document().markSaved();
    const QSize size = w.box(0)->size();
    w.ask->drops.enqueue({w.client(), QPoint(w.px(5000), w.px(3000))});
    w.mouse(QEvent::MouseButtonPress, 0, {6, 4}, Qt::LeftButton, Qt::LeftButton);
    w.mouse(QEvent::MouseMove, 0, {7, 5}, Qt::NoButton, Qt::LeftButton);
    QCOMPARE(w.ask->drags.size(), 1);
    // The box's own picture follows the mouse, held where it was grabbed.
    QCOMPARE(w.ask->drags[0].pixmap, size);
    QCOMPARE(w.ask->drags[0].hotSpot, QPoint(6, 4));
    const double gx = std::nearbyint(w.tw(6));
    const double gy = std::nearbyint(w.tw(4));
    QCOMPARE(w.view.state().GrabX, int(gx));
    QCOMPARE(w.view.boxPlace(0), QPointF(w.tw(w.px(5000)) - gx, w.tw(w.px(3000)) - gy));
    QVERIFY(w.view.state().Changed);
    QVERIFY(w.box(0)->isVisible());
}

void TestBoxMouse::dropOnABox_data()
{
    QTest::addColumn<int>("target");
    QTest::newRow("another box") << 1;
    QTest::newRow("the dragged box itself") << 0;
}

// A drop on a box counts from the box's place; also a drop on an inner control of it.
void TestBoxMouse::dropOnABox()
{
    QFETCH(int, target);
    Window w;
    w.add({"AddFrase", "AddText"});
    w.view.moveBox(0, 3000, 1500);
    w.view.moveBox(1, 5000, 4000);
    w.view.document().markSaved();
    const QPointF at = w.view.boxPlace(target);
    w.ask->drops.enqueue({w.box(target), QPoint(w.px(300), w.px(450))});
    w.mouse(QEvent::MouseButtonPress, 0, {2, 1}, Qt::LeftButton, Qt::LeftButton);
    w.mouse(QEvent::MouseMove, 0, {3, 1}, Qt::NoButton, Qt::LeftButton);
    const double gx = std::nearbyint(w.tw(2));
    const double gy = std::nearbyint(w.tw(1));
    QCOMPARE(w.view.boxPlace(0),
             QPointF(at.x() + w.tw(w.px(300)) - gx, at.y() + w.tw(w.px(450)) - gy));
    QVERIFY(w.view.state().Changed);
}

void TestBoxMouse::dropOnAnotherControlLeavesTheBox()
{
    Window w;
    w.add({"AddFrase"});
    w.view.moveBox(0, 3000, 1500);
    w.view.document().markSaved();
    // The toolkit hands a drop over the entry list or a button to the client behind them.
    const QPoint overList = w.list()->geometry().center();
    const QPoint overButton = w.button("Locker")->geometry().center();
    for (QPoint p : {overList, overButton}) {
        w.ask->drops.enqueue({w.client(), p});
        w.mouse(QEvent::MouseButtonPress, 0, {2, 2}, Qt::LeftButton, Qt::LeftButton);
        w.mouse(QEvent::MouseMove, 0, {3, 3}, Qt::NoButton, Qt::LeftButton);
    }
    QCOMPARE(w.ask->drags.size(), 2);
    QCOMPARE(w.view.boxPlace(0), QPointF(3000, 1500));
    QVERIFY(!w.view.state().Changed);
}

void TestBoxMouse::noDrag_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<bool>("entry");
    QTest::newRow("both buttons") << int(Qt::LeftButton | Qt::RightButton) << false << false;
    QTest::newRow("right button") << int(Qt::RightButton) << false << false;
    QTest::newRow("no button") << int(Qt::NoButton) << false << false;
    QTest::newRow("fixed karv") << int(Qt::LeftButton) << true << false;
    QTest::newRow("an entry shown") << int(Qt::LeftButton) << false << true;
}

void TestBoxMouse::noDrag()
{
    QFETCH(int, buttons);
    QFETCH(bool, fixed);
    QFETCH(bool, entry);
    Window w;
    w.add({"AddFrase"});
    w.view.moveBox(0, 3000, 1500);
    if (entry)
        w.click("AddKarv");
    if (fixed)
        w.click("Locker");
    w.ask->drops.enqueue({w.client(), QPoint(w.px(6000), w.px(5000))});
    w.mouse(QEvent::MouseMove, 0, {3, 3}, Qt::NoButton, Qt::MouseButtons(buttons));
    QCOMPARE(w.ask->drags.size(), 0);
    QCOMPARE(w.view.boxPlace(0), QPointF(3000, 1500));
}

void TestBoxMouse::boxMenuChecks_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("retype");   // -1 keeps the added kind
    QTest::addColumn<int>("checkedKind");
    QTest::addColumn<int>("pose");
    QTest::addColumn<bool>("front");
    QTest::addColumn<bool>("list");
    QTest::newRow("number") << "AddNum" << -1 << 5 << 5 << true << false;
    QTest::newRow("phrase") << "AddFrase" << -1 << 1 << 1 << true << false;
    QTest::newRow("text") << "AddText" << -1 << 2 << 1 << true << false;
    QTest::newRow("word") << "AddFrase" << 0 << 0 << 1 << false << false;
    QTest::newRow("picture") << "AddPic" << -1 << 3 << 11 << false << false;
    QTest::newRow("list") << "AddList" << -1 << 4 << 1 << true << true;
}

void TestBoxMouse::boxMenuChecks()
{
    QFETCH(QString, button);
    QFETCH(int, retype);
    QFETCH(int, checkedKind);
    QFETCH(int, pose);
    QFETCH(bool, front);
    QFETCH(bool, list);
    Window w;
    w.add({"AddFrase", button});
    if (retype >= 0)
        w.rightClick(1, QStringLiteral("mTyp(%1)").arg(retype));
    w.rightClick(1);
    QCOMPARE(w.lastPopup(), w.view.menu("mBox"));
    QCOMPARE(w.view.state().MenuBox, 1);
    QCOMPARE(w.checkedKinds(), QList<int>{checkedKind});
    QCOMPARE(w.checkedPoses(), QList<int>{pose});
    QCOMPARE(w.item("mFront")->isVisible(), front);
    QCOMPARE(w.view.menu("mList")->menuAction()->isVisible(), list);
    for (const char* name : {"mRenew", "mDelBox"})
        QVERIFY(w.item(name)->isVisible());
    for (const char* name : {"mTypes", "mHead"})
        QVERIFY(w.view.menu(name)->menuAction()->isVisible());
}

void TestBoxMouse::menusOutsideTheLayout_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<QString>("popup");
    QTest::newRow("list box, data entry") << "AddList" << false << "mList";
    QTest::newRow("list box, fixed") << "AddList" << true << "mMisk";
    QTest::newRow("phrase box, data entry") << "AddFrase" << false << "mMisk";
    QTest::newRow("picture box, fixed") << "AddPic" << true << "mMisk";
}

void TestBoxMouse::menusOutsideTheLayout()
{
    QFETCH(QString, button);
    QFETCH(bool, fixed);
    QFETCH(QString, popup);
    Window w;
    w.add({"AddText", button});
    w.click("AddKarv");
    if (fixed)
        w.click("Locker");
    w.rightClick(1);
    QCOMPARE(w.lastPopup(), w.view.menu(popup.toLatin1()));
    QCOMPARE(w.view.state().MenuBox, 1);
}

void TestBoxMouse::leftClickOpensNoMenu()
{
    Window w;
    w.add({"AddFrase"});
    w.mouse(QEvent::MouseButtonPress, 0, {2, 2}, Qt::LeftButton, Qt::LeftButton);
    w.mouse(QEvent::MouseButtonRelease, 0, {2, 2}, Qt::LeftButton, Qt::NoButton);
    QVERIFY(w.ask->popups.isEmpty());
}

void TestBoxMouse::doubleClickFillsAPicture_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<bool>("filled");
    QTest::newRow("picture") << "AddPic" << false << true;
    QTest::newRow("picture, fixed") << "AddPic" << true << false;
    QTest::newRow("phrase") << "AddFrase" << false << false;
}

void TestBoxMouse::doubleClickFillsAPicture()
{
    QFETCH(QString, button);
    QFETCH(bool, fixed);
    QFETCH(bool, filled);
    Window w;
    w.add({button});
    w.click("AddKarv");
    w.ask->strings.enqueue(QStringLiteral("Кошки"));
    w.view.mNaming_Click();
    w.view.HeadNam()->setText(QStringLiteral("cat.bmp"));
    if (fixed)
        w.click("Locker");
    w.view.document().markSaved();
    const QString before = w.box(0)->Data();
    w.mouse(QEvent::MouseButtonDblClick, 0, {2, 2}, Qt::LeftButton, Qt::LeftButton);
    const karv::KarvState& s = w.view.state();
    const QString path = QStringLiteral(".\\Кошки\\cat.bmp");
    QCOMPARE(w.box(0)->Data(), filled ? path : before);
    QCOMPARE(s.Values(s.EntryOrder(1), 1), filled ? path : QString());
    QCOMPARE(s.Changed, filled);
}

QTEST_MAIN(TestBoxMouse)
#include "tst_boxmouse_widget.moc"
