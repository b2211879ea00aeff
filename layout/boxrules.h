#pragma once
// The layout editor's rules that need no window: removing a box from the karv, where a
// dropped box lands, the count of "add N items", and the output order.

#include <QList>
#include <QPointF>
#include <QString>
#include <cstdint>
#include <optional>

#include "karv/karvstate.h"

namespace layout {

// The free part of the window: no box is placed or dropped left of or above it.
inline constexpr int FreeLeft = 2200;
inline constexpr int FreeTop = 900;

// A list box holds at most this many items.
inline constexpr int MaxListItems = 32767;

// A coordinate of the grab point: the nearest integer, halves to even, kept in 16 bits.
std::int16_t grabCoordinate(double v);

// Where a box lands when the mouse is let go at window point (x, y) with the box grabbed at
// (grabX, grabY): the grabbed point stays under the mouse, never left of FreeLeft nor above
// FreeTop. The arithmetic is single precision, as the control's place is.
QPointF dropPlace(double x, double y, int grabX, int grabY);

// What the title box becomes when removing box number b.
struct Removal {
    int oldTitle;    // TitleBox before
    int newTitle;    // TitleBox after
};

// Removes box number b (1..BoxCount) from the karv: the value columns and the box table
// records above it move down one, the last column is emptied, BoxCount drops by one, the
// title box follows its box (or is gone with it) and OutOrder loses b, the box numbers
// above b counting one lower. The controls are the caller's. Nothing happens for a b that
// is not a box.
std::optional<Removal> removeBox(karv::KarvState& s, int b);

// The number at the start of a text as the prompt's answer gives it: blanks are passed
// over, then an optional sign, digits, a decimal point and an exponent are read up to the
// first other character. A text without a number reads as 0.
double leadingNumber(const QString& text);

// The count of "add N items": the nearest integer, halves to even. Nothing when it does not
// fit 16 bits or when `existing` items and the new ones would be more than a list holds;
// a count of 0 or below adds nothing.
struct AddCount {
    int n = 0;          // items to add, 0 or more
    bool refused = false;
};
AddCount addCount(const QString& text, int existing);

// Moves line i of an order by d (-1 up, +1 down), exchanging it with its neighbour. The
// line's new index, or nothing when it would leave the order.
std::optional<int> moveLine(QList<int>& order, int i, int d);

// The box numbers of OutOrder(1..BoxCount), in output order.
QList<int> outputOrder(const karv::KarvState& s);

// Applies the order dialog's answer, given as indexes into the old output order. True when
// OutOrder changed. An answer that is not a rearrangement of all the lines changes nothing.
bool applyOrder(karv::KarvState& s, const QList<int>& indexes);

} // namespace layout
