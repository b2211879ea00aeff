// libFuzzer target for the karv file reader: any bytes must load without a fault and leave
// the state within its limits; what was loaded must save, and come back unchanged from the
// saved file. The plausibility check runs too, but the reader must stand any bytes.
#include <array>
#include <cstdio>
#include <cstdlib>

#include "karv/karvfile.h"
#include "karv/karvinput.h"
#include "karv/lockpass.h"

namespace {

using karv::KarvState;

void require(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

// Reads and cleans into `s` as the window's load does; `dropped` tells whether cleaning
// changed anything. The states are kept between runs (a karv holds 25,000 cells): every
// table is emptied first, so no run sees what the one before left.
void empty(KarvState& s)
{
    // As KarvState::reset, but only the cells a load can have filled are emptied: after a
    // load the rows are the positions, so they lie within the counts. Emptying all 25,000
    // cells would cost most of a short run.
    for (int p = 1; p <= s.EntryCount; ++p)
        for (int b = 1; b <= s.BoxCount; ++b)
            s.Values(p, b) = QString();
    s.EntryCount = 0;
    s.BoxCount = 0;
    s.FormWidth = karv::DesignWidth;
    s.FormHeight = karv::DesignHeight;
    s.TitleBox = karv::NoTitleBox;
    s.LockPass.clear();
    s.Format.fill({});
    s.EntryOrder.fill(0);
    s.OutOrder.fill(0);
    s.KarvName = QStringLiteral("New");
}

void load(const QByteArray& bytes, KarvState& s, bool* dropped = nullptr)
{
    empty(s);
    const karvfile::FileFormat format =
        karvfile::readKarv(bytes, s, Coder(), [] { return QStringLiteral("F"); });
    lockpass::dropDamaged(s.LockPass);
    const bool any = !karvinput::cleanLoaded(s, format == karvfile::FileFormat::Current).empty();
    if (dropped)
        *dropped = any;
}

void checkSound(const KarvState& s)
{
    require(s.BoxCount >= 0 && s.BoxCount <= karv::MaxBoxes, "box count");
    require(s.EntryCount >= 0 && s.EntryCount <= karv::MaxEntries, "entry count");
    require(s.TitleBox == karv::NoTitleBox || (s.TitleBox >= 1 && s.TitleBox <= s.BoxCount),
            "title box");
    require(s.FormWidth > 0 && s.FormHeight > 0, "window size");
    for (int p = 1; p <= s.EntryCount; ++p)
        require(s.EntryOrder(p) == p, "entry order");
    std::array<bool, karv::MaxBoxes + 1> named{};
    for (int b = 1; b <= s.BoxCount; ++b) {
        const karv::BoxFormat& f = s.Format(b);
        require(f.Kind >= 0 && f.Kind <= 5 && f.HeadPose >= 1 && f.HeadPose <= 12, "box record");
        require(f.Left >= 0 && f.Top >= 0, "box place");
        const int k = s.OutOrder(b);
        require(k >= 1 && k <= s.BoxCount && !named[static_cast<std::size_t>(k)], "output order");
        named[static_cast<std::size_t>(k)] = true;
    }
}

void checkSame(const KarvState& a, const KarvState& b)
{
    require(a.KarvName == b.KarvName && a.BoxCount == b.BoxCount && a.EntryCount == b.EntryCount,
            "round trip: name and counts");
    require(a.FormWidth == b.FormWidth && a.FormHeight == b.FormHeight, "round trip: size");
    require(a.TitleBox == b.TitleBox && a.LockPass == b.LockPass, "round trip: title, password");
    for (int box = 1; box <= a.BoxCount; ++box) {
        require(a.Format(box) == b.Format(box), "round trip: box record");
        require(a.OutOrder(box) == b.OutOrder(box), "round trip: output order");
        for (int p = 1; p <= a.EntryCount; ++p)
            require(a.Values(p, box) == b.Values(p, box), "round trip: value");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    static KarvState first;
    static KarvState second;
    karvinput::looksLikeKarv(bytes, Coder());
    load(bytes, first);
    checkSound(first);
    const std::optional<QByteArray> saved = karvfile::writeKarv(first, Coder());
    require(saved.has_value(), "a loaded karv saves");
    bool dropped = false;
    load(*saved, second, &dropped);
    require(!dropped, "a saved karv loads without loss");
    checkSame(first, second);
    // Nothing of this run outlives it, so the fuzzer's leak check sees none.
    empty(first);
    empty(second);
    return 0;
}
