// The list item commands on the real window, in the form row and during data entry: insert,
// add N, delete selected, copy and paste through the program's own buffer.

#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QtTest>

#include "databox/databox.h"
#include "karv/listvalue.h"
#include "window/view.h"
#include "support/layoutfixture.h"

using boxtest::packed;

namespace {

struct Window : layouttest::Window {
    Window() { add({"AddFrase", "AddList", "AddList"}); }
    QListWidget* lis(int slot) { return box(slot)->findChild<QListWidget*>(); }
    QStringList itemsOf(int slot) { return boxtest::itemsOf(lis(slot)); }
    // The list menu's item `choice` on the box in `slot`, from the box menu or alone.
    void choose(int slot, const QString& choice) { rightClick(slot, choice); }
};

} // namespace

class TestListCommands : public QObject {
    Q_OBJECT
private slots:
    void insert_data();
    void insert();
    void addN_data();
    void addN();
    void addNKeepsTheCurrentItem_data();
    void addNKeepsTheCurrentItem();
    void addNRefusesMoreThanAListHolds();
    void addNIsOneQuickChange_data();
    void addNIsOneQuickChange();
    void deleteSelected();
    void copyAndPaste();
    void pasteBeforeAnyCopy();
    void duringDataEntry();
};

void TestListCommands::insert_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("no current item") << -1 << QStringList{"a", "b", "c", "new"};
    QTest::newRow("third current") << 2 << QStringList{"a", "b", "new", "c"};
    QTest::newRow("first current") << 0 << QStringList{"new", "a", "b", "c"};
}

void TestListCommands::insert()
{
    QFETCH(int, current);
    QFETCH(QStringList, items);
    Window w;
    w.box(1)->setData(packed({"a", "b", "c"}));
    w.lis(1)->setCurrentRow(current);
    w.view.HeadNam()->setText(QStringLiteral("new"));
    w.view.document().markSaved();
    w.choose(1, QStringLiteral("mInsert"));
    QCOMPARE(w.itemsOf(1), items);
    QCOMPARE(w.view.state().Format(2).FormValue, packed(items));
    QVERIFY(w.view.state().Changed);
}

void TestListCommands::addN_data()
{
    QTest::addColumn<std::optional<QString>>("answer");
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<bool>("changed");
    QTest::newRow("five") << std::optional<QString>("5")
                          << QStringList{"001", "002", "003", "004", "005"} << true;
    QTest::newRow("two and a half") << std::optional<QString>("2.5") << QStringList{"001", "002"}
                                    << true;
    QTest::newRow("letters") << std::optional<QString>("abc") << QStringList{} << true;
    QTest::newRow("nothing") << std::optional<QString>("") << QStringList{} << true;
    QTest::newRow("minus three") << std::optional<QString>("-3") << QStringList{} << true;
    QTest::newRow("closed prompt") << std::optional<QString>() << QStringList{} << false;
}

void TestListCommands::addN()
{
    QFETCH(std::optional<QString>, answer);
    QFETCH(QStringList, added);
    QFETCH(bool, changed);
    Window w;
    w.box(1)->setData(packed({"x"}));
    w.view.document().markSaved();
    w.ask->strings.enqueue(answer);
    w.choose(1, QStringLiteral("mAddN"));
    QCOMPARE(w.ask->requests.size(), 1);
    QCOMPARE(w.ask->requests[0].caption, QString());
    QCOMPARE(w.ask->requests[0].label, QStringLiteral("Сколько элементов добавить:"));
    QCOMPARE(w.itemsOf(1), QStringList{"x"} + added);
    QCOMPARE(w.view.state().Changed, changed);
    QVERIFY(w.ask->messages.isEmpty());
}

// The items are appended: the item current before stays current and the edit line shows it,
// so a following "Вставить элемент" goes in before that item.
void TestListCommands::addNKeepsTheCurrentItem_data()
{
    QTest::addColumn<bool>("entry");
    QTest::newRow("form row") << false;
    QTest::newRow("entry") << true;
}

void TestListCommands::addNKeepsTheCurrentItem()
{
    QFETCH(bool, entry);
    Window w;
    w.box(1)->setData(packed({"a", "b", "c", "d"}));
    if (entry) {
        w.view.AddKarv_Click();
        w.view.selectPosition(1);
    }
    w.lis(1)->setCurrentRow(2);
    QCOMPARE(w.fras(1)->text(), QStringLiteral("c"));
    w.ask->strings.enqueue(QStringLiteral("2"));
    w.choose(1, QStringLiteral("mAddN"));
    QCOMPARE(w.itemsOf(1), (QStringList{"a", "b", "c", "d", "001", "002"}));
    QCOMPARE(w.box(1)->ListIndex(), std::optional<int>(2));
    QCOMPARE(w.fras(1)->text(), QStringLiteral("c"));
    w.view.HeadNam()->setText(QStringLiteral("new"));
    w.choose(1, QStringLiteral("mInsert"));
    QCOMPARE(w.itemsOf(1), (QStringList{"a", "b", "new", "c", "d", "001", "002"}));
    const karv::KarvState& s = w.view.state();
    QCOMPARE(entry ? s.Values(s.EntryOrder(1), 2) : s.Format(2).FormValue,
             packed({"a", "b", "new", "c", "d", "001", "002"}));
}

// A box holds at most 32767 items; a count that would pass it is refused whole.
void TestListCommands::addNRefusesMoreThanAListHolds()
{
    Window w;
    w.box(1)->setData(packed({"x", "y"}));
    w.view.document().markSaved();
    for (const QString& answer : {QStringLiteral("32766"), QStringLiteral("40000")}) {
        w.ask->strings.enqueue(answer);
        w.choose(1, QStringLiteral("mAddN"));
    }
    QCOMPARE(w.ask->messages.size(), 2);
    QCOMPARE(w.ask->messages[0].buttons, Prompter::Buttons::Ok);
    QVERIFY(w.ask->messages[0].text.contains(QStringLiteral("32767")));
    QCOMPARE(w.itemsOf(1), (QStringList{"x", "y"}));
    QVERIFY(!w.view.state().Changed);
    // Up to the limit is fine, and 1000 onwards have no leading zeros.
    w.ask->strings.enqueue(QStringLiteral("1001"));
    w.choose(1, QStringLiteral("mAddN"));
    QCOMPARE(w.box(1)->ListCount(), 1003);
    QCOMPARE(w.box(1)->Listing(1002), QStringLiteral("1000"));
    QCOMPARE(w.box(1)->Listing(3), QStringLiteral("001"));
}

void TestListCommands::addNIsOneQuickChange_data()
{
    QTest::addColumn<bool>("entry");
    QTest::newRow("form row") << false;
    QTest::newRow("an entry") << true;
}

// 32,000 items go in as one change, in far less time than adding them one by one took
// (46 s), and the user is told how many came; the value stored is what the box shows.
void TestListCommands::addNIsOneQuickChange()
{
    QFETCH(bool, entry);
    Window w;
    w.box(1)->setData(packed({"x"}));
    if (entry)
        w.click("AddKarv");
    const karv::KarvState& s = w.view.state();
    w.view.document().markSaved();
    w.ask->strings.enqueue(QStringLiteral("32000"));
    int changes = 0;
    QObject::connect(w.box(1), &DataBox::Change, [&changes] { ++changes; });
    QElapsedTimer clock;
    clock.start();
    w.choose(1, QStringLiteral("mAddN"));
    QCoreApplication::processEvents();
    const qint64 ms = clock.elapsed();
    qInfo("32,000 items added in %lld ms", static_cast<long long>(ms));
    QVERIFY2(ms < 1000, qPrintable(QString::number(ms)));
    QCOMPARE(changes, 1);
    QCOMPARE(w.box(1)->ListCount(), 32001);
    QCOMPARE(w.lis(1)->count(), 32001);
    QCOMPARE(w.box(1)->Listing(2), QStringLiteral("001"));
    QCOMPARE(w.box(1)->Listing(32001), QStringLiteral("32000"));
    // The stored value as the karv holds it now: a cell written later is another text.
    const auto storedNow = [&] { return entry ? s.Values(s.EntryOrder(1), 2) : s.Format(2).FormValue; };
    const QString stored = storedNow();
    QCOMPARE(stored, w.box(1)->Data());
    QCOMPARE(karv::listItemCount(stored), 32001);
    QVERIFY(s.Changed);
    QCOMPARE(w.view.lastTold(), QStringLiteral("Добавлено 32000 элементов."));
    w.ask->strings.enqueue(QStringLiteral("1"));
    w.choose(2, QStringLiteral("mAddN"));
    QCOMPARE(w.view.lastTold(), QStringLiteral("Добавлен 1 элемент."));
    // Deleting most of them stays quick too.
    w.lis(1)->selectAll();
    w.lis(1)->item(0)->setSelected(false);
    clock.restart();
    w.choose(1, QStringLiteral("mDelItems"));
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(w.itemsOf(1), QStringList{"x"});
    QCOMPARE(storedNow(), packed({"x"}));
}

void TestListCommands::deleteSelected()
{
    Window w;
    w.box(1)->setData(packed({"a", "b", "c", "d", "e"}));
    w.lis(1)->clearSelection();
    w.lis(1)->item(1)->setSelected(true);
    w.lis(1)->item(3)->setSelected(true);
    w.view.document().markSaved();
    w.choose(1, QStringLiteral("mDelItems"));
    QCOMPARE(w.itemsOf(1), (QStringList{"a", "c", "e"}));
    QCOMPARE(w.view.state().Format(2).FormValue, packed({"a", "c", "e"}));
    QVERIFY(w.view.state().Changed);
    QVERIFY(w.ask->messages.isEmpty());
}

void TestListCommands::copyAndPaste()
{
    Window w;
    w.box(1)->setData(packed({"a", "b"}));
    w.box(2)->setData(packed({"z"}));
    w.view.document().markSaved();
    w.choose(1, QStringLiteral("mCopyList"));
    QCOMPARE(w.view.state().ListBuffer, packed({"a", "b"}));
    QVERIFY(!w.view.state().Changed);
    w.choose(2, QStringLiteral("mPasteList"));
    QCOMPARE(w.itemsOf(2), (QStringList{"a", "b"}));
    QCOMPARE(w.view.state().Format(3).FormValue, packed({"a", "b"}));
    QVERIFY(w.view.state().Changed);
    w.choose(2, QStringLiteral("mPasteList"));
    QCOMPARE(w.itemsOf(2), (QStringList{"a", "b"}));
    // The buffer outlives the karv.
    w.view.Reset();
    QCOMPARE(w.view.state().ListBuffer, packed({"a", "b"}));
}

void TestListCommands::pasteBeforeAnyCopy()
{
    Window w;
    w.box(1)->setData(packed({"a"}));
    w.view.document().markSaved();
    w.choose(1, QStringLiteral("mPasteList"));
    QCOMPARE(w.itemsOf(1), QStringList{"a"});
    QVERIFY(!w.view.state().Changed);
}

// During data entry the list menu pops up alone and edits the shown entry's value.
void TestListCommands::duringDataEntry()
{
    Window w;
    w.box(1)->setData(packed({"form"}));
    w.click("AddKarv");
    w.click("AddKarv");
    w.view.HeadNam()->setText(QStringLiteral("added"));
    w.lis(1)->setCurrentRow(-1);
    w.choose(1, QStringLiteral("mInsert"));
    QCOMPARE(w.lastPopup(), w.view.menu("mList"));
    const karv::KarvState& s = w.view.state();
    QCOMPARE(s.Values(s.EntryOrder(2), 2), packed({"form", "added"}));
    QCOMPARE(s.Values(s.EntryOrder(1), 2), packed({"form"}));
    QCOMPARE(s.Format(2).FormValue, packed({"form"}));
    w.choose(1, QStringLiteral("mCopyList"));
    w.list()->setCurrentRow(1);
    w.choose(2, QStringLiteral("mPasteList"));
    QCOMPARE(s.Values(s.EntryOrder(1), 3), packed({"form", "added"}));
}

QTEST_MAIN(TestListCommands)
#include "tst_listcommands_widget.moc"
