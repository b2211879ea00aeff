#pragma once
// "Таблица записей": a window of its own beside the main window, a table of the entries with
// a column per box. It follows the karv as it changes and the filter of the entry list;
// a row chosen here is the entry the main window shows. Clicking a column's title orders
// the table's rows only.

#include <QHash>
#include <QMainWindow>

#include "output/entrytable.h"

class QAction;
class QTableView;
class View;

class EntryTable : public QMainWindow {
    Q_OBJECT
public:
    explicit EntryTable(View* view);

    QTableView* table() const { return table_; }
    entrytable::EntryModel* model() const { return model_; }

    // Brings the table up to date with the karv, the boxes and the filter.
    void follow();
    // Orders the rows by the current column (the keyboard's way to what a click on a
    // column's title does): ascending, descending, or back in the karv's order.
    void orderByCurrent(Qt::SortOrder order);
    void karvOrder();
    // Shows the window beside the main window, where there is room, the first time.
    void showBeside();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QList<entrytable::Column> columns() const;
    // The row of list position p becomes current, without showing the entry again.
    void showPosition(int p);
    void rowChosen(const QModelIndex& current);
    void widthsBack();

    View* view_;
    QTableView* table_;
    entrytable::EntryModel* model_;
    QAction* ascending_;
    QAction* descending_;
    QAction* karvOrder_;
    // The width the user gave each box's column, kept while the program runs.
    QHash<int, int> widths_;
    bool placed_ = false;
    bool following_ = false;
};
