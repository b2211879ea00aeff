#include "output/findall.h"

#include <array>

namespace findall {
namespace {

// Folding of every character of the basic plane, built once: a search over 500 entries of
// 50 boxes folds each character it looks at, and a table makes that one load.
const std::array<char16_t, 65536>& foldTable()
{
    static const std::array<char16_t, 65536> table = [] {
        std::array<char16_t, 65536> t{};
        for (int c = 0; c < 65536; ++c) {
            const QChar ch(static_cast<char16_t>(c));
            t[static_cast<std::size_t>(c)] = ch.isSurrogate() ? ch.unicode() : ch.toLower().unicode();
        }
        t[0x0401] = 0x0435;   // Ё
        t[0x0451] = 0x0435;   // ё
        return t;
    }();
    return table;
}

// Where `folded` first stands in `hay` folded, or -1; 0 for an empty `folded`. Folding keeps
// every character in its place, so the index is one in `hay` itself.
qsizetype foldedAt(QStringView hay, const QString& folded)
{
    const qsizetype n = folded.size();
    if (n == 0)
        return 0;
    if (hay.size() < n)
        return -1;
    const auto& t = foldTable();
    const char16_t* h = reinterpret_cast<const char16_t*>(hay.utf16());
    const char16_t* f = reinterpret_cast<const char16_t*>(folded.utf16());
    const char16_t first = f[0];
    const qsizetype last = hay.size() - n;
    for (qsizetype i = 0; i <= last; ++i) {
        if (t[h[i]] != first)
            continue;
        qsizetype k = 1;
        while (k < n && t[h[i + k]] == f[k])
            ++k;
        if (k == n)
            return i;
    }
    return -1;
}

bool holdsFolded(QStringView hay, const QString& folded)
{
    return foldedAt(hay, folded) >= 0;
}

} // namespace

std::vector<int> formatKinds(const karv::KarvState& s)
{
    std::vector<int> kinds;
    for (int b = 1; b <= s.BoxCount; ++b)
        kinds.push_back(s.Format(b).Kind);
    return kinds;
}

QString fold(const QString& text)
{
    const auto& t = foldTable();
    QString out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = QChar(t[text[i].unicode()]);
    return out;
}

QStringView searchedPart(int kind, const QString& value)
{
    if (kind == karv::KindWord)
        return {};
    if (kind == karv::KindPicture) {
        const qsizetype slash = std::max(value.lastIndexOf(QLatin1Char('\\')),
                                         value.lastIndexOf(QLatin1Char('/')));
        return QStringView(value).mid(slash + 1);
    }
    return value;
}

bool holds(int kind, const QString& value, const QString& folded)
{
    if (kind == karv::KindWord)
        return folded.isEmpty();
    return holdsFolded(searchedPart(kind, value), folded);
}

int matchingBox(const karv::KarvState& s, const std::vector<int>& kinds, int p,
                const QString& folded)
{
    const int row = s.EntryOrder(p);
    const int boxes = std::min<int>(s.BoxCount, static_cast<int>(kinds.size()));
    for (int k = 1; k <= s.BoxCount; ++k) {
        const int b = s.OutOrder(k);
        if (b > boxes)
            continue;
        const int kind = kinds[static_cast<std::size_t>(b - 1)];
        if (kind != karv::KindWord && holdsFolded(searchedPart(kind, s.Values(row, b)), folded))
            return b;
    }
    return 0;
}

std::optional<Hit> findNext(const karv::KarvState& s, const std::vector<int>& kinds,
                            int current, const QString& text)
{
    const int count = s.EntryCount;
    if (count == 0)
        return std::nullopt;
    const QString folded = fold(text);
    const int from = std::clamp(current, 0, count);
    for (int step = 1; step <= count; ++step) {
        const int p = (from + step - 1) % count + 1;
        if (folded.isEmpty())
            return Hit{p, 0};
        if (const int b = matchingBox(s, kinds, p, folded))
            return Hit{p, b};
    }
    return std::nullopt;
}

std::vector<bool> filterShown(const karv::KarvState& s, const std::vector<int>& kinds,
                              const QString& text)
{
    std::vector<bool> shown(static_cast<std::size_t>(s.EntryCount) + 1, true);
    const QString folded = fold(text);
    if (folded.isEmpty())
        return shown;
    for (int p = 1; p <= s.EntryCount; ++p)
        shown[static_cast<std::size_t>(p)] = matchingBox(s, kinds, p, folded) != 0;
    return shown;
}

int countHolding(const karv::KarvState& s, const std::vector<int>& kinds, const QString& text)
{
    const QString folded = fold(text);
    int n = 0;
    for (int p = 1; p <= s.EntryCount; ++p)
        n += matchingBox(s, kinds, p, folded) != 0 ? 1 : 0;
    return n;
}

int keptPosition(const std::vector<bool>& shown, int current)
{
    const auto n = static_cast<int>(shown.size());
    if (current <= 0 || (current < n && shown[static_cast<std::size_t>(current)]))
        return current;
    for (int p = 1; p < n; ++p)
        if (shown[static_cast<std::size_t>(p)])
            return p;
    return 0;
}

std::optional<Span> spanOf(int kind, const QString& value, const QString& text)
{
    const QString folded = fold(text);
    if (folded.isEmpty())
        return std::nullopt;
    const QStringView part = searchedPart(kind, value);
    if (part.isEmpty())
        return std::nullopt;
    const qsizetype at = foldedAt(part, folded);
    if (at < 0)
        return std::nullopt;
    const qsizetype offset = part.data() - value.constData();
    return Span{static_cast<int>(offset + at), static_cast<int>(folded.size())};
}

} // namespace findall
