/*
 * Writes text outputs by passing them to karvreplace::replaceFile with the backup turned off;
 * writeWhole reduces the outcome to its written flag.
 */
#include "karv/savefile.h"

namespace savefile {

karvreplace::Outcome writeOutput(const QString& path, const QByteArray& bytes,
                                 const karvreplace::DeviceWrap& wrap)
{
    karvreplace::Options options;
    options.keepBackup = false;
    options.wrap = wrap;
    return karvreplace::replaceFile(path, bytes, options);
}

bool writeWhole(const QString& path, const QByteArray& bytes)
{
    return writeOutput(path, bytes).written;
}

} // namespace savefile
