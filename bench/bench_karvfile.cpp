// Times writing and reading a karv of the largest size (500 entries, 50 boxes) through the
// line format and the encoder, without any file or window.
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <cstdio>

#include "bench/benchsupport.h"
#include "karv/karvfile.h"
#include "tests/support/karvbuilder.h"

namespace {

karv::KarvState maximumKarv(int valueLength)
{
    QRandomGenerator random(7);
    const auto text = [&](int n) { return bench::randomText(random, n); };
    karvtest::KarvBuilder k;
    for (int b = 1; b <= karv::MaxBoxes; ++b)
        k.box(b % 6, text(10), 0, 0, 1 + b % 12);
    for (int r = 1; r <= karv::MaxEntries; ++r) {
        QStringList values;
        for (int b = 1; b <= karv::MaxBoxes; ++b)
            values << text(valueLength);
        k.entry(values);
    }
    return k.state();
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
