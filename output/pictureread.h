#pragma once
// A picture file read whole, for what takes a picture out of a box's way (printing, the PDF,
// the check of a chosen picture): opened as the boxes open theirs, so a FIFO never blocks and
// the file's size is bounded, and decoded only when its header says it fits in what all the
// pictures shown together may take.

#include <QImage>
#include <QString>

namespace pictureread {

// The picture at `path`, or a null image when it is none, or over a bound.
QImage readBounded(const QString& path);

} // namespace pictureread
