// The output order dialog, run modally and driven while it is up, in both modes; and the
// order command of the main window applying its answer to the output and the tab order.

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "databox/databox.h"
#include "databox/twips.h"
#include "window/view.h"
#include "layout/boxrules.h"
#include "layout/orderen.h"
#include "support/caption.h"
#include "support/layoutfixture.h"

namespace {

// Runs `steps` once the dialog is shown modally.
void whileShown(orderen* dialog, std::function<void()> steps)
{
    QTimer::singleShot(0, dialog, [dialog, steps] {
        QTRY_VERIFY(dialog->isVisible());
        steps();
    });
}

const QStringList Headers{"Имя", "Дата", "Фото"};

QStringList linesOf(QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// The next control that Tab reaches after `w`.
QWidget* nextTab(QWidget* w)
{
    for (QWidget* n = w->nextInFocusChain(); n && n != w; n = n->nextInFocusChain())
        if ((n->focusPolicy() & Qt::TabFocus) && n->isVisible() && n->isEnabled())
            return n;
    return nullptr;
}

} // namespace

class TestOrderen : public QObject {
    Q_OBJECT
private slots:
    void controls();
    void photoToTheTop_data();
    void photoToTheTop();
    void movesAtTheEnds();
    void byKeysAlone_data();
    void byKeysAlone();
    void fieldsRangeWithShift();
    void noBoxes();
    void fields_data();
    void fields();
    void keptBetweenUses();
    void orderCommandAppliesOrderAndTabs();
    void orderCommandThroughTheRealDialog();
};

void TestOrderen::controls()
{
    orderen dialog;
    QCOMPARE(dialog.objectName(), QStringLiteral("orderen"));
    for (const char* name : {"oList", "mList", "LiftLow(0)", "LiftLow(1)", "Ok"})
        QVERIFY2(dialog.findChild<QWidget*>(name), name);
    QCOMPARE(viewtest::shown(dialog.LiftLow(0)->text()), QStringLiteral("^ Вверх"));
    QCOMPARE(viewtest::shown(dialog.LiftLow(1)->text()), QStringLiteral("v Вниз"));
    QCOMPARE(viewtest::shown(dialog.Ok()->text()), QStringLiteral("OK"));
    QVERIFY(!dialog.Accepted());
    QVERIFY(dialog.windowTitle() != QStringLiteral("Form1"));
}

void TestOrderen::photoToTheTop_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("OK") << true;
    QTest::newRow("close box") << false;
}

// Фото selected and moved up twice: Фото, Имя, Дата, the caption reading 3, 2, 1; the order
// holds however the dialog was closed.
void TestOrderen::photoToTheTop()
{
    QFETCH(bool, ok);
    orderen dialog;
    QStringList captions;
    QStringList lines;
    bool greyed = true;
    whileShown(&dialog, [&] {
        greyed = !dialog.LiftLow(0)->isEnabled() || !dialog.LiftLow(1)->isEnabled()
                 || !dialog.oList()->isVisible() || dialog.mList()->isVisible();
        captions << dialog.windowTitle();
        dialog.oList()->setCurrentRow(2);
        captions << dialog.windowTitle();
        for (int i = 0; i < 2; ++i) {
            QTest::mouseClick(dialog.LiftLow(0), Qt::LeftButton);
            captions << dialog.windowTitle();
        }
        lines = linesOf(dialog.oList());
        if (ok)
            QTest::mouseClick(dialog.Ok(), Qt::LeftButton);
        else
            dialog.close();
    });
    const QList<int> order = dialog.GetOrder(Headers);
    QVERIFY(!greyed);
    QCOMPARE(captions, (QStringList{"1", "3", "2", "1"}));
    QCOMPARE(lines, (QStringList{"Фото", "Имя", "Дата"}));
    QCOMPARE(order, (QList<int>{2, 0, 1}));
    QCOMPARE(dialog.boxorder(1), 2);
    QCOMPARE(dialog.Accepted(), ok);
    QVERIFY(dialog.isHidden());
}

void TestOrderen::movesAtTheEnds()
{
    orderen dialog;
    QStringList captions;
    whileShown(&dialog, [&] {
        QTest::mouseClick(dialog.LiftLow(0), Qt::LeftButton);   // first line up
        captions << dialog.windowTitle();
        dialog.oList()->setCurrentRow(2);
        QTest::mouseClick(dialog.LiftLow(1), Qt::LeftButton);   // last line down
        captions << dialog.windowTitle();
        QTest::mouseClick(dialog.LiftLow(0), Qt::LeftButton);
        QTest::mouseClick(dialog.LiftLow(1), Qt::LeftButton);
        QTest::mouseClick(dialog.Ok(), Qt::LeftButton);
    });
    QCOMPARE(dialog.GetOrder(Headers), (QList<int>{0, 1, 2}));
    QCOMPARE(captions, (QStringList{"1", "3"}));
}

void TestOrderen::byKeysAlone_data()
{
    QTest::addColumn<Qt::KeyboardModifier>("modifier");
    QTest::addColumn<bool>("enter");
    QTest::newRow("Ctrl, Enter") << Qt::ControlModifier << true;
    QTest::newRow("Alt, Escape") << Qt::AltModifier << false;
}

// Without a mouse: the arrows choose the line, Ctrl or Alt with them moves it, Tab reaches the
// move buttons, which the space bar presses, and Enter is OK while Escape closes as the close
// box does.
void TestOrderen::byKeysAlone()
{
    QFETCH(Qt::KeyboardModifier, modifier);
    QFETCH(bool, enter);
    orderen dialog;
    QStringList lines;
    QStringList captions;
    QList<QWidget*> tabs;
    whileShown(&dialog, [&] {
        QListWidget* list = dialog.oList();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(list));
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Up, modifier);
        QTest::keyClick(list, Qt::Key_Up, modifier);
        QTest::keyClick(list, Qt::Key_Up, modifier);   // at the top: nothing
        captions << dialog.windowTitle();
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down, modifier);
        captions << dialog.windowTitle();
        tabs << QApplication::focusWidget();
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            tabs << QApplication::focusWidget();
        }
        // Space on "^ Вверх": the selected last line, Имя, goes up a line.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        tabs << QApplication::focusWidget();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        lines = linesOf(list);
        QTest::keyClick(QApplication::focusWidget(), enter ? Qt::Key_Return : Qt::Key_Escape);
    });
    const QList<int> order = dialog.GetOrder(Headers);
    QCOMPARE(captions, (QStringList{"1", "3"}));
    QCOMPARE(tabs, (QList<QWidget*>{dialog.oList(), dialog.LiftLow(0), dialog.LiftLow(1), dialog.Ok(),
                                    dialog.LiftLow(0)}));
    QCOMPARE(lines, (QStringList{"Фото", "Имя", "Дата"}));
    QCOMPARE(order, (QList<int>{2, 0, 1}));
    QCOMPARE(dialog.Accepted(), enter);
    QVERIFY(dialog.isHidden());
}

// Fields mode: a click chooses one line, Shift+click every line up to it from the last one
// clicked; Shift with the arrows as well; Ctrl+A all, and the dialog says so.
void TestOrderen::fieldsRangeWithShift()
{
    const QStringList five{"a", "b", "c", "d", "e"};
    orderen dialog;
    QList<int> afterClicks;
    QList<int> afterKeys;
    QList<int> afterAll;
    QString hint;
    int height = 0;
    whileShown(&dialog, [&] {
        QListWidget* list = dialog.mList();
        auto click = [list](int line, Qt::KeyboardModifiers mods) {
            const QRect r = list->visualItemRect(list->item(line));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, mods, r.center());
        };
        auto chosen = [list] {
            QList<int> out;
            for (int i = 0; i < list->count(); ++i)
                if (list->item(i)->isSelected())
                    out << i;
            return out;
        };
        click(1, {});
        click(3, Qt::ShiftModifier);
        afterClicks = chosen();
        list->clearSelection();
        click(4, {});
        QTest::keyClick(list, Qt::Key_Up, Qt::ShiftModifier);
        QTest::keyClick(list, Qt::Key_Up, Qt::ShiftModifier);
        afterKeys = chosen();
        QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
        afterAll = chosen();
        // The keys are named in the list's tip; the dialog keeps its designed height.
        hint = list->toolTip();
        height = dialog.height();
        QTest::mouseClick(dialog.Ok(), Qt::LeftButton);
    });
    const std::optional<QList<int>> chosen = dialog.GetFields(five);
    QCOMPARE(afterClicks, (QList<int>{1, 2, 3}));
    QCOMPARE(afterKeys, (QList<int>{2, 3, 4}));
    QCOMPARE(afterAll, (QList<int>{0, 1, 2, 3, 4}));
    QVERIFY(hint.contains(QStringLiteral("Ctrl+A")));
    QVERIFY(hint.contains(QStringLiteral("Shift")));
    QCOMPARE(height, twips::toPixels(5670, &dialog));
    QCOMPARE(chosen, std::optional<QList<int>>(QList<int>{0, 1, 2, 3, 4}));
    // No line of its own under OK, in either mode.
    QVERIFY(dialog.findChildren<QLabel*>().isEmpty());
}

void TestOrderen::noBoxes()
{
    orderen dialog;
    int current = 0;
    whileShown(&dialog, [&] {
        QTest::mouseClick(dialog.LiftLow(0), Qt::LeftButton);
        QTest::mouseClick(dialog.LiftLow(1), Qt::LeftButton);
        current = dialog.oList()->currentRow();
        QTest::mouseClick(dialog.Ok(), Qt::LeftButton);
    });
    QCOMPARE(dialog.GetOrder({}), QList<int>{});
    QCOMPARE(current, -1);
    QVERIFY(dialog.Accepted());
}

void TestOrderen::fields_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("OK") << true;
    QTest::newRow("close box") << false;
}

void TestOrderen::fields()
{
    QFETCH(bool, ok);
    orderen dialog;
    bool greyed = false;
    bool shown = false;
    int selectedAtStart = -1;
    QString caption;
    whileShown(&dialog, [&] {
        greyed = !dialog.LiftLow(0)->isEnabled() && !dialog.LiftLow(1)->isEnabled();
        shown = dialog.mList()->isVisible() && !dialog.oList()->isVisible();
        selectedAtStart = int(dialog.mList()->selectedItems().size());
        caption = dialog.windowTitle();
        // Several lines are chosen by plain clicks.
        for (int line : {0, 2}) {
            const QRect r = dialog.mList()->visualItemRect(dialog.mList()->item(line));
            QTest::mouseClick(dialog.mList()->viewport(), Qt::LeftButton, {}, r.center());
        }
        if (ok)
            QTest::mouseClick(dialog.Ok(), Qt::LeftButton);
        else
            dialog.close();
    });
    const std::optional<QList<int>> chosen = dialog.GetFields(Headers);
    QVERIFY(greyed);
    QVERIFY(shown);
    QCOMPARE(selectedAtStart, 0);
    QCOMPARE(caption, orderen::fieldsCaption());
    QCOMPARE(caption, QStringLiteral("Выберите поля"));
    QCOMPARE(dialog.Accepted(), ok);
    QCOMPARE(chosen.has_value(), ok);
    if (ok)
        QCOMPARE(*chosen, (QList<int>{0, 2}));
}

// One dialog serves both modes in turn; a fields run after OK starts with Accepted false.
void TestOrderen::keptBetweenUses()
{
    orderen dialog;
    whileShown(&dialog, [&] { QTest::mouseClick(dialog.Ok(), Qt::LeftButton); });
    dialog.GetOrder(Headers);
    QVERIFY(dialog.Accepted());
    whileShown(&dialog, [&] { dialog.close(); });
    QVERIFY(!dialog.GetFields(Headers));
    QVERIFY(!dialog.Accepted());
    QStringList lines;
    bool upEnabled = false;
    const int fieldsWidth = dialog.width();
    int orderWidth = 0;
    whileShown(&dialog, [&] {
        lines = linesOf(dialog.oList());
        upEnabled = dialog.LiftLow(0)->isEnabled();
        orderWidth = dialog.width();
        dialog.close();
    });
    dialog.GetOrder({"a", "b"});
    QCOMPARE(lines, (QStringList{"a", "b"}));
    QVERIFY(upEnabled);
    // Fields mode widens the dialog for its caption; order mode keeps the design's width.
    QCOMPARE(orderWidth, twips::toPixels(2805, &dialog));
    QVERIFY(fieldsWidth > orderWidth);
    QCOMPARE(dialog.Ok()->width(), dialog.oList()->width());
}

void TestOrderen::orderCommandAppliesOrderAndTabs()
{
    layouttest::Window w;
    for (const char* head : {"Имя", "Дата", "Фото"}) {
        w.view.HeadNam()->setText(QString::fromUtf8(head));
        w.click(QStringLiteral("AddFrase"));
    }
    w.view.state().Changed = false;
    // The same order again is no change.
    w.view.mBoxOrder_Click();
    QCOMPARE(w.ask->orderRequests.last(), Headers);
    QVERIFY(!w.view.state().Changed);

    w.ask->orders.enqueue({2, 0, 1});
    w.view.mBoxOrder_Click();
    const karv::KarvState& s = w.view.state();
    QCOMPARE(layout::outputOrder(s), (QList<int>{3, 1, 2}));
    QVERIFY(s.Changed);
    // Tab visits the photo box first, then Имя and Дата.
    QCOMPARE(nextTab(w.list()), w.fras(2));
    QCOMPARE(nextTab(w.fras(2)), w.fras(0));
    QCOMPARE(nextTab(w.fras(0)), w.fras(1));
    w.view.mBoxOrder_Click();
    QCOMPARE(w.ask->orderRequests.last(), (QStringList{"Фото", "Имя", "Дата"}));
}

void TestOrderen::orderCommandThroughTheRealDialog()
{
    View view;
    view.show();
    for (const char* head : {"Имя", "Дата", "Фото"}) {
        view.HeadNam()->setText(QString::fromUtf8(head));
        QTest::mouseClick(view.button("AddFrase"), Qt::LeftButton);
    }
    QTimer::singleShot(0, &view, [&view] {
        orderen* dialog = nullptr;
        QTRY_VERIFY((dialog = view.findChild<orderen*>()) && dialog->isVisible());
        dialog->oList()->setCurrentRow(2);
        QTest::mouseClick(dialog->LiftLow(0), Qt::LeftButton);
        dialog->close();
    });
    view.mBoxOrder_Click();
    QCOMPARE(layout::outputOrder(view.state()), (QList<int>{1, 3, 2}));
    QCOMPARE(view.findChildren<orderen*>().size(), 1);
}

QTEST_MAIN(TestOrderen)
#include "tst_orderen_widget.moc"
