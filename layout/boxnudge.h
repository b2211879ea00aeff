#pragma once
// Moving a box with the keyboard: the same rules as a drop, a step at a time.

#include <QPointF>
#include <optional>

#include "karv/karvstate.h"

namespace layout {

// Alt with an arrow key moves a box by this many twips; with Shift as well, by one pixel.
inline constexpr int NudgeStep = 120;

// Where a box at `from` lands when it is moved by (dx, dy) twips: as if it were dropped there
// held at its corner, so never left of FreeLeft nor above FreeTop, in single precision.
QPointF nudgePlace(QPointF from, double dx, double dy);

// Moves box number b, now at `from` on the window, by (dx, dy): its record in the box table
// takes the new place in whole twips, as the snapshot after a drop takes it. The new place,
// or nothing when the box stays where it is (against the border of the free part) or b is
// not a box.
std::optional<QPointF> nudgeBox(karv::KarvState& s, int b, QPointF from, double dx, double dy);

} // namespace layout
