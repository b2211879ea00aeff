#pragma once
// Searching every box of the entries: the text a value offers to a search, the folding that
// makes "Ёлка" match "елка", the next entry after a position that holds a text, and the
// positions a filter of the entry list keeps. The window passes the kind of each box as its
// control reports it, since the box table is only a snapshot while the layout is edited.

#include <QString>
#include <optional>
#include <vector>

#include "karv/karvstate.h"

namespace findall {

// The kinds of boxes 1..BoxCount (index b - 1) as the box table records them.
std::vector<int> formatKinds(const karv::KarvState& s);

// Lower case, with ё taken as е; Latin and Cyrillic alike.
QString fold(const QString& text);

// The part of a value a search looks at: a picture by its file name (what follows the last
// backslash or slash), a word box not at all (its value is never shown), every other kind
// whole, the lines of a text and the items of a list included.
QStringView searchedPart(int kind, const QString& value);

// True when `value` of a box of `kind` holds `folded` (a text already folded) in any case,
// ё and е alike. An empty `folded` is held by every value.
bool holds(int kind, const QString& value, const QString& folded);

// The first box, in output order, whose value in the entry at list position p holds
// `folded`; 0 when none does.
int matchingBox(const karv::KarvState& s, const std::vector<int>& kinds, int p,
                const QString& folded);

struct Hit {
    int position = 0;   // list position of the entry found
    int box = 0;        // the box that holds the text; 0 for an empty text
};

// The first entry after `current` (0 = the form row) whose values hold `text`, going round
// to entry 1 and ending with `current` itself, as the title search does; an empty text
// finds the next entry. Nothing when no entry holds it.
std::optional<Hit> findNext(const karv::KarvState& s, const std::vector<int>& kinds,
                            int current, const QString& text);

// Which list positions a filter for `text` shows: index 0 (the form row) always, index p
// when the entry at p holds `text` in one of its boxes. An empty text shows every one.
std::vector<bool> filterShown(const karv::KarvState& s, const std::vector<int>& kinds,
                              const QString& text);

// How many entries hold `text` in one of their boxes, as the search in every box finds them.
int countHolding(const karv::KarvState& s, const std::vector<int>& kinds, const QString& text);

// The list position to show under a filter that shows `shown`: `current` where it is shown
// (or is the form row), else the first entry shown, else the form row.
int keptPosition(const std::vector<bool>& shown, int current);

// Where `text` stands in `value` of a box of `kind`, folded as the search folds: the start
// in `value` and the length; nothing where the part searched does not hold it (a word box,
// an empty text).
struct Span {
    int start = 0;
    int length = 0;
};
std::optional<Span> spanOf(int kind, const QString& value, const QString& text);

} // namespace findall
