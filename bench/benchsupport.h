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

// `pairs` runs of `measured` and `reference`, side by side, the order alternating.
inline Pairs inPairs(int pairs, const std::function<void()>& measured,
                     const std::function<void()>& reference)
{
    std::vector<double> ratios, m, r;
    for (int i = 0; i < pairs; ++i) {
        double a = 0, b = 0;
        if (i % 2) {
            b = timeMs(reference);
            a = timeMs(measured);
        } else {
            a = timeMs(measured);
            b = timeMs(reference);
        }
        ratios.push_back(a / std::max(b, 1e-6));
        m.push_back(a);
        r.push_back(b);
    }
    return {median(ratios), median(m), median(r)};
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
