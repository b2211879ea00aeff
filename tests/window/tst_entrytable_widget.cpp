// "Таблица записей" on the real window: a column per box, a row per entry, cells of every
// kind; ordering the table by a column leaves the karv's order alone; the filter narrows
// it; a row chosen shows the entry in the window and the window's entry is the table's;
// every step and its undo show at once; widths stay; the table is a table to a screen
// reader.

#include <QAccessible>
#include <QHeaderView>
#include <QTableView>
#include <QUndoStack>
#include <QtTest>

#include "support/libraryfixture.h"
#include "window/entrytable.h"

namespace {

using librarytest::Library;

} // namespace

class TestEntryTableWidget : public QObject {
    Q_OBJECT

private slots:
    void columnsRowsAndCells();
    void openedByItsKey();
    void orderOfTheTableOnly();
    void orderByKeyboard();
    void filterNarrowsTheTable();
    void rowChosenIsTheEntryShown();
    void followsEveryStepAndItsUndo();
    void widthsStayForTheSession();
    void aTableToAScreenReader();
};

void TestEntryTableWidget::columnsRowsAndCells()
{
    Library w;
    EntryTable* t = w.open();
    QVERIFY(t && t->isVisible());
    QVERIFY(t->isWindow());
    // A picture box is headed as its button heads it.
    QCOMPARE(w.headers(t), (QStringList{"Название", "Автор", "Год", "Жанры", "Заметки",
                                        w.box(5)->Header()}));
    QCOMPARE(Library::column(t, 0),
             (QStringList{"Война и мир", "Вишнёвый сад", "Анна Каренина", "Бесы"}));
    QCOMPARE(Library::column(t, 3), (QStringList{"роман; эпопея", "пьеса", "роман", ""}));
    QCOMPARE(Library::column(t, 4).first(), QStringLiteral("Четыре тома"));
    QCOMPARE(Library::column(t, 5).first(), QStringLiteral("war.jpg"));
    QCOMPARE(Library::column(t, 2), (QStringList{"1869", "1904", "", "872"}));
    QCOMPARE(t->table()->model()->headerData(3, Qt::Vertical).toString(), QStringLiteral("004"));
    // Nothing of this is a change of the karv.
    QVERIFY(!w.view.state().Changed);
    // A new title box comes first; the table stays ordered by the same box, marked where its
    // column now stands.
    t->table()->sortByColumn(1, Qt::DescendingOrder);
    w.view.selectPosition(0);
    w.rightClick(1, QStringLiteral("mFront"));
    QCOMPARE(w.headers(t).first(), QStringLiteral("Автор"));
    QCOMPARE(t->table()->horizontalHeader()->sortIndicatorSection(), 0);
    QCOMPARE(t->table()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    QCOMPARE(Library::column(t, 0), (QStringList{"Чехов", "Толстой", "Толстой", "Достоевский"}));
}

void TestEntryTableWidget::openedByItsKey()
{
    Library w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.view));
    w.view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.view));
    QAction* item = w.view.menuItem("mTable");
    QVERIFY(item);
    QCOMPARE(item->shortcut(), QKeySequence(Qt::Key_F6));
    QVERIFY(w.view.menu("mEntries")->actions().contains(item));
    QTest::keyClick(w.list(), Qt::Key_F6);
    QVERIFY(w.view.entryTable() && w.view.entryTable()->isVisible());
    // The same window again, not a second one.
    EntryTable* first = w.view.entryTable();
    w.view.mTable_Click();
    QCOMPARE(w.view.entryTable(), first);
    QCOMPARE(w.view.findChildren<EntryTable*>().size(), 1);
}

void TestEntryTableWidget::orderOfTheTableOnly()
{
    Library w;
    EntryTable* t = w.open();
    const QStringList karvOrder = w.titles();
    const int steps = w.view.history()->count();
    // A click on "Год": numbers as numbers, the empty year last.
    QHeaderView* head = t->table()->horizontalHeader();
    const QPoint year(head->sectionViewportPosition(2) + 5, head->height() / 2);
    QTest::mouseClick(head->viewport(), Qt::LeftButton, Qt::NoModifier, year);
    QCOMPARE(Library::column(t, 2), (QStringList{"872", "1869", "1904", ""}));
    QTest::mouseClick(head->viewport(), Qt::LeftButton, Qt::NoModifier, year);
    QCOMPARE(Library::column(t, 2), (QStringList{"1904", "1869", "872", ""}));
    // The karv keeps its order and is not changed; no step was made.
    QCOMPARE(w.titles(), karvOrder);
    QVERIFY(!w.view.state().Changed);
    QCOMPARE(w.view.history()->count(), steps);
    QCOMPARE(w.items().at(1), QStringLiteral("001 Война и мир"));
    // The third click gives back the karv's order.
    QTest::mouseClick(head->viewport(), Qt::LeftButton, Qt::NoModifier, year);
    QCOMPARE(Library::column(t, 0), karvOrder);
    // By the title, Russian collation.
    t->table()->sortByColumn(0, Qt::AscendingOrder);
    QCOMPARE(Library::column(t, 0),
             (QStringList{"Анна Каренина", "Бесы", "Вишнёвый сад", "Война и мир"}));
}

void TestEntryTableWidget::orderByKeyboard()
{
    Library w;
    EntryTable* t = w.open();
    QTableView* table = t->table();
    table->setCurrentIndex(table->model()->index(0, 1));
    t->findChild<QAction*>(QStringLiteral("mTableDown"))->trigger();
    QCOMPARE(Library::column(t, 1), (QStringList{"Чехов", "Толстой", "Толстой", "Достоевский"}));
    QCOMPARE(table->horizontalHeader()->sortIndicatorSection(), 1);
    t->findChild<QAction*>(QStringLiteral("mTableKarvOrder"))->trigger();
    QCOMPARE(Library::column(t, 0), w.titles());
    QCOMPARE(t->findChild<QAction*>(QStringLiteral("mTableUp"))->shortcut(),
             QKeySequence(Qt::CTRL | Qt::Key_Up));
}

void TestEntryTableWidget::filterNarrowsTheTable()
{
    Library w;
    EntryTable* t = w.open();
    t->table()->sortByColumn(0, Qt::AscendingOrder);
    w.view.Filter()->setText(QStringLiteral("толст"));
    QCOMPARE(Library::column(t, 0), (QStringList{"Анна Каренина", "Война и мир"}));
    // The filter's own rule: ё and е alike, any box.
    w.view.Filter()->setText(QStringLiteral("вишнев"));
    QCOMPARE(Library::column(t, 0), (QStringList{"Вишнёвый сад"}));
    w.view.Filter()->clear();
    QCOMPARE(t->table()->model()->rowCount(), 4);
    QCOMPARE(w.headers(t).size(), 6);
}

void TestEntryTableWidget::rowChosenIsTheEntryShown()
{
    Library w;
    EntryTable* t = w.open();
    QTableView* table = t->table();
    table->sortByColumn(0, Qt::AscendingOrder);   // Анна Каренина is entry 3, row 0
    table->setCurrentIndex(table->model()->index(0, 2));
    QCOMPARE(w.view.currentPosition(), 3);
    QCOMPARE(w.box(0)->Data(), QStringLiteral("Анна Каренина"));
    // Down the table by the keyboard: Бесы, entry 4.
    QTest::keyClick(table, Qt::Key_Down);
    QCOMPARE(w.view.currentPosition(), 4);
    QCOMPARE(table->currentIndex().column(), 2);
    // The window's entry becomes the table's row.
    w.view.selectPosition(1);
    QCOMPARE(table->currentIndex().row(), 3);
    QVERIFY(table->selectionModel()->isRowSelected(3));
    // The form row is no row of the table.
    w.view.selectPosition(0);
    QVERIFY(!table->selectionModel()->hasSelection());
    // Enter brings the main window forward on the entry.
    table->setCurrentIndex(table->model()->index(1, 0));
    QTest::keyClick(table, Qt::Key_Return);
    QCOMPARE(w.view.currentPosition(), 4);
}

void TestEntryTableWidget::followsEveryStepAndItsUndo()
{
    Library w;
    EntryTable* t = w.open();
    // Typing into the title box of entry 2.
    w.view.selectPosition(2);
    w.fras(0)->setFocus();
    w.fras(0)->end(false);
    viewtest::typeText(w.fras(0), QStringLiteral("!"));
    QCOMPARE(Library::column(t, 0).at(1), QStringLiteral("Вишнёвый сад!"));
    w.view.mUndo_Click();
    QCOMPARE(Library::column(t, 0).at(1), QStringLiteral("Вишнёвый сад"));
    // Adding, moving, removing, each undone.
    w.click(QStringLiteral("AddKarv"));
    QCOMPARE(t->table()->model()->rowCount(), 5);
    QCOMPARE(t->table()->currentIndex().row(), 2);
    w.view.mUndo_Click();
    QCOMPARE(Library::column(t, 0), w.titles());
    w.view.selectPosition(2);
    w.click(QStringLiteral("Lift"));
    QCOMPARE(Library::column(t, 0).first(), QStringLiteral("Вишнёвый сад"));
    QCOMPARE(t->table()->currentIndex().row(), 0);
    w.view.mUndo_Click();
    QCOMPARE(Library::column(t, 0).first(), QStringLiteral("Война и мир"));
    w.view.selectPosition(1);
    w.view.DelKarv_Click();
    QCOMPARE(Library::column(t, 0), w.titles());
    QCOMPARE(t->table()->model()->rowCount(), 3);
    w.view.mUndo_Click();
    QCOMPARE(Library::column(t, 0), w.titles());
    QCOMPARE(t->table()->model()->rowCount(), 4);
    // A box added is a column more; renamed, a new title.
    w.view.HeadNam()->setText(QStringLiteral("Полка"));
    w.view.selectPosition(0);
    w.click(QStringLiteral("AddFrase"));
    QCOMPARE(w.headers(t).last(), QStringLiteral("Полка"));
    w.view.mUndo_Click();
    QCOMPARE(w.headers(t).size(), 6);
    // Another karv in its place.
    w.view.Reset();
    QCOMPARE(t->table()->model()->rowCount(), 0);
    QCOMPARE(t->table()->model()->columnCount(), 0);
}

void TestEntryTableWidget::widthsStayForTheSession()
{
    Library w;
    EntryTable* t = w.open();
    QHeaderView* head = t->table()->horizontalHeader();
    head->resizeSection(1, 77);
    // The columns are laid out anew when a box comes: "Автор" keeps its width.
    w.view.HeadNam()->setText(QStringLiteral("Полка"));
    w.view.selectPosition(0);
    w.click(QStringLiteral("AddFrase"));
    QCOMPARE(head->sectionSize(1), 77);
    t->close();
    w.view.mTable_Click();
    QCOMPARE(head->sectionSize(1), 77);
    QVERIFY(head->sectionResizeMode(1) == QHeaderView::Interactive);
}

void TestEntryTableWidget::aTableToAScreenReader()
{
    Library w;
    EntryTable* t = w.open();
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(t->table());
    QVERIFY(table);
    QCOMPARE(table->role(), QAccessible::Table);
    QAccessibleTableInterface* cells = table->tableInterface();
    QVERIFY(cells);
    QCOMPARE(cells->rowCount(), 4);
    QCOMPARE(cells->columnCount(), 6);
    QCOMPARE(cells->columnDescription(1), QStringLiteral("Автор"));
    QAccessibleInterface* cell = cells->cellAt(2, 1);
    QVERIFY(cell);
    QCOMPARE(cell->text(QAccessible::Name), QStringLiteral("Толстой"));
    QCOMPARE(table->text(QAccessible::Name), QStringLiteral("Записи карва"));
}

QTEST_MAIN(TestEntryTableWidget)
#include "tst_entrytable_widget.moc"
