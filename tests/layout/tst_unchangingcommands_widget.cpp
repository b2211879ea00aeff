// The box and list commands that alter nothing and still mark the karv changed: the checked
// header position again, "Обновить" with the same header, "Заглавный" on the title box from
// the form row and from an entry, "Число" on a number box, "Удалить выделенное" with nothing
// to delete. None is a step of the history, and none leaves a state of it that counts as
// saved; "Копировать" and the current kind change nothing and mark nothing.

#include <QLineEdit>
#include <QListWidget>
#include <QUndoStack>
#include <QtTest>
#include <functional>

#include "databox/databox.h"
#include "window/view.h"
#include "support/layoutfixture.h"

namespace {

struct Window : layouttest::Window {
    // A phrase box titling the entries, a number box and an empty list box; one entry.
    Window()
    {
        view.HeadNam()->setText(QStringLiteral("Имя"));
        add({"AddFrase", "AddNum", "AddList"});
        view.AddKarv_Click();
        view.selectPosition(0);
        view.clearHistory();
    }
};

using Act = std::function<void(Window&)>;

} // namespace

Q_DECLARE_METATYPE(Act)

class TestUnchangingCommands : public QObject {
    Q_OBJECT
private slots:
    void markChangedWithoutAStep_data();
    void markChangedWithoutAStep();
};

void TestUnchangingCommands::markChangedWithoutAStep_data()
{
    QTest::addColumn<Act>("act");
    QTest::addColumn<bool>("changed");
    auto row = [](const char* name, bool changed, Act act) {
        QTest::newRow(name) << act << changed;
    };
    row("header position already checked", true,
        [](Window& w) { w.rightClick(0, QStringLiteral("mPos(1)")); });
    row("Обновить with the same header", true, [](Window& w) {
        w.view.HeadNam()->setText(QStringLiteral("Имя"));
        w.rightClick(0, QStringLiteral("mRenew"));
    });
    row("Заглавный on the title box", true,
        [](Window& w) { w.rightClick(0, QStringLiteral("mFront")); });
    row("Заглавный on the title box from an entry", true, [](Window& w) {
        w.view.selectPosition(1);
        w.view.clearHistory();
        w.rightClick(0, QStringLiteral("mFront2"));
    });
    row("Число on a number box", true,
        [](Window& w) { w.rightClick(1, QStringLiteral("mTyp(5)")); });
    row("Удалить выделенное with nothing selected", true, [](Window& w) {
        w.box(2)->findChild<QListWidget*>()->clearSelection();
        w.rightClick(2, QStringLiteral("mDelItems"));
    });
    row("Копировать", false, [](Window& w) { w.rightClick(2, QStringLiteral("mCopyList")); });
    row("Фраза on a phrase box", false,
        [](Window& w) { w.rightClick(0, QStringLiteral("mTyp(1)")); });
}

void TestUnchangingCommands::markChangedWithoutAStep()
{
    QFETCH(Act, act);
    QFETCH(bool, changed);
    Window w;
    QVERIFY(!w.view.state().Changed);
    const karv::KarvState before = w.view.state();
    act(w);
    QCOMPARE(w.view.state().Changed, changed);
    QCOMPARE(w.view.history()->count(), 0);
    QVERIFY(w.view.state().Values == before.Values);
    QVERIFY(w.view.state().Format == before.Format);
    QCOMPARE(w.view.state().TitleBox, before.TitleBox);
    // Undo and redo have nothing to take back; the mark stays.
    w.view.mUndo_Click();
    w.view.mRedo_Click();
    QCOMPARE(w.view.state().Changed, changed);
}

QTEST_MAIN(TestUnchangingCommands)
#include "tst_unchangingcommands_widget.moc"
