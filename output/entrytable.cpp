#include "output/entrytable.h"

#include <algorithm>

#include "karv/entrysort.h"
#include "karv/listvalue.h"

namespace entrytable {
namespace {

// A cell shows one line; a longer one than any column could show is cut, so that painting
// a cell never shapes a whole long value.
constexpr qsizetype CellChars = 1000;

QString firstLine(QStringView v)
{
    qsizetype end = 0;
    while (end < v.size() && end < CellChars && v[end] != u'\r' && v[end] != u'\n')
        ++end;
    return v.left(end).toString();
}

} // namespace

std::vector<int> columnBoxes(const karv::KarvState& s)
{
    std::vector<int> boxes;
    const int title = s.TitleBox;
    if (title >= 1 && title <= s.BoxCount)
        boxes.push_back(title);
    for (int k = 1; k <= s.BoxCount; ++k) {
        const int b = s.OutOrder(k);
        if (b >= 1 && b <= s.BoxCount && b != title
            && std::find(boxes.begin(), boxes.end(), b) == boxes.end())
            boxes.push_back(b);
    }
    return boxes;
}

QString cellText(int kind, const QString& value)
{
    switch (kind) {
    case karv::KindWord:
        return QString();
    case karv::KindPicture: {
        const qsizetype slash = std::max(value.lastIndexOf(QLatin1Char('\\')),
                                         value.lastIndexOf(QLatin1Char('/')));
        return firstLine(QStringView(value).mid(slash + 1));
    }
    case karv::KindList: {
        QStringList shown;
        qsizetype length = 0;
        for (const QString& item : karv::listItems(value)) {
            if (item.isEmpty())
                continue;
            shown << item;
            length += item.size() + 2;
            if (length > CellChars)
                break;
        }
        return firstLine(shown.join(QStringLiteral("; ")));
    }
    case karv::KindNumber:
        return firstLine(value).trimmed();
    default:
        return firstLine(value);
    }
}

QString columnTitle(const Column& c)
{
    return c.header.isEmpty() ? QStringLiteral("Поле %1").arg(c.box) : c.header;
}

EntryModel::EntryModel(const karv::KarvState& s, QObject* parent)
    : QAbstractTableModel(parent), s_(s)
{
    takeRows(wantedRows());
}

std::vector<int> EntryModel::wantedRows() const
{
    std::vector<int> rows;
    rows.reserve(static_cast<std::size_t>(s_.EntryCount));
    for (int p = 1; p <= s_.EntryCount; ++p)
        if (shown_.empty() || (static_cast<std::size_t>(p) < shown_.size() && shown_[std::size_t(p)]))
            rows.push_back(p);
    if (sortBox_ == 0)
        return rows;
    const auto column = std::find_if(columns_.cbegin(), columns_.cend(),
                                     [this](const Column& c) { return c.box == sortBox_; });
    if (column == columns_.cend())
        return rows;
    return entrysort::orderedPositions(s_, rows, sortBox_, column->kind, descending_);
}

void EntryModel::takeRows(std::vector<int> rows)
{
    rows_ = std::move(rows);
    rowOf_.assign(static_cast<std::size_t>(karv::MaxEntries) + 1, -1);
    for (std::size_t r = 0; r < rows_.size(); ++r)
        rowOf_[static_cast<std::size_t>(rows_[r])] = static_cast<int>(r);
}

// Only what differs is told: new columns lay the table out anew, another number of rows
// replaces the rows (the columns and their widths stay), another order of the same number
// moves them, and the same rows only have their cells drawn again.
void EntryModel::follow(const QList<Column>& columns, const std::vector<bool>& shown)
{
    shown_ = shown;
    const bool sameBoxes =
        columns.size() == columns_.size()
        && std::equal(columns.cbegin(), columns.cend(), columns_.cbegin(),
                      [](const Column& a, const Column& b) { return a.box == b.box && a.kind == b.kind; });
    if (!sameBoxes) {
        beginResetModel();
        columns_ = columns;
        if (std::none_of(columns_.cbegin(), columns_.cend(),
                         [this](const Column& c) { return c.box == sortBox_; }))
            sortBox_ = 0;
        takeRows(wantedRows());
        endResetModel();
        return;
    }
    const bool sameHeaders = columns == columns_;
    columns_ = columns;
    if (!sameHeaders)
        emit headerDataChanged(Qt::Horizontal, 0, int(columns_.size()) - 1);
    std::vector<int> rows = wantedRows();
    if (rows.size() != rows_.size()) {
        if (!rows_.empty()) {
            beginRemoveRows(QModelIndex(), 0, int(rows_.size()) - 1);
            takeRows({});
            endRemoveRows();
        }
        if (!rows.empty()) {
            beginInsertRows(QModelIndex(), 0, int(rows.size()) - 1);
            takeRows(std::move(rows));
            endInsertRows();
        }
        return;
    }
    if (rows != rows_) {
        emit layoutAboutToBeChanged();
        // A cell kept by the view follows its entry to the entry's new row.
        const QModelIndexList kept = persistentIndexList();
        std::vector<int> positions;
        for (const QModelIndex& i : kept)
            positions.push_back(positionAt(i.row()));
        takeRows(std::move(rows));
        QModelIndexList moved;
        for (qsizetype i = 0; i < kept.size(); ++i) {
            const int r = rowOf(positions[std::size_t(i)]);
            moved << (r < 0 ? QModelIndex() : index(r, kept[i].column()));
        }
        changePersistentIndexList(kept, moved);
        emit layoutChanged();
        emit headerDataChanged(Qt::Vertical, 0, int(rows_.size()) - 1);
    }
    if (!rows_.empty() && !columns_.isEmpty())
        emit dataChanged(index(0, 0), index(int(rows_.size()) - 1, int(columns_.size()) - 1),
                         {Qt::DisplayRole});
}

int EntryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int EntryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

int EntryModel::positionAt(int row) const
{
    return row >= 0 && static_cast<std::size_t>(row) < rows_.size() ? rows_[std::size_t(row)] : 0;
}

int EntryModel::rowOf(int position) const
{
    return position >= 1 && static_cast<std::size_t>(position) < rowOf_.size()
               ? rowOf_[std::size_t(position)]
               : -1;
}

// The state may have changed before the model is told (a message shown in the middle of a
// step lets the table paint): a cell beyond the entries or boxes of the state is empty.
QVariant EntryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() >= columns_.size())
        return {};
    const Column& c = columns_.at(index.column());
    const int p = positionAt(index.row());
    if (p < 1 || p > s_.EntryCount || c.box < 1 || c.box > karv::MaxBoxes)
        return {};
    const int row = s_.EntryOrder(p);
    if (row < 1 || row > karv::MaxEntries)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return cellText(c.kind, s_.Values(row, c.box));
    case Qt::TextAlignmentRole:
        return QVariant(c.kind == karv::KindNumber ? Qt::AlignRight | Qt::AlignVCenter
                                                   : Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant EntryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < columns_.size() ? columnTitle(columns_.at(section))
                                                         : QVariant();
    const int p = positionAt(section);
    return p > 0 ? karv::Zeroes(p, 3) : QVariant();
}

void EntryModel::sort(int column, Qt::SortOrder order)
{
    const int box = column >= 0 && column < columns_.size() ? columns_.at(column).box : 0;
    const bool descending = order == Qt::DescendingOrder;
    if (box == sortBox_ && (box == 0 || descending == descending_))
        return;
    sortBox_ = box;
    descending_ = descending;
    follow(columns_, shown_);
}

} // namespace entrytable
