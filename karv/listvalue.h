#pragma once
// What a list value means, in one place for the list box, the text outputs, the item count
// and karvtool. A list value is packed: each item is preceded by the separator (code 11).
// A value that does not begin with the separator (one kept from a box of another kind, or
// read from a file) means what a list box makes of it: the separator is put in front, so
// its text up to the first separator is the first item, and the empty value is one empty
// item.

#include <QString>
#include <QStringList>

namespace karv {

struct KarvState;

inline constexpr QChar ItemSep = QChar(11);

// The value as a list box holds it: beginning with the separator.
QString packedList(const QString& value);

// The number of items: the separators of the packed value.
qsizetype listItemCount(const QString& value);

// The items in order, each with the spaces at either end removed, as GetWord cuts them
// with the delimiter pair of two separators.
QStringList listItems(const QString& value);

// Whether a text output writes the list as field lines: its packed value is longer than two
// characters (not empty, nor a single item of at most one character).
bool listWritten(const QString& value);

// The list value `value` with the items '001', '002' ... up to Zeroes(n, 3) appended, in one
// pass: one packing however many items come.
QString withNumberedItems(const QString& value, int n);

// "Добавить N элементов": appends n numbered items to the value of box b at position p (0 is
// the form row) in one change. False when nothing changed (n below 1, no such cell).
bool addNumberedItems(KarvState& s, int p, int b, int n);

} // namespace karv
