#include "karv/karvchange.h"

namespace karvchange {

namespace {

// Equal texts: the same characters shared, or, failing that, the same characters.
bool same(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    return a.constData() == b.constData() || a == b;
}

bool same(const karv::BoxFormat& a, const karv::BoxFormat& b)
{
    return a.Kind == b.Kind && a.HeadPose == b.HeadPose && a.Left == b.Left && a.Top == b.Top
           && same(a.Header, b.Header) && same(a.FormValue, b.FormValue);
}

bool same(std::int16_t a, std::int16_t b)
{
    return a == b;
}

template <typename T, int N>
void diffTable(const karv::OneBased<T, N>& before, const karv::OneBased<T, N>& after,
               std::vector<Item<T>>& out)
{
    for (int i = 1; i <= N; ++i)
        if (!same(before(i), after(i)))
            out.push_back({i, before(i), after(i)});
}

template <typename T>
void diffField(const T& before, const T& after, std::optional<Pair<T>>& out)
{
    if (!same(before, after))
        out = Pair<T>{before, after};
}

template <typename T, int N>
void applyTable(karv::OneBased<T, N>& table, const std::vector<Item<T>>& items, Direction d)
{
    for (const Item<T>& i : items)
        table(i.index) = d == Direction::Undo ? i.before : i.after;
}

template <typename T>
void applyField(T& field, const std::optional<Pair<T>>& p, Direction d)
{
    if (p)
        field = d == Direction::Undo ? p->before : p->after;
}

std::size_t textBytes(const QString& s)
{
    return static_cast<std::size_t>(s.size()) * sizeof(QChar);
}

std::size_t formatBytes(const karv::BoxFormat& f)
{
    return sizeof(karv::BoxFormat) + textBytes(f.Header) + textBytes(f.FormValue);
}

// The only alteration of `c` is the form value of one box record.
bool onlyFormValue(const Change& c)
{
    if (c.format.size() != 1 || !c.cells.empty())
        return false;
    karv::BoxFormat a = c.format.front().before;
    karv::BoxFormat b = c.format.front().after;
    a.FormValue.clear();
    b.FormValue.clear();
    return a == b;
}

bool onlyOneCell(const Change& c)
{
    return c.cells.size() == 1 && c.format.empty();
}

bool noSmallTables(const Change& c)
{
    return c.entryOrder.empty() && c.outOrder.empty() && !c.entryCount && !c.boxCount
           && !c.titleBox && !c.formWidth && !c.formHeight && !c.karvName;
}

} // namespace

bool Change::empty() const
{
    return cells.empty() && format.empty() && noSmallTables(*this);
}

bool Change::touchesLayout() const
{
    return !format.empty() || !outOrder.empty() || boxCount || titleBox;
}

std::size_t Change::bytes() const
{
    std::size_t n = sizeof(Change);
    n += cells.capacity() * sizeof(Cell);
    for (const Cell& c : cells)
        n += textBytes(c.before) + textBytes(c.after);
    n += (entryOrder.capacity() + outOrder.capacity()) * sizeof(Item<std::int16_t>);
    n += format.capacity() * sizeof(Item<karv::BoxFormat>);
    for (const Item<karv::BoxFormat>& f : format)
        n += formatBytes(f.before) + formatBytes(f.after) - 2 * sizeof(karv::BoxFormat);
    if (karvName)
        n += textBytes(karvName->before) + textBytes(karvName->after);
    return n;
}

std::size_t stateBytes(const karv::KarvState& s)
{
    std::size_t n = sizeof(karv::KarvState);
    for (int row = 1; row <= karv::MaxEntries; ++row)
        for (int b = 1; b <= karv::MaxBoxes; ++b)
            n += sizeof(QString) + textBytes(s.Values(row, b));
    for (int b = 1; b <= karv::MaxBoxes; ++b)
        n += formatBytes(s.Format(b));
    return n;
}

Recorded record(karv::KarvState& s, const std::function<bool(karv::KarvState&)>& change)
{
    const karv::ValueTable values = s.Values;
    const auto entryOrder = s.EntryOrder;
    const auto format = s.Format;
    const auto outOrder = s.OutOrder;
    const std::int16_t entryCount = s.EntryCount;
    const std::int16_t boxCount = s.BoxCount;
    const std::int16_t titleBox = s.TitleBox;
    const std::int16_t formWidth = s.FormWidth;
    const std::int16_t formHeight = s.FormHeight;
    const QString karvName = s.KarvName;

    Recorded r{change(s), {}};
    Change& c = r.change;
    // A row the change did not write to is still the copy's own.
    const karv::ValueTable& now = s.Values;
    for (int row = 1; row <= karv::MaxEntries; ++row) {
        if (values.sharesRow(now, row))
            continue;
        for (int b = 1; b <= karv::MaxBoxes; ++b)
            if (!same(values(row, b), now(row, b)))
                c.cells.push_back({static_cast<std::int16_t>(row), static_cast<std::int16_t>(b),
                                   values(row, b), now(row, b)});
    }
    diffTable(entryOrder, s.EntryOrder, c.entryOrder);
    diffTable(format, s.Format, c.format);
    diffTable(outOrder, s.OutOrder, c.outOrder);
    diffField(entryCount, s.EntryCount, c.entryCount);
    diffField(boxCount, s.BoxCount, c.boxCount);
    diffField(titleBox, s.TitleBox, c.titleBox);
    diffField(formWidth, s.FormWidth, c.formWidth);
    diffField(formHeight, s.FormHeight, c.formHeight);
    diffField(karvName, s.KarvName, c.karvName);
    c.cells.shrink_to_fit();
    return r;
}

void apply(karv::KarvState& s, const Change& c, Direction d)
{
    for (const Cell& cell : c.cells)
        s.Values(cell.row, cell.box) = d == Direction::Undo ? cell.before : cell.after;
    applyTable(s.EntryOrder, c.entryOrder, d);
    applyTable(s.Format, c.format, d);
    applyTable(s.OutOrder, c.outOrder, d);
    applyField(s.EntryCount, c.entryCount, d);
    applyField(s.BoxCount, c.boxCount, d);
    applyField(s.TitleBox, c.titleBox, d);
    applyField(s.FormWidth, c.formWidth, d);
    applyField(s.FormHeight, c.formHeight, d);
    applyField(s.KarvName, c.karvName, d);
}

bool mergeTyping(Change& into, const Change& next)
{
    if (!noSmallTables(into) || !noSmallTables(next))
        return false;
    if (onlyOneCell(into) && onlyOneCell(next)) {
        Cell& a = into.cells.front();
        const Cell& b = next.cells.front();
        if (a.row != b.row || a.box != b.box)
            return false;
        a.after = b.after;
    } else if (onlyFormValue(into) && onlyFormValue(next)) {
        Item<karv::BoxFormat>& a = into.format.front();
        const Item<karv::BoxFormat>& b = next.format.front();
        if (a.index != b.index)
            return false;
        a.after = b.after;
    } else {
        return false;
    }
    into.shownAfter = next.shownAfter;
    return true;
}

} // namespace karvchange
