#include "karv/entrysort.h"

#include <QCollator>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <vector>

#include "karv/listvalue.h"

namespace entrysort {

std::optional<double> numberOf(const QString& value)
{
    static const QRegularExpression number(QStringLiteral("^\\s*([-+]?\\d+(?:[.,]\\d+)?)\\s*$"));
    const QRegularExpressionMatch m = number.match(value);
    if (!m.hasMatch())
        return std::nullopt;
    QString digits = m.captured(1);
    digits.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double d = QLocale::c().toDouble(digits, &ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

QString orderText(int kind, const QString& value)
{
    if (kind == karv::KindList)
        return karv::listItems(value).join(QLatin1Char(' '));
    return value;
}

std::vector<int> orderedPositions(const karv::KarvState& s, const std::vector<int>& positions,
                                  int b, int kind, bool descending)
{
    if (b < 1 || b > s.BoxCount || positions.size() < 2)
        return positions;

    // What each entry is ordered by, worked out once.
    struct Key {
        int position;
        bool empty;
        std::optional<double> number;
        QCollatorSortKey text;
    };
    static const QCollator collator = [] {
        QCollator c{QLocale(QLocale::Russian, QLocale::Russia)};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    std::vector<Key> keys;
    keys.reserve(positions.size());
    for (int p : positions) {
        const QString text = orderText(kind, s.Values(s.EntryOrder(p), b));
        const bool empty = text.trimmed().isEmpty();
        const std::optional<double> number =
            kind == karv::KindNumber && !empty ? numberOf(text) : std::nullopt;
        keys.push_back({p, empty, number, collator.sortKey(text)});
    }

    // Strictly before, for the direction asked; empty values are last in both directions.
    auto before = [descending](const Key& a, const Key& c) {
        if (a.empty != c.empty)
            return c.empty;
        if (a.empty)
            return false;
        if (a.number.has_value() != c.number.has_value())
            return a.number.has_value();
        const int order = a.number ? (*a.number < *c.number ? -1 : *c.number < *a.number ? 1 : 0)
                                   : a.text.compare(c.text);
        return descending ? order > 0 : order < 0;
    };
    std::stable_sort(keys.begin(), keys.end(), before);
    std::vector<int> ordered;
    ordered.reserve(keys.size());
    for (const Key& k : keys)
        ordered.push_back(k.position);
    return ordered;
}

bool sortEntries(karv::KarvState& s, int b, int kind, bool descending)
{
    if (b < 1 || b > s.BoxCount || s.EntryCount < 2)
        return false;
    std::vector<int> positions;
    for (int p = 1; p <= s.EntryCount; ++p)
        positions.push_back(p);
    std::vector<std::int16_t> rows;
    for (int p : orderedPositions(s, positions, b, kind, descending))
        rows.push_back(s.EntryOrder(p));
    bool changed = false;
    for (int p = 1; p <= s.EntryCount; ++p) {
        const std::int16_t row = rows[static_cast<std::size_t>(p - 1)];
        changed = changed || s.EntryOrder(p) != row;
        s.EntryOrder(p) = row;
    }
    return changed;
}

} // namespace entrysort
