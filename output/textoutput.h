#pragma once
// The text outputs: the short list, the detailed list and this entry, built from the karv
// state as the text of the file (CR LF after every line), and their Windows-1251 bytes.
// Nothing here touches a file or a widget.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "karv/karvstate.h"

namespace output {

// A box as its control shows it while the program runs: its header and the kind the
// control reports (a number box reports the phrase kind). Index b - 1 is box number b.
struct OutputBox {
    QString header;
    int kind = karv::KindWord;
};

// Where a character that Windows-1251 lacks stands in an output, the first in file order.
struct Unwritable {
    int position = 0;      // list position of the entry; 0 for a box header
    int box = 0;           // box number
    QString character;     // the character itself (both halves of a surrogate pair)
};

struct OutputText {
    QString text;                           // the whole file, CR LF after every line
    std::optional<Unwritable> unwritable;   // set when the text cannot be written as it is
};

// "N записей в карве.", an empty line, then the entry line of every entry in list order.
OutputText shortList(const karv::KarvState& s);
// The same of the entries at the given list positions only (those a filter shows), each
// with its own number: N is how many are written.
OutputText shortList(const karv::KarvState& s, const std::vector<int>& positions);

// The count line, an empty line, then per entry its entry line, the field lines of the
// boxes at the chosen output positions (1-based, increasing) and an empty line. Fields are
// written only when the karv has a title box; the title box and picture boxes never.
OutputText longList(const karv::KarvState& s, const QList<OutputBox>& boxes,
                    const QList<int>& chosenPositions);
// The same of the entries at the given list positions only.
OutputText longList(const karv::KarvState& s, const QList<OutputBox>& boxes,
                    const QList<int>& chosenPositions, const std::vector<int>& positions);

// Every list position 1..EntryCount.
std::vector<int> allPositions(const karv::KarvState& s);

// The entry at list position p with every field in output order, a text field followed by
// an empty line. Nothing for a position that is not an entry.
std::optional<OutputText> thisEntry(const karv::KarvState& s, const QList<OutputBox>& boxes,
                                    int p);

// The output positions the fields dialog chose, given its selected line indexes: line i
// stands for position i + 1; lines outside 0..boxCount - 1 and repeats are dropped.
QList<int> chosenPositions(const QList<int>& selectedLines, int boxCount);

// The first character of `text` that Windows-1251 cannot hold, or -1.
qsizetype firstUnwritable(const QString& text);

// Where the first such character of `text`, a piece of entry `position` and box `box`, is.
std::optional<Unwritable> unwritableIn(const QString& text, int position, int box);

// The message that tells the user where such a character is. `boxes` gives the headers.
QString unwritableMessage(const Unwritable& u, const QList<OutputBox>& boxes);

// The bytes of an output file. Only for a text without an unwritable character.
QByteArray fileBytes(const QString& text);

} // namespace output
