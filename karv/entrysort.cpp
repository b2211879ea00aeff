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

bool sortEntries(karv::KarvState& s, int b, int kind, bool descending)
{
    if (b < 1 || b > s.BoxCount || s.EntryCount < 2)
        return false;

    // What each entry is ordered by, worked out once.
    struct Key {
        std::int16_t row;
        bool empty;
        std::optional<double> number;
        QCollatorSortKey text;
    };
    QCollator collator{QLocale(QLocale::Russian, QLocale::Russia)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<Key> keys;
    keys.reserve(static_cast<std::size_t>(s.EntryCount));
    for (int p = 1; p <= s.EntryCount; ++p) {
        const std::int16_t row = s.EntryOrder(p);
        const QString text = orderText(kind, s.Values(row, b));
        const bool empty = text.trimmed().isEmpty();
        const std::optional<double> number =
            kind == karv::KindNumber && !empty ? numberOf(text) : std::nullopt;
        keys.push_back({row, empty, number, collator.sortKey(text)});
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

    bool changed = false;
    for (int p = 1; p <= s.EntryCount; ++p) {
        const std::int16_t row = keys[static_cast<std::size_t>(p - 1)].row;
        changed = changed || s.EntryOrder(p) != row;
        s.EntryOrder(p) = row;
    }
    return changed;
}

} // namespace entrysort
