#pragma once
// The rules of a printed karv that need no painter: which entries go on paper, where each
// card stands on which page, how wide the columns of the table are and where its pages
// break. Sizes in twips.

#include <vector>

#include "databox/boxgeometry.h"
#include "karv/karvstate.h"

namespace printlayout {

enum class What { ThisEntry, Shown, All };
enum class Form { Cards, Table };

// The list positions printed: the entry shown (none on the form row), the entries the filter
// shows (`shown` by list position, as the filter gives it), or every entry.
std::vector<int> positions(What what, int current, const std::vector<bool>& shown, int entryCount);

// One box of a card as it stands on the card: its place and its layout.
struct PlacedBox {
    int box = 0;
    double left = 0, top = 0;
    boxgeometry::Layout layout;
};

// What a card needs measured: the size of box b's header label, and the natural size of the
// picture of box b in this entry (0 x 0 when there is none).
struct Measure {
    virtual ~Measure() = default;
    virtual boxgeometry::Size header(int b) const = 0;
    virtual boxgeometry::Size picture(int b) const = 0;
};

// The boxes of a card, laid out as the box control lays them out, and the card's bounds:
// everything from the top-left box corner to the bottom-right one.
struct Card {
    std::vector<PlacedBox> boxes;
    boxgeometry::Rect bounds;
};
Card cardOf(const karv::KarvState& s, const Measure& m);

// Where a card stands: on which page (from 0), at which place, and how much it is shrunk to
// fit a page (1: not at all).
struct Placed {
    int page = 0;
    double left = 0, top = 0;
    double scale = 1;
};
// Cards of the given sizes in rows, left to right and top to bottom, `gap` apart, as many on
// a page of `width` x `height` as fit; a card never crosses a page. A card larger than a page
// is shrunk to fit it.
std::vector<Placed> placeCards(const std::vector<boxgeometry::Size>& cards, double width,
                               double height, double gap);

// The widths of the table's columns over `width`: each its wanted width where all fit, else
// a share of the room by its want, never under `least` while there is room for that.
std::vector<double> columnWidths(const std::vector<double>& wanted, double width, double least);

// The page of each row of the table, from 0, the header row repeated at the top of each page
// (`headerHeight`), on pages `height` tall. A row taller than a page has a page of its own.
std::vector<int> pageRows(const std::vector<double>& rowHeights, double height, double headerHeight);

} // namespace printlayout
