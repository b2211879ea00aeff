// Ctrl+Enter in a list box's edit line: the item typed stays, a new empty one after it takes
// the edit line for the next; as one step that undo takes back; the same from the list popup;
// Return still adds an entry.

#include <QFile>
#include <QListWidget>
#include <QUndoStack>
#include <QtTest>

#include "support/caption.h"
#include "support/layoutfixture.h"

namespace {

using boxtest::packed;

struct Window : layouttest::Window {
    Window()
    {
        view.HeadNam()->setText(QStringLiteral("Название"));
        click(QStringLiteral("AddFrase"));
        view.HeadNam()->setText(QStringLiteral("Жанры"));
        click(QStringLiteral("AddList"));
        click(QStringLiteral("AddKarv"));
        fras(1)->setFocus();
    }
    QListWidget* lis() { return box(1)->findChild<QListWidget*>(); }
    QString value()
    {
        const karv::KarvState& s = view.state();
        return s.Values(s.EntryOrder(view.currentPosition()), 2);
    }
    void ctrlEnter() { QTest::keyClick(fras(1), Qt::Key_Return, Qt::ControlModifier); }
    void type(const QString& text)
    {
        fras(1)->selectAll();
        viewtest::typeText(fras(1), text);
    }
};

} // namespace

class TestListKey : public QObject {
    Q_OBJECT

private slots:
    void itemsOneAfterAnother();
    void afterTheCurrentItem();
    void anEmptyItemTakesNoOther();
    void withoutACurrentItem();
    void undoneAsAStep();
    void returnStillAddsAnEntry();
    void fromTheListPopup();
    void notInAFixedKarv();
};

void TestListKey::itemsOneAfterAnother()
{
    Window w;
    w.type(QStringLiteral("роман"));
    w.ctrlEnter();
    QCOMPARE(w.fras(1)->text(), QString());
    QCOMPARE(w.view.focusWidget(), static_cast<QWidget*>(w.fras(1)));
    viewtest::typeText(w.fras(1), QStringLiteral("эпопея"));
    w.ctrlEnter();
    viewtest::typeText(w.fras(1), QStringLiteral("драма"));
    QCOMPARE(w.value(), packed({"роман", "эпопея", "драма"}));
    QCOMPARE(w.box(1)->ListIndex(), 2);
    QCOMPARE(boxtest::itemsOf(w.lis()), (QStringList{"роман", "эпопея", "драма"}));
    QVERIFY(w.view.state().Changed);
}

void TestListKey::afterTheCurrentItem()
{
    Window w;
    w.box(1)->setData(packed({"а", "б", "в"}));
    w.lis()->setCurrentRow(0);
    w.ctrlEnter();
    viewtest::typeText(w.fras(1), QStringLiteral("х"));
    QCOMPARE(w.value(), packed({"а", "х", "б", "в"}));
    QCOMPARE(w.box(1)->ListIndex(), 1);
}

void TestListKey::anEmptyItemTakesNoOther()
{
    Window w;
    w.type(QStringLiteral("роман"));
    w.ctrlEnter();
    w.ctrlEnter();
    QCOMPARE(w.value(), packed({"роман", ""}));
}

// After the selected items are deleted no item is current; the text typed then becomes an
// item at the end.
void TestListKey::withoutACurrentItem()
{
    Window w;
    w.box(1)->setData(packed({"а"}));
    w.lis()->setCurrentRow(-1);
    QCOMPARE(w.box(1)->ListIndex(), -1);
    viewtest::typeText(w.fras(1), QStringLiteral("б"));
    w.ctrlEnter();
    QCOMPARE(w.value(), packed({"а", "б", ""}));
    QCOMPARE(w.box(1)->ListIndex(), 2);
    QCOMPARE(w.fras(1)->text(), QString());
}

void TestListKey::undoneAsAStep()
{
    Window w;
    w.type(QStringLiteral("роман"));
    const QString typed = w.value();
    w.ctrlEnter();
    QCOMPARE(w.view.history()->undoText(), QStringLiteral("новый элемент"));
    w.view.mUndo_Click();
    QCOMPARE(w.value(), typed);
    QCOMPARE(w.box(1)->Data(), typed);
    w.view.mRedo_Click();
    QCOMPARE(w.value(), packed({"роман", ""}));
}

void TestListKey::returnStillAddsAnEntry()
{
    Window w;
    w.type(QStringLiteral("роман"));
    QCOMPARE(w.view.state().EntryCount, 1);
    QTest::keyClick(w.fras(1), Qt::Key_Return);
    QCOMPARE(w.view.state().EntryCount, 2);
    const karv::KarvState& s = w.view.state();
    QCOMPARE(s.Values(s.EntryOrder(1), 2), packed({"роман"}));
}

void TestListKey::fromTheListPopup()
{
    Window w;
    w.type(QStringLiteral("роман"));
    w.rightClick(1, QStringLiteral("mAddItem"));
    QCOMPARE(w.lastPopup(), w.view.menu("mList"));
    QCOMPARE(w.value(), packed({"роман", ""}));
    const QString caption = w.view.menuItem("mAddItem")->text();
    QVERIFY2(caption.endsWith(QStringLiteral("\tCtrl+Enter")), qPrintable(caption));
    QCOMPARE(viewtest::shown(caption.section(QLatin1Char('\t'), 0, 0)),
             QStringLiteral("Новый элемент после текущего"));
    // The guide names the key.
    QFile guide(QStringLiteral(":/guide/guide.html"));
    QVERIFY(guide.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(guide.readAll()).contains(QStringLiteral("Ctrl+Enter")));
}

void TestListKey::notInAFixedKarv()
{
    Window w;
    w.box(1)->setData(packed({"а"}));
    w.click(QStringLiteral("Locker"));
    QVERIFY(!w.view.state().Editable);
    w.lis()->setCurrentRow(0);
    w.ctrlEnter();
    QCOMPARE(w.value(), packed({"а"}));
}

QTEST_MAIN(TestListKey)
#include "tst_listkey_widget.moc"
