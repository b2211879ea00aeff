#pragma once
// File names as the system keeps them: bytes. A name that is valid UTF-8 is the QString Qt
// makes of it; a byte that is not (an old Windows-1251 name on a UTF-8 system) is carried in
// the QString as one of the code points U+DC80..U+DCFF, so the name goes back to the same
// bytes and the file can still be opened. Every open, stat and rename of a karv or a text
// output goes through encode().

#include <QByteArray>
#include <QString>

namespace nativename {

// The QString of a name as the system passes it (a command-line argument, a directory entry).
QString decode(const QByteArray& name);
// The bytes of that name again.
QByteArray encode(const QString& name);
// The name for a message: carried bytes are read as Windows-1251, which is what such names
// usually are.
QString shown(const QString& name);

// A name that came through Qt's own decoding (a file dialog), which turns bytes that are not
// UTF-8 into U+FFFD: the one file of its folder that decodes to it, under its real bytes, or
// the name as it was when there is none or more than one.
QString found(const QString& name);

} // namespace nativename
