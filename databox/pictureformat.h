#pragma once
// Which picture formats Qt reads with its own code, told from a file's first bytes. Asking
// every image format plugin whether it reads a file loads them all; a PNG or BMP picture
// needs none of them.

#include <QByteArray>

namespace pictureformat {

// The first bytes a format is told by, at most.
inline constexpr qsizetype HeadBytes = 8;

// "png" or "bmp" for a file whose first bytes (`head`) are those of that format, or nothing:
// then the plugins decide.
QByteArray builtInFormat(const QByteArray& head);

} // namespace pictureformat
