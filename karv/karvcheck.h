#pragma once
// Whether a karv file is whole: walks its lines as the writer lays them out and names the
// first line that the writer could not have written. The reader loads such a file as far
// as it goes; this says where it stops being what was saved.

#include <QByteArray>
#include <QString>
#include <optional>

#include "coder/coder.h"

namespace karvfile {

struct Damage {
    int line = 0;     // 1-based line number of the file
    QString field;    // what the line should hold, e.g. "поле 2: вид"
    QString problem;  // what is wrong with it
};

// The first damaged line, or nothing for a whole file. A file is whole when every line
// holds what the writer puts there (numbers that decode and lie within the limits, an
// output order that names each box once, text lines free of the delimiters the encoder
// never writes), nothing is missing, nothing follows the last line and it ends with a line end.
// A lock line that is a damaged hash form (lockpass::damage) is damage too.
std::optional<Damage> findDamage(const QByteArray& bytes, const Coder& cod);

// The 1-based line that holds the lock password, 0 when the file ends before it.
int lockLine(const QByteArray& bytes, const Coder& cod);

} // namespace karvfile
