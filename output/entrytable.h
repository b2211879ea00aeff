#pragma once
// The entries as a table: a row per entry, a column per box (the title box first, then the
// output order), each cell one line of its value. The model reads the karv state where it
// lies and copies no value; the window tells it after every change what its boxes show and
// which entries the filter keeps. Ordering by a column orders the rows of the table only,
// never the karv.

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <vector>

#include "karv/karvstate.h"

namespace entrytable {

// A column: box number b, with its header and kind as the box's control shows them (a number
// box as KindNumber).
struct Column {
    int box = 0;
    QString header;
    int kind = karv::KindPhrase;

    bool operator==(const Column&) const = default;
};

// The boxes in column order: the title box first, then the others in output order.
std::vector<int> columnBoxes(const karv::KarvState& s);

// The one line a cell shows of `value` in a box of `kind`: the first line of a text, the
// items of a list joined by "; ", a picture's file name, a number as it is written; a word
// box shows nothing, as on the card.
QString cellText(int kind, const QString& value);

// The caption of a column: the header, or "Поле b" for a box without one.
QString columnTitle(const Column& c);

class EntryModel : public QAbstractTableModel {
public:
    explicit EntryModel(const karv::KarvState& s, QObject* parent = nullptr);

    // After a change of the karv or of the filter: the columns as the window shows them and
    // which list positions the filter keeps (index p; an empty vector keeps every entry).
    void follow(const QList<Column>& columns, const std::vector<bool>& shown);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Orders the rows by a column; column -1 gives back the karv's own order.
    void sort(int column, Qt::SortOrder order) override;

    // The list position in table row r, or 0; the table row of position p, or -1.
    int positionAt(int row) const;
    int rowOf(int position) const;
    const QList<Column>& columns() const { return columns_; }
    // The box the rows are ordered by (0: the karv's order) and the direction.
    int sortBox() const { return sortBox_; }
    bool descending() const { return descending_; }

private:
    std::vector<int> wantedRows() const;
    void takeRows(std::vector<int> rows);

    const karv::KarvState& s_;
    QList<Column> columns_;
    std::vector<bool> shown_;
    std::vector<int> rows_;        // list position of each table row
    std::vector<int> rowOf_;       // table row of each list position, -1 when not shown
    int sortBox_ = 0;
    bool descending_ = false;
};

} // namespace entrytable
