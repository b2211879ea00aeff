#include "output/counting.h"

#include <QHash>
#include <algorithm>
#include <cstdio>

#include "karv/listvalue.h"
#include "output/getword.h"

namespace output {
namespace {

using karv::KarvState;

const QString EmptyGroup = QStringLiteral("Пустые");

bool hasTitle(const KarvState& s)
{
    return s.TitleBox >= 1 && s.TitleBox <= karv::MaxBoxes;
}

const QString& titleOf(const KarvState& s, int row)
{
    return s.Values(row, s.TitleBox);
}

// The 15 significant digits of v > 0 in plain decimal notation, trailing zeros dropped.
QString plainDecimal(double v)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.14e", v);
    const QString scientific = QString::fromLatin1(buffer);   // d.dddddddddddddde±XX
    const qsizetype e = scientific.indexOf(QLatin1Char('e'));
    QString digits = scientific.left(1) + scientific.mid(2, e - 2);
    const int exponent = scientific.mid(e + 1).toInt();
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    if (exponent < 0)
        return QLatin1Char('.') + QString(-exponent - 1, QLatin1Char('0')) + digits;
    const qsizetype whole = exponent + 1;
    if (digits.size() <= whole)
        return digits + QString(whole - digits.size(), QLatin1Char('0'));
    return digits.left(whole) + QLatin1Char('.') + digits.mid(whole);
}

QString countedMessage(long long count, int total, const char* what)
{
    return QStringLiteral("Найдено ") + QString::number(count) + QString::fromUtf8(what)
           + percentText(count, total) + QStringLiteral("%).");
}

} // namespace

QString percentText(long long count, int total)
{
    if (total == 0 || count == 0)
        return QStringLiteral("0");
    const double percent = static_cast<double>(count) / total * 100;
    return plainDecimal(percent).left(5);
}

std::vector<int> allRows(const KarvState& s)
{
    std::vector<int> rows;
    rows.reserve(static_cast<std::size_t>(s.EntryCount));
    for (int r = 1; r <= s.EntryCount; ++r)
        rows.push_back(r);
    return rows;
}

std::vector<int> rowsOf(const KarvState& s, const std::vector<int>& positions)
{
    std::vector<int> rows;
    rows.reserve(positions.size());
    for (int p : positions)
        if (p >= 1 && p <= s.EntryCount)
            rows.push_back(s.EntryOrder(p));
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

long long countWords(const KarvState& s, const QString& typed)
{
    return countWords(s, typed, allRows(s));
}

long long countWords(const KarvState& s, const QString& typed, const std::vector<int>& rows)
{
    if (!hasTitle(s))
        return 0;
    qsizetype lead = 0;
    while (lead < typed.size() && typed.at(lead) == u' ')
        ++lead;
    const QString t = QLatin1Char('+') + typed.mid(lead);
    QStringList titles;
    titles.reserve(static_cast<qsizetype>(rows.size()));
    for (int r : rows)
        titles << titleOf(s, r).toLower();
    long long n = 0;
    for (int k = 1;; ++k) {
        const QString w = GetWord(t, k, QStringLiteral("++")).toLower();
        if (w.isEmpty())
            break;
        for (const QString& title : titles)
            n += title.contains(w) ? 1 : 0;
    }
    return n;
}

int countEmpty(const KarvState& s)
{
    return countEmpty(s, allRows(s));
}

int countEmpty(const KarvState& s, const std::vector<int>& rows)
{
    if (!hasTitle(s))
        return 0;
    int n = 0;
    for (int r : rows)
        n += titleOf(s, r).isEmpty() ? 1 : 0;
    return n;
}

int countFull(const KarvState& s)
{
    return hasTitle(s) ? s.EntryCount - countEmpty(s) : 0;
}

QString wordsMessage(long long count, int total)
{
    return countedMessage(count, total, " вхождений (");
}

QString emptyMessage(int count, int total)
{
    return countedMessage(count, total, " пустых (");
}

QString fullMessage(int count, int total)
{
    return countedMessage(count, total, " непустых (");
}

QList<ReportGroup> reportGroups(const KarvState& s)
{
    if (!hasTitle(s))
        return {};
    return reportGroups(s, s.TitleBox, false, allRows(s));
}

QList<ReportGroup> reportGroups(const KarvState& s, int b, bool byItems, const std::vector<int>& rows)
{
    QList<ReportGroup> groups;
    if (b < 1 || b > karv::MaxBoxes)
        return groups;
    QHash<QString, qsizetype> byName;   // lower-cased name -> index in groups
    auto count = [&](const QString& value, int r) {
        const QString name = value.isEmpty() ? EmptyGroup : value;
        const QString key = name.toLower();
        const auto found = byName.constFind(key);
        if (found != byName.cend()) {
            ++groups[*found].count;
        } else {
            byName.insert(key, groups.size());
            groups.append({name, 1, r});
        }
    };
    for (int r : rows) {
        const QString& value = s.Values(r, b);
        if (!byItems) {
            count(value, r);
            continue;
        }
        QStringList seen;
        for (const QString& item : karv::listItems(value)) {
            if (item.isEmpty() || seen.contains(item, Qt::CaseInsensitive))
                continue;
            seen << item;
            count(item, r);
        }
        if (seen.isEmpty())
            count(QString(), r);
    }
    std::stable_sort(groups.begin(), groups.end(),
                     [](const ReportGroup& a, const ReportGroup& b) { return a.count > b.count; });
    return groups;
}

QString reportText(const QList<ReportGroup>& groups, int total)
{
    QStringList lines;
    lines.reserve(groups.size());
    for (const ReportGroup& g : groups)
        lines << g.name + QStringLiteral(": ") + QString::number(g.count) + QStringLiteral(" (")
                     + percentText(g.count, total) + QStringLiteral("%).");
    return lines.join(QStringLiteral("\r\n"));
}

OutputText reportFile(const KarvState& s, const QList<ReportGroup>& groups)
{
    return reportFile(s, groups, s.TitleBox, s.EntryCount);
}

OutputText reportFile(const KarvState& s, const QList<ReportGroup>& groups, int b, int total)
{
    OutputText out{reportText(groups, total) + QStringLiteral("\r\n"), std::nullopt};
    for (const ReportGroup& g : groups) {
        int position = 0;
        for (int p = 1; p <= s.EntryCount && position == 0; ++p)
            if (s.EntryOrder(p) == g.firstRow)
                position = p;
        if ((out.unwritable = unwritableIn(g.name, position, b)))
            break;
    }
    return out;
}

} // namespace output
