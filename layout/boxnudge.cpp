/*
 * Moves a box by a step as if dropped while held at its corner, sharing dropPlace's limits.
 */
#include "layout/boxnudge.h"

#include <algorithm>
#include <cmath>

#include "layout/boxrules.h"

namespace layout {

QPointF nudgePlace(QPointF from, double dx, double dy)
{
    return dropPlace(from.x() + dx, from.y() + dy, 0, 0);
}

std::optional<QPointF> nudgeBox(karv::KarvState& s, int b, QPointF from, double dx, double dy)
{
    if (b < 1 || b > s.BoxCount)
        return std::nullopt;
    const QPointF to = nudgePlace(from, dx, dy);
    if (to == from)
        return std::nullopt;
    // Only the record is rounded: a place of 1000.5 is stored as 1001, while the caller gets
    // 1000.5 back.
    auto stored = [](double tw) {
        return static_cast<std::int16_t>(std::clamp<double>(std::lround(tw), 0, karv::MaxTwips));
    };
    s.Format(b).Left = stored(to.x());
    s.Format(b).Top = stored(to.y());
    return to;
}

} // namespace layout
