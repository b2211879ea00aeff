#pragma once
// A change of the karv as a step that can be taken back: what a command altered, recorded
// by comparing the state before with the state after, and applied again either way.
//
// The value table is compared cell by cell, the texts' data first (a copied QString shares
// its characters, so the snapshot before costs reference counts, not text); only the cells
// that differ are kept, as are the records of the small tables that differ.

#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "karv/karvstate.h"

namespace karvchange {

// One record of a table that differs: its index (from 1), before and after.
template <typename T>
struct Item {
    int index;
    T before;
    T after;
};

// One value cell that differs.
struct Cell {
    std::int16_t row;
    std::int16_t box;
    QString before;
    QString after;
};

template <typename T>
struct Pair {
    T before;
    T after;
};

struct Change {
    std::vector<Cell> cells;
    std::vector<Item<std::int16_t>> entryOrder;
    std::vector<Item<karv::BoxFormat>> format;
    std::vector<Item<std::int16_t>> outOrder;
    std::optional<Pair<std::int16_t>> entryCount;
    std::optional<Pair<std::int16_t>> boxCount;
    std::optional<Pair<std::int16_t>> titleBox;
    std::optional<Pair<std::int16_t>> formWidth;
    std::optional<Pair<std::int16_t>> formHeight;
    std::optional<Pair<QString>> karvName;
    // The list position shown before and after the step (0 = the form row); the window's.
    int shownBefore = 0;
    int shownAfter = 0;

    // True when the step altered nothing of the karv.
    bool empty() const;
    // True when the box table, the box count, the title box or the output order differ.
    bool touchesLayout() const;
    // What the step holds on to, in bytes: its records and every character of their texts,
    // counted even where the state shares them, so the figure is never below the truth.
    std::size_t bytes() const;
};

// What the karv's texts take in memory, in bytes: every value cell and box record with the
// characters they hold.
std::size_t stateBytes(const karv::KarvState& s);

struct Recorded {
    bool result;     // what the change returned
    Change change;   // what it altered; empty when it altered nothing
};

// Runs `change` on `s` and records what it altered. Changed, the lock, the paths and the
// other fields that are no part of a step are not looked at.
Recorded record(karv::KarvState& s, const std::function<bool(karv::KarvState&)>& change);

enum class Direction { Undo, Redo };

// Puts back the fields the step altered: as they were before it (Undo) or after it (Redo).
void apply(karv::KarvState& s, const Change& c, Direction d);

// Typing: `next` follows `into` in the same cell. True, `into` then covering both, when
// both alter exactly that one value cell and nothing else.
bool mergeTyping(Change& into, const Change& next);

} // namespace karvchange
