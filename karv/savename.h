#pragma once
// The names a karv save writes: the file chosen in the save dialog and the copy of the
// previous file kept beside it.

#include <QString>

namespace karvfile {

// A chosen name without an extension gains ".karv", so that the open dialog, which lists
// karv files, finds it again; any other name stays as chosen.
QString withKarvExtension(const QString& path);

// The one copy of the previous file that a save keeps before replacing it: NAME.karv~.
QString backupName(const QString& path);

} // namespace karvfile
