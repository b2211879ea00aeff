#pragma once
// Writing a file whole: the new content goes beside the old file and replaces it only once
// every byte is on disk, so a write that fails leaves the old file as it was.

#include <QByteArray>
#include <QString>

class QSaveFile;

namespace savefile {

// True when `bytes` are now the whole content of `path`.
bool writeWhole(const QString& path, const QByteArray& bytes);
// The same through a save file not yet opened, for a device that tests make fail.
bool writeWhole(QSaveFile& file, const QByteArray& bytes);

} // namespace savefile
