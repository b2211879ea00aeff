#pragma once
// Shared pieces of the benchmarks: random value text, timers, and the figure of a ratio
// taken in pairs. A figure times the measured work and its reference back to back, once per
// pair, and reports the median of the pairs' ratios, so that a machine that slows down or
// speeds up during the run moves both sides alike.

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

namespace bench {

// Russian and Latin letters, digits and the characters the encoder must keep out of lines.
inline QString randomText(QRandomGenerator& random, int n)
{
    static const QString alphabet =
        QStringLiteral("абвгдеёжзийклмнопрстуфхцчшщъыьэюя ABCxyz0123456789,.\"");
    QString t;
    t.reserve(n);
    for (int i = 0; i < n; ++i)
        t += alphabet.at(random.bounded(alphabet.size()));
    return t;
}

// Russian prose of `n` characters: words with the letters in about their frequencies (ё
// among them), commas and full stops, and the typography of a Russian text in about the
// proportions of real prose: a quotation in « » or "…" every few sentences, a dash — between
// words, a range with –, an ellipsis …, a № before a number. Such text takes whichever way
// the code-page border has for characters beyond the letters.
inline QString proseText(QRandomGenerator& random, int n)
{
    // Letters weighted by their frequency in Russian text, in parts per thousand or so.
    static const QString letters = [] {
        const std::pair<const char16_t*, int> weights[] = {
            {u"о", 110}, {u"е", 82}, {u"а", 80}, {u"и", 73}, {u"н", 67}, {u"т", 63}, {u"с", 55},
            {u"р", 47}, {u"в", 45}, {u"л", 44}, {u"к", 35}, {u"м", 32}, {u"д", 30}, {u"п", 28},
            {u"у", 26}, {u"я", 20}, {u"ы", 19}, {u"ь", 17}, {u"г", 17}, {u"з", 16}, {u"б", 16},
            {u"ч", 14}, {u"й", 12}, {u"х", 10}, {u"ж", 9},   {u"ш", 7},  {u"ю", 6},  {u"ц", 5},
            {u"щ", 4},  {u"э", 3},  {u"ф", 3},  {u"ё", 3},   {u"ъ", 1}};
        QString all;
        for (const auto& [letter, weight] : weights)
            all += QString::fromUtf16(letter).repeated(weight);
        return all;
    }();
    const auto word = [&](bool capital) {
        QString w;
        const int length = 1 + random.bounded(3) + random.bounded(6);
        for (int i = 0; i < length; ++i)
            w += letters.at(random.bounded(letters.size()));
        if (capital)
            w[0] = w.at(0).toUpper();
        return w;
    };
    QString t;
    t.reserve(n + 64);
    bool sentenceStart = true;
    int quoteOpen = 0;   // words left in an open quotation
    bool guillemets = true;
    while (t.size() < n) {
        if (!t.isEmpty())
            t += QLatin1Char(' ');
        const int roll = random.bounded(1000);
        if (quoteOpen == 0 && roll < 25) {
            guillemets = random.bounded(4) != 0;
            t += guillemets ? QChar(0x00AB) : QChar('"');
            quoteOpen = 1 + random.bounded(5);
        } else if (roll >= 25 && roll < 30) {
            t += QStringLiteral("№ ") + QString::number(1 + random.bounded(999)) + QLatin1Char(' ');
        } else if (roll >= 30 && roll < 35) {
            const int from = 1800 + random.bounded(200);
            t += QString::number(from) + QChar(0x2013) + QString::number(from + 1 + random.bounded(30))
                 + QLatin1Char(' ');
        }
        t += word(sentenceStart);
        sentenceStart = false;
        if (quoteOpen > 0 && --quoteOpen == 0)
            t += guillemets ? QChar(0x00BB) : QChar('"');
        const int after = random.bounded(1000);
        if (after < 40) {
            t += QStringLiteral(" —");
        } else if (after < 110) {
            t += QLatin1Char(',');
        } else if (after < 190 && quoteOpen == 0) {
            t += after < 178 ? QChar('.') : QChar(0x2026);
            sentenceStart = true;
        }
    }
    t.truncate(n);
    return t;
}

// One run of `work`, in milliseconds.
inline double timeMs(const std::function<void()>& work)
{
    QElapsedTimer t;
    t.start();
    work();
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

// The fastest of `runs` runs of `work`, in milliseconds.
inline double bestMs(int runs, const std::function<void()>& work)
{
    double best = 1e30;
    for (int i = 0; i < runs; ++i)
        best = std::min(best, timeMs(work));
    return best;
}

inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Pairs {
    double ratio = 0;        // median of measured / reference
    double measuredMs = 0;   // median time of the measured work
    double referenceMs = 0;  // median time of the reference
};

// `pairs` runs of `measured` and `reference`, side by side, the order alternating, where the
// measured work tells its own time in milliseconds (the time until what the user waits for,
// which may end before the work returns).
inline Pairs inPairsOwnTime(int pairs, const std::function<double()>& measured,
                            const std::function<void()>& reference)
{
    std::vector<double> ratios, m, r;
    for (int i = 0; i < pairs; ++i) {
        double a = 0, b = 0;
        if (i % 2) {
            b = timeMs(reference);
            a = measured();
        } else {
            a = measured();
            b = timeMs(reference);
        }
        ratios.push_back(a / std::max(b, 1e-6));
        m.push_back(a);
        r.push_back(b);
    }
    return {median(ratios), median(m), median(r)};
}

// The same, each side timed as it runs.
inline Pairs inPairs(int pairs, const std::function<void()>& measured,
                     const std::function<void()>& reference)
{
    return inPairsOwnTime(pairs, [&] { return timeMs(measured); }, reference);
}

// One figure: "name: ratio (goal)", the two medians after it.
inline void report(const char* name, const QString& ratio, const char* goal, const Pairs& p,
                   const char* measuredName = "measured", const char* referenceName = "reference")
{
    std::printf("%s: %s (%s)   [%s %.2f ms, %s %.2f ms]\n", name, qPrintable(ratio), goal,
                measuredName, p.measuredMs, referenceName, p.referenceMs);
    std::fflush(stdout);
}

inline QString times(double ratio) { return QString::number(ratio, 'f', 2) + QLatin1Char('x'); }
inline QString percent(double share) { return QString::number(share * 100, 'f', 1) + QLatin1Char('%'); }

} // namespace bench
