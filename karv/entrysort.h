#pragma once
// Putting the entries in order by the values of one box: numbers as numbers in a number
// box, other texts by the Russian collation, empty values last whichever the direction, and
// entries that compare equal kept in the order they had. Only EntryOrder changes; every
// entry keeps its row.

#include <QString>
#include <optional>
#include <vector>

#include "karv/karvstate.h"

namespace entrysort {

// The number a value of a number box reads as: digits with an optional sign and one "." or
// "," before the decimals, spaces around it allowed. Nothing for any other text.
std::optional<double> numberOf(const QString& value);

// The text a value is ordered by: the items of a list one after another, every other value
// as it is.
QString orderText(int kind, const QString& value);

// The list positions `positions` ordered by box b of the kind `kind`, by the rules above:
// what the entries table shows when a column is clicked, and what sortEntries stores.
std::vector<int> orderedPositions(const karv::KarvState& s, const std::vector<int>& positions,
                                  int b, int kind, bool descending);

// Reorders EntryOrder(1..EntryCount) by box b, whose kind is `kind` (a number box by its
// numbers, the values that are no number after them in text order). True when the order
// changed; a box outside 1..BoxCount changes nothing.
bool sortEntries(karv::KarvState& s, int b, int kind, bool descending);

} // namespace entrysort
