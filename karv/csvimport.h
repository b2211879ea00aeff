#pragma once
// Bringing a spreadsheet table (CSV) in as a new karv: the bytes read as UTF-8 (with or
// without a byte-order mark) or Windows-1251, comma or semicolon found from the header row,
// quoted fields with line breaks; the first row gives the headers. Each column becomes a box
// and each further row an entry. Every refusal is found before anything is built, so a
// table that cannot become a karv leaves nothing behind.

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <variant>

#include "karv/karvstate.h"

namespace csvimport {

enum class Encoding { Detect, Utf8, Cp1251 };

// The most columns a table may have: as many boxes as the add commands make.
inline constexpr int MaxColumns = karv::MaxAddedBoxes;
// The largest whole number a number box takes from a table, and the smallest.
inline constexpr int MaxNumber = 32767;
inline constexpr int MinNumber = -32768;

// The encoding of the bytes: a byte-order mark means UTF-8, so does text that is valid UTF-8,
// and so does text whose valid UTF-8 sequences outnumber the bytes that begin none (a UTF-8
// table with a row of another encoding, which is then refused at that row); anything else
// is Windows-1251.
Encoding detectEncoding(const QByteArray& bytes);

// The text of the bytes in `wanted`, or in the encoding detected; `used` tells which was taken.
QString decode(const QByteArray& bytes, Encoding wanted, Encoding* used = nullptr);

struct Column {
    QString header;
    int kind = karv::KindPhrase;   // phrase, text (a value holds a line break) or number
};

struct Table {
    QList<Column> columns;
    QList<QStringList> rows;   // one per entry, as many fields as there are columns
};

// The table of a CSV file (comma or semicolon, whichever the header row holds more of outside
// quotes; quoted fields may hold separators, doubled quotes and line breaks, which become
// CR LF; blank lines are passed over), checked against everything a karv holds: at least one
// column, at most MaxColumns, at most MaxEntries rows, no empty header, every row as long as
// the header row, every field valid in the encoding, every text within what the karv file
// carries (Windows-1251, no control codes). Reading stops at the first refusal, so no more of
// the file is read or kept than a karv holds. The error text names the row and the column.
std::variant<Table, QString> readTable(const QByteArray& bytes, Encoding wanted = Encoding::Detect);

// The name a karv made from the table file `path` gets: the file's name without its
// extension, a name that is not UTF-8 read as the other file names are (nativename::shown).
// The caller checks that the karv can carry it.
QString nameOfTable(const QString& path);

// Where the boxes of a table stand, left to right in rows from the top, each under its header;
// the window grows to hold them, in breadth first.
struct Placement {
    QList<QPoint> places;   // twips, one per column
    int formWidth = karv::DesignWidth;
    int formHeight = karv::DesignHeight;
};
Placement placeBoxes(const Table& t);

// Makes `s` (already reset) the karv of the table, named `name`: one box per column with its
// header at the top left, the first column the title box, the columns' order the output
// order, one entry per row in the table's order. The karv is editable and unchanged; the
// caller marks it changed.
void fillKarv(const Table& t, const QString& name, karv::KarvState& s);

} // namespace csvimport
