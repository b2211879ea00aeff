#include "karv/karvstate.h"

namespace karv {

// One row of empty values, shared by every row that holds nothing yet.
const QSharedDataPointer<ValueTable::Row>& ValueTable::emptyRow()
{
    static const QSharedDataPointer<Row> empty(new Row);
    return empty;
}

ValueTable::ValueTable() : rows_(MaxEntries, emptyRow()) {}

void ValueTable::clear()
{
    std::fill(rows_.begin(), rows_.end(), emptyRow());
}

bool ValueTable::operator==(const ValueTable& other) const
{
    for (std::size_t r = 0; r < rows_.size(); ++r)
        if (rows_[r].constData() != other.rows_[r].constData() && rows_[r]->cells != other.rows_[r]->cells)
            return false;
    return true;
}

KarvState::KarvState()
{
    for (int k = 1; k <= MaxBoxes; ++k)
        OutOrder(k) = static_cast<std::int16_t>(k);
}

void KarvState::reset()
{
    Values.clear();
    EntryCount = 0;
    BoxCount = 0;
    FormWidth = DesignWidth;
    FormHeight = DesignHeight;
    TitleBox = NoTitleBox;
    KarvPath.clear();
    KarvFolder.clear();
    LockPass.clear();
    Editable = true;
    FormEdit = true;
    Changed = false;
}

int insertEntryAfter(KarvState& s, int current)
{
    if (s.EntryCount >= MaxEntries || current < 0 || current > s.EntryCount)
        return 0;
    const int k = current + 1;
    for (int i = s.EntryCount; i >= k; --i)
        s.EntryOrder(i + 1) = s.EntryOrder(i);
    const int row = s.EntryCount + 1;
    s.EntryOrder(k) = static_cast<std::int16_t>(row);
    for (int b = 1; b <= s.BoxCount; ++b)
        s.Values(row, b) = s.Format(b).FormValue;
    ++s.EntryCount;
    return k;
}

bool removeEntry(KarvState& s, int p)
{
    if (p < 1 || p > s.EntryCount)
        return false;
    const std::int16_t row = s.EntryOrder(p);
    const std::int16_t last = s.EntryCount;
    for (int i = p; i < s.EntryCount; ++i)
        s.EntryOrder(i) = s.EntryOrder(i + 1);
    --s.EntryCount;
    // The highest row moves into the freed one, so that the rows in use stay 1..EntryCount
    // and the next entry's row EntryCount + 1 holds nobody's values.
    if (row != last) {
        for (int b = 1; b <= MaxBoxes; ++b)
            s.Values(row, b) = s.Values(last, b);
        for (int i = 1; i <= s.EntryCount; ++i)
            if (s.EntryOrder(i) == last)
                s.EntryOrder(i) = row;
    }
    s.EntryOrder(last) = last;
    return true;
}

bool exchangeEntries(KarvState& s, int p)
{
    if (p < 1 || p + 1 > s.EntryCount)
        return false;
    std::swap(s.EntryOrder(p), s.EntryOrder(p + 1));
    return true;
}

bool storeValue(KarvState& s, int p, int b, const QString& value)
{
    if (p < 0 || p > s.EntryCount || b < 1 || b > MaxBoxes)
        return false;
    // Looked at through the const table first: an equal value leaves the row shared.
    const KarvState& seen = s;
    if ((p == 0 ? seen.Format(b).FormValue : seen.Values(seen.EntryOrder(p), b)) == value)
        return false;
    (p == 0 ? s.Format(b).FormValue : s.Values(s.EntryOrder(p), b)) = value;
    s.Changed = true;
    return true;
}

QString Zeroes(int n, int w)
{
    QString text = QString::number(n);
    if (text.size() < w)
        text.prepend(QString(w - text.size(), QLatin1Char('0')));
    return text;
}

} // namespace karv
