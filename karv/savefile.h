#pragma once
// Writing a text output whole: the new content replaces the old file only once every byte is
// on disk, so a write that fails leaves the old file as it was. A text output keeps no
// backup, but it keeps the read-only, link and owner rules of the karv's own save.

#include <QByteArray>
#include <QString>

#include "karv/karvreplace.h"

namespace savefile {

// What became of writing `bytes` as the whole content of `path`.
karvreplace::Outcome writeOutput(const QString& path, const QByteArray& bytes,
                                 const karvreplace::DeviceWrap& wrap = {});

// True when `bytes` are now the whole content of `path`.
bool writeWhole(const QString& path, const QByteArray& bytes);

} // namespace savefile
