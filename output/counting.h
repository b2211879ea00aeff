#pragma once
// Counting the entries by their title values: the occurrences of typed words, the empty and
// the non-empty titles, and the report of how often each title occurs. Every function reads
// rows 1..EntryCount of the title box; without a title box there is nothing to count.

#include <QList>
#include <QString>
#include <vector>

#include "karv/karvstate.h"
#include "output/textoutput.h"

namespace output {

// count / total * 100 rounded to 15 significant digits, in plain decimal notation without
// a "0" before the point, trailing zeros or a point for whole numbers, cut to its first five
// characters: 1 of 3 gives "33.33", 1 of 500 ".2". Of no entries at all it is "0".
QString percentText(long long count, int total);

// The rows counted: every entry's row, or those of the entries at the given list positions
// (the entries a filter shows), in row order.
std::vector<int> allRows(const karv::KarvState& s);
std::vector<int> rowsOf(const karv::KarvState& s, const std::vector<int>& positions);

// The words of `typed` joined by "+" (leading spaces dropped; the words end at the first
// empty one), each counted on its own: the number of titles holding it, ignoring case.
long long countWords(const karv::KarvState& s, const QString& typed);
int countEmpty(const karv::KarvState& s);
int countFull(const karv::KarvState& s);
// The same over the given rows only.
long long countWords(const karv::KarvState& s, const QString& typed, const std::vector<int>& rows);
int countEmpty(const karv::KarvState& s, const std::vector<int>& rows);

// "Найдено 5 вхождений (50%).", "Найдено 4 пустых (40%).", "Найдено 6 непустых (60%)."
QString wordsMessage(long long count, int total);
QString emptyMessage(int count, int total);
QString fullMessage(int count, int total);

// One line of the report: the title value met first (an empty one as "Пустые"), how many
// titles equal it ignoring case, and the row where it was met first.
struct ReportGroup {
    QString name;
    int count = 0;
    int firstRow = 0;

    bool operator==(const ReportGroup&) const = default;
};

// The groups in row order of their first title, then sorted by count, largest first,
// groups of equal count keeping that order.
QList<ReportGroup> reportGroups(const karv::KarvState& s);

// The same groups of the values of box b in the given rows. `byItems`: a list box, each of
// whose items counts as a value of its own; an entry counts once for an item it holds twice
// (ignoring case), and an entry without a non-empty item counts as "Пустые".
QList<ReportGroup> reportGroups(const karv::KarvState& s, int b, bool byItems,
                                const std::vector<int>& rows);

// "Кот: 3 (60%)." per group, joined by CR LF, no line end after the last.
QString reportText(const QList<ReportGroup>& groups, int total);

// The report file: the report text and one line end, with the list position and title
// box of a group name the code page cannot hold.
OutputText reportFile(const karv::KarvState& s, const QList<ReportGroup>& groups);
// The same for a report of box b over `total` entries.
OutputText reportFile(const karv::KarvState& s, const QList<ReportGroup>& groups, int b,
                      int total);

} // namespace output
