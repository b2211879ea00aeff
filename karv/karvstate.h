#pragma once
// The whole state of the one open karv, owned by the main window.

#include <QSharedData>
#include <QSharedDataPointer>
#include <QString>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "karv/boxkind.h"

namespace karv {

inline constexpr int MaxEntries = 500;     // entries (rows of the value table)
inline constexpr int MaxBoxes = 50;        // boxes a karv may hold (a loaded file may bring 50)
inline constexpr int MaxAddedBoxes = 49;   // boxes the add buttons create at the most
inline constexpr int NoTitleBox = -1;
inline constexpr int DesignWidth = 8880;   // outer window size in twips after a reset
inline constexpr int DesignHeight = 7725;
inline constexpr int MaxTwips = 32767;     // the largest number a karv file can hold

inline const QString FormRowText = QStringLiteral("000 Форма");

// Box kinds, as the box control numbers them.
using box::BoxKind;
using enum box::BoxKind;

// On the control a number box is a phrase box of exactly this width.
inline constexpr int NumberBoxLength = 500;

// One record of the box table.
struct BoxFormat {
    std::int16_t Kind = 0;
    QString Header;
    std::int16_t HeadPose = 0;
    QString FormValue;
    std::int16_t Left = 0;
    std::int16_t Top = 0;

    bool operator==(const BoxFormat&) const = default;
};

// A fixed-size array indexed from 1, as every table of the karv is.
template <typename T, int N>
class OneBased {
public:
    T& operator()(int i) { return items_.at(check(i) - 1); }
    const T& operator()(int i) const { return items_.at(check(i) - 1); }
    void fill(const T& v) { items_.fill(v); }
    static constexpr int size() { return N; }
    bool operator==(const OneBased&) const = default;

private:
    static int check(int i)
    {
        if (i < 1 || i > N)
            throw std::out_of_range("index outside 1.." + std::to_string(N));
        return i;
    }
    std::array<T, N> items_{};
};

// Values(row, box): rows 1..500, boxes 1..50. Copies share their rows until one of them
// writes to a row, which then becomes its own: the history, the saved karv and a load
// each keep a copy of the whole table, and a copy costs a pointer per row. A row is written
// through the non-const accessor only, so read through a const table where nothing is
// written. A reference to a value lasts until its row is next written or let go of: keep a
// copy of the text (it shares the characters) across a change of the karv.
class ValueTable {
public:
    ValueTable();
    QString& operator()(int row, int box) { return rows_[rowIndex(row)]->cells[boxIndex(box)]; }
    const QString& operator()(int row, int box) const
    {
        return rows_[rowIndex(row)]->cells[boxIndex(box)];
    }
    void clear();
    // True when row `row` of both tables is one shared copy, so holds the same values.
    bool sharesRow(const ValueTable& other, int row) const
    {
        return rows_[rowIndex(row)].constData() == other.rows_[rowIndex(row)].constData();
    }
    bool operator==(const ValueTable& other) const;

private:
    struct Row : QSharedData {
        std::array<QString, MaxBoxes> cells;
    };
    static std::size_t rowIndex(int row)
    {
        if (row < 1 || row > MaxEntries)
            throw std::out_of_range("value cell outside the table");
        return static_cast<std::size_t>(row - 1);
    }
    static std::size_t boxIndex(int box)
    {
        if (box < 1 || box > MaxBoxes)
            throw std::out_of_range("value cell outside the table");
        return static_cast<std::size_t>(box - 1);
    }
    static const QSharedDataPointer<Row>& emptyRow();
    std::vector<QSharedDataPointer<Row>> rows_;
};

struct KarvState {
    ValueTable Values;
    std::int16_t EntryCount = 0;
    OneBased<std::int16_t, MaxEntries> EntryOrder;   // row of the entry at list position p
    OneBased<BoxFormat, MaxBoxes> Format;
    std::int16_t BoxCount = 0;
    std::int16_t TitleBox = NoTitleBox;
    OneBased<std::int16_t, MaxBoxes> OutOrder;       // box number that comes k-th in output
    std::int16_t FormWidth = 0;
    std::int16_t FormHeight = 0;
    bool Editable = true;
    bool FormEdit = true;
    QString LockPass;      // one-way form only, empty = no password
    QString KarvName = QStringLiteral("New");
    QString KarvPath;
    QString StartDir;
    // The folder of the karv file last loaded or saved, empty while the karv has none; its
    // picture folder lies there, and relative picture values are looked for there too.
    QString KarvFolder;
    bool Changed = false;
    QString SearchWord;
    QString ListBuffer;
    std::int16_t MenuBox = 0;
    std::int16_t GrabX = 0;
    std::int16_t GrabY = 0;

    KarvState();

    // The fields that Reset empties; the box table, EntryOrder, OutOrder, KarvName,
    // StartDir, SearchWord, ListBuffer and the menu and grab fields keep their values.
    void reset();
};

// The entry order. Each keeps invariant 1: positions 1..EntryCount hold the rows
// 1..EntryCount, each once.

// Inserts a new entry after list position `current` (0 = the form row) and fills its row
// from the form values. Returns the new entry's position, or 0 when 500 entries exist.
int insertEntryAfter(KarvState& s, int current);

// Removes the entry at position p (1..EntryCount). The entry in the highest row moves into
// the freed row, which keeps invariant 1. Returns false when p is not an entry.
bool removeEntry(KarvState& s, int p);

// Exchanges the entries at positions p and p + 1; false when either is not an entry.
bool exchangeEntries(KarvState& s, int p);

// Stores a box's value for list position p (0 = the form row) and box b. Only a value that
// differs from the cell is a change: then the cell takes it, Changed is set and the result
// is true. A value equal to the cell (an entry being shown) changes nothing.
bool storeValue(KarvState& s, int p, int b, const QString& value);

// Decimal text of n with leading zeros up to width w; a longer text is returned whole.
QString Zeroes(int n, int w);

} // namespace karv
