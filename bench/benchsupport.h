#pragma once
// Shared pieces of the karv benchmarks: random value text and a best-of-N timer.

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QString>
#include <algorithm>
#include <functional>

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

// The fastest of `runs` runs of `work`, in milliseconds.
inline double bestMs(int runs, const std::function<void()>& work)
{
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        best = std::min(best, static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    return best;
}

} // namespace bench
