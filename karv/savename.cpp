#include "karv/savename.h"

#include <QFileInfo>

namespace karvfile {

QString withKarvExtension(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    if (name.isEmpty())
        return path;
    if (name.endsWith(QLatin1Char('.')))
        return path + QStringLiteral("karv");
    // A leading dot alone makes a hidden name, not an extension.
    if (name.lastIndexOf(QLatin1Char('.')) <= 0)
        return path + QStringLiteral(".karv");
    return path;
}

QString backupName(const QString& path)
{
    return path + QLatin1Char('~');
}

} // namespace karvfile
