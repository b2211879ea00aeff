#pragma once
// Writing a file whole: the new content goes beside the old file and replaces it only once
// every byte is on disk, so a write that fails leaves the old file as it was.

#include <QByteArray>
#include <QString>
#include <functional>

namespace savefile {

// True when `bytes` are now the whole content of `path`. `beforeReplace`, when given, runs
// once the new content is on disk and just before it takes the old file's place.
bool writeWhole(const QString& path, const QByteArray& bytes,
                const std::function<void()>& beforeReplace = {});

} // namespace savefile
