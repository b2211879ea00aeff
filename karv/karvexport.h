#pragma once
// The entries of a karv as a spreadsheet table (CSV) or as JSON, for other programs. One
// column per box, in the output order; nothing here writes a karv.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "karv/karvfile.h"
#include "karv/karvstate.h"

namespace karvexport {

// The English name of a box kind as the export names it ("phrase", "list", ...).
QString kindName(int kind);

// A value as one cell: list items joined by "; ", every other value as stored (a picture
// value is its path).
QString cellText(const karv::KarvState& s, int row, int box);

// How the cells are written: exactly as the karv holds them, for scripts and for importing
// again; or for a spreadsheet program, which takes a cell beginning with '=', '+', '-', '@',
// a tab or a carriage return for a formula: such a cell gets a "'" in front, so that it is
// shown as text and never run.
enum class Cells { Exact, Spreadsheet };

// A cell as a spreadsheet is given it.
QString spreadsheetCell(const QString& cell);

// UTF-8 with a byte-order mark, a header row of the box headers, then one row per entry in
// list order; every field quoted, rows ending in CR LF. Multi-line values keep their CR LF.
QByteArray toCsv(const karv::KarvState& s, Cells cells = Cells::Exact);

// UTF-8 JSON: the karv's name, its format number, the boxes in output order (number,
// header, kind, whether it is the title box) and the entries in list order, each an array
// of values in that order; a list value is an array of its items.
QByteArray toJson(const karv::KarvState& s, karvfile::FileFormat format);

} // namespace karvexport
