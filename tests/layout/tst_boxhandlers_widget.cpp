// What the main window does with its boxes' reports: typing into the karv, the arrow
// keys in the title box, the focus moving to the title box and the default button.

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include "databox/databox.h"
#include "window/view.h"
#include "support/viewfixture.h"

namespace {

using viewtest::typeText;

struct Window : viewtest::Window {
    Window() { QApplication::setActiveWindow(&view); }

    // A title phrase box, a text box and `n` entries titled t1..tn.
    void build(int n)
    {
        click("AddFrase");
        click("AddText");
        for (int i = 1; i <= n; ++i) {
            click("AddKarv");
            box(0)->setData(QStringLiteral("t%1").arg(i));
        }
    }
};

} // namespace

class TestBoxHandlers : public QObject {
    Q_OBJECT
private slots:
    void typingIntoTitleBoxRewritesItem();
    void typingIntoFormRowChangesFormValueOnly();
    void typingIntoOtherBoxLeavesList();
    void nothingStoredWithoutSelection();
    void arrowKeysWalkFromTitleBox_data();
    void arrowKeysWalkFromTitleBox();
    void arrowKeysInOtherBoxesDoNothing();
    void addingFromAnEntryFocusesTitleBox();
    void browsingKeepsFocus_data();
    void browsingKeepsFocus();
    void defaultButtonFollowsFocus();
};

void TestBoxHandlers::typingIntoTitleBoxRewritesItem()
{
    Window w;
    w.build(8);
    w.list()->setCurrentRow(7);
    w.view.document().markSaved();
    w.fras(0)->selectAll();
    typeText(w.fras(0), QStringLiteral("Пётр"));
    QCOMPARE(w.list()->item(7)->text(), QStringLiteral("007 Пётр"));
    const karv::KarvState& s = w.view.state();
    QCOMPARE(s.Values(s.EntryOrder(7), 1), QStringLiteral("Пётр"));
    QCOMPARE(w.list()->item(6)->text(), QStringLiteral("006 t6"));
    QCOMPARE(w.view.currentPosition(), 7);
    QVERIFY(s.Changed);
}

void TestBoxHandlers::typingIntoFormRowChangesFormValueOnly()
{
    Window w;
    w.build(2);
    w.list()->setCurrentRow(0);
    typeText(w.fras(0), QStringLiteral("образец"));
    const karv::KarvState& s = w.view.state();
    QCOMPARE(s.Format(1).FormValue, QStringLiteral("образец"));
    QCOMPARE(w.list()->item(0)->text(), QStringLiteral("000 Форма"));
    QCOMPARE(w.list()->item(1)->text(), QStringLiteral("001 t1"));
    QCOMPARE(s.Values(s.EntryOrder(1), 1), QStringLiteral("t1"));
}

void TestBoxHandlers::typingIntoOtherBoxLeavesList()
{
    Window w;
    w.build(2);
    w.list()->setCurrentRow(2);
    auto* tex = w.box(1)->findChild<QPlainTextEdit*>();
    tex->setFocus();
    QTest::keyClicks(tex, "ab");
    QTest::keyClick(tex, Qt::Key_Return);
    QTest::keyClicks(tex, "c");
    const karv::KarvState& s = w.view.state();
    QCOMPARE(s.Values(s.EntryOrder(2), 2), QStringLiteral("ab\r\nc"));
    QCOMPARE(w.list()->item(2)->text(), QStringLiteral("002 t2"));
    QCOMPARE(s.EntryCount, 2);
}

void TestBoxHandlers::nothingStoredWithoutSelection()
{
    Window w;
    w.build(1);
    w.view.rebuildList();
    QCOMPARE(w.view.currentPosition(), -1);
    w.box(0)->setData(QStringLiteral("чужое"));
    const karv::KarvState& s = w.view.state();
    QCOMPARE(s.Values(s.EntryOrder(1), 1), QStringLiteral("t1"));
    QCOMPARE(s.Format(1).FormValue, QString());
    QCOMPARE(w.list()->item(1)->text(), QStringLiteral("001 t1"));
}

void TestBoxHandlers::arrowKeysWalkFromTitleBox_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("to");
    QTest::newRow("down from the form row") << 0 << int(Qt::Key_Down) << 1;
    QTest::newRow("down in the middle") << 2 << int(Qt::Key_Down) << 3;
    QTest::newRow("down at the last") << 3 << int(Qt::Key_Down) << 3;
    QTest::newRow("up to the form row") << 1 << int(Qt::Key_Up) << 0;
    QTest::newRow("up at the form row") << 0 << int(Qt::Key_Up) << 0;
    QTest::newRow("other keys") << 2 << int(Qt::Key_PageDown) << 2;
}

void TestBoxHandlers::arrowKeysWalkFromTitleBox()
{
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, to);
    Window w;
    w.build(3);
    w.list()->setCurrentRow(from);
    QTest::keyClick(w.fras(0), Qt::Key(key));
    QCOMPARE(w.view.currentPosition(), to);
    QCOMPARE(w.box(0)->Data(), to == 0 ? QString() : QStringLiteral("t%1").arg(to));
    QCOMPARE(w.view.state().FormEdit, to == 0);
}

void TestBoxHandlers::arrowKeysInOtherBoxesDoNothing()
{
    Window w;
    w.build(3);
    w.view.HeadNam()->setText(QStringLiteral("Второе"));
    w.list()->setCurrentRow(0);
    w.click("AddFrase");
    w.list()->setCurrentRow(2);
    QTest::keyClick(w.fras(2), Qt::Key_Down);
    QTest::keyClick(w.fras(2), Qt::Key_Up);
    QCOMPARE(w.view.currentPosition(), 2);
}

void TestBoxHandlers::addingFromAnEntryFocusesTitleBox()
{
    Window w;
    w.build(0);
    w.button("AddKarv")->setFocus();
    // From the form row the focus stays where it was.
    w.click("AddKarv");
    QVERIFY(QApplication::focusWidget() != w.fras(0));
    w.click("AddKarv");
    QCOMPARE(QApplication::focusWidget(), w.fras(0));
}

void TestBoxHandlers::browsingKeepsFocus_data()
{
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<int>("downs");
    QTest::addColumn<bool>("inTitleBox");
    QTest::newRow("fixed") << true << 3 << false;
    QTest::newRow("editable, from the form row") << false << 1 << false;
    QTest::newRow("editable, from an entry") << false << 2 << true;
}

// A list box refills, and so takes the focus, whenever an entry is shown; walking the entry
// list with the arrow keys must still go on from the list (or from the title box, where
// showing an entry puts the focus on purpose).
void TestBoxHandlers::browsingKeepsFocus()
{
    QFETCH(bool, fixed);
    QFETCH(int, downs);
    QFETCH(bool, inTitleBox);
    Window w;
    w.build(0);
    w.click("AddList");
    for (int i = 1; i <= 3; ++i)
        w.click("AddKarv");
    w.list()->setCurrentRow(0);
    if (fixed)
        w.click("Locker");
    w.list()->setFocus();
    for (int i = 0; i < downs; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(w.view.currentPosition(), downs);
    QCOMPARE(QApplication::focusWidget(),
             inTitleBox ? static_cast<QWidget*>(w.fras(0)) : static_cast<QWidget*>(w.list()));
}

void TestBoxHandlers::defaultButtonFollowsFocus()
{
    Window w;
    w.build(1);
    QPushButton* addKarv = w.button("AddKarv");
    auto* tex = w.box(1)->findChild<QPlainTextEdit*>();
    tex->setFocus();
    QCOMPARE(w.view.defaultButton(), nullptr);
    QVERIFY(!addKarv->isDefault());
    QTest::keyClick(tex, Qt::Key_Return);
    QCOMPARE(w.view.state().EntryCount, 1);

    w.fras(0)->setFocus();
    QCOMPARE(w.view.defaultButton(), addKarv);
    QVERIFY(addKarv->isDefault());
    QTest::keyClick(w.fras(0), Qt::Key_Return);
    QCOMPARE(w.view.state().EntryCount, 2);
}

QTEST_MAIN(TestBoxHandlers)
#include "tst_boxhandlers_widget.moc"
