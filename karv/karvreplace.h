#pragma once
// Replacing a karv file so that no moment of the save, not even a kill, leaves a torn file or
// a temporary one beside it. The new content is written into an unnamed file of the same
// folder and synced; it then takes the name of the backup, NAME.karv~, and trades places
// with the old file in one step, so the old file becomes the backup. Before that exchange
// the old file is untouched; after it the new one is whole.

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace karvreplace {

// The device the bytes go through on their way into the file; tests put one here that fails.
using DeviceWrap = std::function<std::unique_ptr<QIODevice>(QIODevice* file)>;

// True when `bytes` are now the content of `path` and the file it replaced is `backup`;
// false when the save failed and the old file is as it was. Nothing when this file system
// cannot do it (no unnamed files, no exchange), so the caller writes another way.
std::optional<bool> replaceExchanging(const QString& path, const QByteArray& bytes,
                                      const QString& backup, const DeviceWrap& wrap = {});

} // namespace karvreplace
