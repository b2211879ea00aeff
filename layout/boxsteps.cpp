#include "layout/boxsteps.h"

#include <algorithm>
#include <cmath>

namespace layout {

namespace {

bool isBox(const karv::KarvState& s, int b)
{
    return b >= 1 && b <= s.BoxCount;
}

} // namespace

std::int16_t storedTwips(double tw)
{
    return static_cast<std::int16_t>(std::clamp<double>(std::lround(tw), 0, karv::MaxTwips));
}

bool addBox(karv::KarvState& s, const karv::BoxFormat& f, bool titled)
{
    const int k = s.BoxCount;
    if (k >= karv::MaxAddedBoxes)
        return false;
    if (titled && k == 0)
        s.TitleBox = 1;
    s.BoxCount = static_cast<std::int16_t>(k + 1);
    s.OutOrder(k + 1) = static_cast<std::int16_t>(k + 1);
    s.Format(k + 1) = f;
    return true;
}

bool retypeBox(karv::KarvState& s, int b, int kind, const QString& formValue)
{
    if (!isBox(s, b))
        return false;
    karv::BoxFormat& f = s.Format(b);
    const karv::BoxFormat before = f;
    f.Kind = static_cast<std::int16_t>(kind);
    f.FormValue = formValue;
    const bool untitled =
        kind == karv::KindList || kind == karv::KindPicture || kind == karv::KindWord;
    const bool titleGoes = s.TitleBox == b && untitled;
    if (titleGoes)
        s.TitleBox = karv::NoTitleBox;
    return titleGoes || !(f == before);
}

bool setHeadPose(karv::KarvState& s, int b, int pose)
{
    if (!isBox(s, b) || s.Format(b).HeadPose == pose)
        return false;
    s.Format(b).HeadPose = static_cast<std::int16_t>(pose);
    return true;
}

bool setHeader(karv::KarvState& s, int b, const QString& header)
{
    if (!isBox(s, b) || s.Format(b).Header == header)
        return false;
    s.Format(b).Header = header;
    return true;
}

bool placeBox(karv::KarvState& s, int b, double left, double top)
{
    if (!isBox(s, b))
        return false;
    karv::BoxFormat& f = s.Format(b);
    const std::int16_t x = storedTwips(left);
    const std::int16_t y = storedTwips(top);
    if (f.Left == x && f.Top == y)
        return false;
    f.Left = x;
    f.Top = y;
    return true;
}

bool setTitle(karv::KarvState& s, int b)
{
    if ((b != karv::NoTitleBox && !isBox(s, b)) || s.TitleBox == b)
        return false;
    s.TitleBox = static_cast<std::int16_t>(b);
    return true;
}

bool renameKarv(karv::KarvState& s, const QString& name)
{
    bool changed = s.KarvName != name;
    s.KarvName = name;
    const QString folder = QStringLiteral(".\\") + name + QLatin1Char('\\');
    for (int b = 1; b <= s.BoxCount; ++b) {
        if (s.Format(b).Kind != karv::KindPicture)
            continue;
        for (int p = 1; p <= s.EntryCount; ++p) {
            QString& v = s.Values(s.EntryOrder(p), b);
            const qsizetype slash = v.indexOf(QLatin1Char('\\'), 2);
            if (slash < 0)
                continue;
            const QString renamed = folder + v.mid(slash);
            if (renamed != v) {
                v = renamed;
                changed = true;
            }
        }
    }
    return changed;
}

bool picturesInAFolder(const karv::KarvState& s)
{
    for (int b = 1; b <= s.BoxCount; ++b)
        if (s.Format(b).Kind == karv::KindPicture)
            for (int p = 1; p <= s.EntryCount; ++p)
                if (s.Values(s.EntryOrder(p), b).indexOf(QLatin1Char('\\'), 2) >= 0)
                    return true;
    return false;
}

QStringList pictureValues(const karv::KarvState& s)
{
    QStringList values;
    for (int b = 1; b <= s.BoxCount; ++b)
        if (s.Format(b).Kind == karv::KindPicture)
            for (int p = 1; p <= s.EntryCount; ++p)
                if (const QString& v = s.Values(s.EntryOrder(p), b); !v.isEmpty())
                    values << v;
    return values;
}

} // namespace layout
