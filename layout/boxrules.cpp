/*
 * Computes where boxes land, removes and reorders them in the karv state, and reads a typed item
 * count. Box numbers run from 1 to BoxCount, and the value columns, Format records, TitleBox and
 * OutOrder all use them, so a removal renumbers the four together. Both removeBox and applyOrder
 * check their arguments before the first write, so a refused call leaves the state as it was.
 */
#include "layout/boxrules.h"

#include <QSet>
#include <cmath>
#include <limits>

namespace layout {

std::int16_t grabCoordinate(double v)
{
    const double r = std::nearbyint(v);   // the default rounding sends halves to even
    // Written as a negation so that NaN, which fails this comparison, also ends here and never
    // reaches the cast.
    if (!(r >= std::numeric_limits<std::int16_t>::min()))
        return std::numeric_limits<std::int16_t>::min();
    if (r > std::numeric_limits<std::int16_t>::max())
        return std::numeric_limits<std::int16_t>::max();
    return static_cast<std::int16_t>(r);
}

QPointF dropPlace(double x, double y, int grabX, int grabY)
{
    const float d = static_cast<float>(x - grabX);
    const float e = static_cast<float>(y - grabY);
    return {d > FreeLeft ? double(d) : double(FreeLeft), e > FreeTop ? double(e) : double(FreeTop)};
}

std::optional<Removal> removeBox(karv::KarvState& s, int b)
{
    const int n = s.BoxCount;
    if (b < 1 || b > n)
        return std::nullopt;
    // Rows are shifted up to MaxEntries rather than EntryCount, and the vacated last column is
    // emptied, so no row keeps a value under the old numbering.
    for (int r = 1; r <= karv::MaxEntries; ++r) {
        for (int c = b; c < n; ++c)
            s.Values(r, c) = std::move(s.Values(r, c + 1));
        s.Values(r, n) = QString();
    }
    for (int c = b; c < n; ++c)
        s.Format(c) = s.Format(c + 1);
    s.Format(n) = karv::BoxFormat{};
    s.BoxCount = static_cast<std::int16_t>(n - 1);

    const Removal removal{s.TitleBox, s.TitleBox == b  ? karv::NoTitleBox
                                      : s.TitleBox > b ? s.TitleBox - 1
                                                       : s.TitleBox};
    s.TitleBox = static_cast<std::int16_t>(removal.newTitle);

    int k = 1;
    // Runs over the old count, since OutOrder still lists the removed box. Dropping box 1 from the
    // order 3, 1, 2 gives 2, 1; k never passes j, so no unread place is overwritten.
    for (int j = 1; j <= n; ++j) {
        const int box = s.OutOrder(j);
        if (box == b)
            continue;
        s.OutOrder(k++) = static_cast<std::int16_t>(box > b ? box - 1 : box);
    }
    return removal;
}

double leadingNumber(const QString& text)
{
    // Blanks may stand anywhere in the number; they are passed over.
    QString number;
    const auto blank = [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')
               || c == QLatin1Char('\r');
    };
    qsizetype i = 0;
    const qsizetype size = text.size();
    auto skip = [&] {
        while (i < size && blank(text[i]))
            ++i;
    };
    auto digits = [&] {
        bool any = false;
        for (skip(); i < size && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); skip()) {
            number += text[i++];
            any = true;
        }
        return any;
    };
    skip();
    if (i < size && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        number += text[i++];
    bool mantissa = digits();
    if (i < size && text[i] == QLatin1Char('.')) {
        number += text[i++];
        // digits() stands first so that the fraction is consumed even after whole digits; "5." and
        // ".5" both count as numbers.
        mantissa = digits() || mantissa;
    }
    if (!mantissa)
        return 0;
    if (i < size && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E')
                     || text[i] == QLatin1Char('d') || text[i] == QLatin1Char('D'))) {
        QString exponent = QStringLiteral("e");
        qsizetype back = i++;
        skip();
        if (i < size && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
            exponent += text[i++];
        // digits() appends to number, so the mantissa is set aside first. "1d2" gives 100, while
        // "1e+" has no exponent digits and falls back to 1.
        const QString before = number;
        number.clear();
        if (digits())
            number = before + exponent + number;
        else {
            number = before;
            i = back;
        }
    }
    bool ok = false;
    const double v = number.toDouble(&ok);
    if (!ok)   // too large for a double
        return number.startsWith(QLatin1Char('-')) ? -HUGE_VAL : HUGE_VAL;
    return v;
}

AddCount addCount(const QString& text, int existing)
{
    const double v = std::nearbyint(leadingNumber(text));
    // Tested before the cast, because leadingNumber may return HUGE_VAL, which no int can hold.
    if (v > std::numeric_limits<std::int16_t>::max())
        return {0, true};
    const int n = static_cast<int>(v);
    if (n <= 0)
        return {0, false};
    if (existing + n > MaxListItems)
        return {0, true};
    return {n, false};
}

std::optional<int> moveLine(QList<int>& order, int i, int d)
{
    const int j = i + d;
    if (i < 0 || i >= order.size() || j < 0 || j >= order.size())
        return std::nullopt;
    order.swapItemsAt(i, j);
    return j;
}

QList<int> outputOrder(const karv::KarvState& s)
{
    QList<int> boxes;
    for (int k = 1; k <= s.BoxCount; ++k)
        boxes << s.OutOrder(k);
    return boxes;
}

// The indexes are places in the present order, counted from 0, not box numbers: the order 3, 1, 2
// with indexes 1, 0, 2 becomes 1, 3, 2. Anything but a full permutation is refused, and one that
// alters nothing also gives false.
bool applyOrder(karv::KarvState& s, const QList<int>& indexes)
{
    const QList<int> old = outputOrder(s);
    if (indexes.size() != old.size())
        return false;
    QSet<int> seen;
    for (int i : indexes) {
        if (i < 0 || i >= old.size() || seen.contains(i))
            return false;
        seen.insert(i);
    }
    bool changed = false;
    for (int a = 1; a <= old.size(); ++a) {
        const int box = old[indexes[a - 1]];
        changed = changed || box != s.OutOrder(a);
        s.OutOrder(a) = static_cast<std::int16_t>(box);
    }
    return changed;
}

} // namespace layout
