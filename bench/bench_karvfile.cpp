// Times writing and reading a karv of the largest size (500 entries, 50 boxes) through the
// line format and the encoder, without any file or window.
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <cstdio>

#include "bench/benchsupport.h"
#include "karv/karvfile.h"

namespace {

karv::KarvState maximumKarv(int valueLength)
{
    QRandomGenerator random(7);
    const auto text = [&](int n) { return bench::randomText(random, n); };
    karv::KarvState s;
    s.reset();
    for (int b = 1; b <= karv::MaxBoxes; ++b) {
        s.BoxCount = static_cast<std::int16_t>(b);
        s.Format(b).Kind = static_cast<std::int16_t>(b % 6);
        s.Format(b).HeadPose = static_cast<std::int16_t>(1 + b % 12);
        s.Format(b).Header = text(10);
    }
    for (int p = 0; p < karv::MaxEntries; ++p)
        karv::insertEntryAfter(s, p);
    for (int r = 1; r <= karv::MaxEntries; ++r)
        for (int b = 1; b <= karv::MaxBoxes; ++b)
            s.Values(r, b) = text(valueLength);
    return s;
}

} // namespace

int main()
{
    const Coder cod;
    for (int length : {20, 200}) {
        const karv::KarvState s = maximumKarv(length);
        QByteArray bytes;
        const double write = bench::bestMs(5, [&] { bytes = *karvfile::writeKarv(s, cod); });
        karv::KarvState back;
        const double read = bench::bestMs(5, [&] {
            back.reset();
            karvfile::readKarv(bytes, back, cod, [] { return QString(); });
        });
        const double check = bench::bestMs(5, [&] { (void)karvfile::findUncarried(s); });
        std::printf("500 x 50 values of %3d characters, file %6.2f MB: write %7.1f ms "
                    "(a separate character check %6.1f ms), read %7.1f ms\n",
                    length, bytes.size() / 1e6, write, check, read);
    }
    return 0;
}
