#include "window/filecolumns.h"

#include <QDateTime>
#include <QFileSystemModel>
#include <QLocale>

namespace {

const QLocale& russian()
{
    static const QLocale locale(QLocale::Russian, QLocale::Russia);
    return locale;
}

// The columns of the file system model.
constexpr int SizeColumn = 1;
constexpr int TimeColumn = 3;

} // namespace

// Below a kilobyte the count reads in bytes, "305 байт", as the desktop's own file windows
// write it; above, the locale's units ("3,8 МБ").
QString FileColumns::sizeText(qint64 bytes)
{
    if (bytes < 1024)
        return QStringLiteral("%1 байт").arg(bytes);
    return russian().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

QString FileColumns::timeText(const QDateTime& time)
{
    return russian().toString(time, QLocale::ShortFormat);
}

QVariant FileColumns::data(const QModelIndex& index, int role) const
{
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (!files || role != Qt::DisplayRole
        || (index.column() != SizeColumn && index.column() != TimeColumn))
        return QIdentityProxyModel::data(index, role);
    const QModelIndex source = mapToSource(index);
    if (index.column() == SizeColumn) {
        // A folder shows no size, as before.
        if (files->isDir(source))
            return QIdentityProxyModel::data(index, role);
        return sizeText(files->size(source));
    }
    const QDateTime time = files->lastModified(source);
    return time.isValid() ? QVariant(timeText(time)) : QIdentityProxyModel::data(index, role);
}
