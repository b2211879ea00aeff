#pragma once
// Painting a karv on paper or into a PDF: its entries as cards, each laid out as on the
// window (headers at their places, the values, the pictures in their boxes), or as a table
// of the boxes in output order. The same painter serves the printer and the PDF file; the
// rules of what goes where are in printlayout.

#include <QFont>
#include <QString>
#include <QStringList>
#include <vector>

#include "karv/karvstate.h"
#include "output/printlayout.h"

class QPagedPaintDevice;

namespace karvprint {

struct Job {
    printlayout::Form form = printlayout::Form::Cards;
    std::vector<int> positions;   // the list positions printed, in order
    QStringList pictureFolders;   // where relative picture values are looked for
    QFont font;                   // the face; its size is set here
};

// Paints `job` onto `device`, a page after another; false when nothing could be painted.
bool paint(QPagedPaintDevice& device, const karv::KarvState& s, const Job& job);

// The job as PDF bytes on A4 portrait: its text is text (the fonts embedded, searchable) and
// its pictures are at their own resolution. Empty when it could not be made.
QByteArray pdfBytes(const karv::KarvState& s, const Job& job);

} // namespace karvprint
