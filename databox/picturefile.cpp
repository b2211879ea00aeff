#include "databox/picturefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "databox/picturecopy.h"
#include "karv/safepath.h"

namespace picturefile {

namespace {

// `name` inside `folder`, with the value's separators turned into this platform's.
QString inside(const QString& folder, const QString& name)
{
    return QDir::cleanPath(folder + QLatin1Char('/') + localPath(name));
}

// True when `path` lies below `folder`, not at it and not outside it.
bool below(const QString& path, const QString& folder)
{
    const QString root = QDir::cleanPath(folder);
    return path.startsWith(root == QLatin1String("/") ? root : root + QLatin1Char('/'))
           && path != root;
}

} // namespace

QString localPath(const QString& value)
{
    QString path = value;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path;
}

QString fileNameOf(const QString& value)
{
    const qsizetype at = std::max(value.lastIndexOf(QLatin1Char('\\')), value.lastIndexOf(QLatin1Char('/')));
    return value.mid(at + 1);
}

QString pictureValue(const QString& karvName, const QString& fileName)
{
    return QStringLiteral(".\\") + karvName + QLatin1Char('\\') + fileName;
}

Found resolve(const QString& value, const QStringList& folders)
{
    if (value.isEmpty())
        return {};
    const QString local = localPath(value);
    if (QDir::isAbsolutePath(local))
        return {QDir::cleanPath(local), QFileInfo(local).isFile()};
    Found first;
    for (const QString& folder : folders) {
        if (folder.isEmpty())
            continue;
        const QString path = inside(folder, value);
        if (QFileInfo(path).isFile())
            return {path, true};
        if (first.path.isEmpty())
            first.path = path;
    }
    return first;
}

QStringList searchFolders(const QString& startDir, const QString& karvFolder)
{
    QStringList folders{startDir};
    if (!karvFolder.isEmpty() && QDir::cleanPath(karvFolder) != QDir::cleanPath(startDir))
        folders << karvFolder;
    return folders;
}

QString pictureFolder(const QString& startDir, const QString& karvFolder, const QString& karvName)
{
    if (!safepath::isOneComponent(karvName))
        return {};
    return inside(karvFolder.isEmpty() ? startDir : karvFolder, karvName);
}

bool taken(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

QString freeName(const QString& wanted, const QStringList& folders)
{
    QString name = wanted;
    name.replace(QLatin1Char('\\'), QLatin1Char('_'));
    auto isFree = [&folders](const QString& candidate) {
        for (const QString& folder : folders)
            if (taken(folder + QLatin1Char('/') + candidate))
                return false;
        return true;
    };
    if (isFree(name))
        return name;
    const QFileInfo info(name);
    QString base = info.completeBaseName();
    QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    if (base.isEmpty()) {
        base = name;
        suffix.clear();
    }
    for (int n = 2;; ++n) {
        const QString candidate = QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix);
        if (isFree(candidate))
            return candidate;
    }
}

Placed placePicture(const QString& source, const QString& startDir, const QString& karvFolder,
                    const QString& karvName)
{
    Placed r;
    if (!safepath::isOneComponent(karvName)) {
        r.error = Placed::Error::BadName;
        return r;
    }
    r.folder = pictureFolder(startDir, karvFolder, karvName);
    const QFileInfo from(source);
    if (!from.isFile()) {
        r.error = Placed::Error::NotAFile;
        return r;
    }
    const QStringList folders = searchFolders(startDir, karvFolder);
    const QString own = from.fileName();
    // Already filed: the value for its own name finds this very file.
    if (!own.contains(QLatin1Char('\\'))) {
        const Found found = resolve(pictureValue(karvName, own), folders);
        if (found.found && QFileInfo(found.path).canonicalFilePath() == from.canonicalFilePath()) {
            r.fileName = own;
            return r;
        }
    }
    QStringList pictureFolders;
    for (const QString& folder : folders)
        pictureFolders << inside(folder, karvName);
    // A name taken between the choice and the copy is passed over: the copy never replaces.
    const picturecopy::Copied copied = picturecopy::copyInto(
        source, karvFolder.isEmpty() ? startDir : karvFolder, karvName,
        [&] { return freeName(own, pictureFolders); });
    switch (copied.refusal) {
    case picturecopy::Refusal::None:
        r.fileName = copied.fileName;
        r.copied = true;
        return r;
    case picturecopy::Refusal::NotAFile: r.error = Placed::Error::NotAFile; break;
    case picturecopy::Refusal::NoFolder:
    case picturecopy::Refusal::NotAFolder: r.error = Placed::Error::NoFolder; break;
    case picturecopy::Refusal::FolderIsLink: r.error = Placed::Error::FolderIsLink; break;
    case picturecopy::Refusal::FolderNotMine: r.error = Placed::Error::FolderNotMine; break;
    case picturecopy::Refusal::NotCopied: r.error = Placed::Error::NotCopied; break;
    }
    return r;
}

QString dialogFilter(const QList<QByteArray>& readable)
{
    static const char* const usual[] = {"bmp", "gif", "jpg", "jpeg", "png", "webp", "tif", "tiff"};
    QStringList patterns;
    for (const char* format : usual)
        for (const QByteArray& r : readable)
            if (r.compare(format, Qt::CaseInsensitive) == 0) {
                patterns << QStringLiteral("*.") + QLatin1String(format);
                break;
            }
    return QStringLiteral("Картинки (%1)").arg(patterns.join(QLatin1Char(' ')));
}

Opened openPicture(const QString& path)
{
    Opened r;
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        r.refusal = Refusal::CannotOpen;
        return r;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        r.refusal = Refusal::NotAFile;
        return r;
    }
    if (st.st_size > MaxFileBytes) {
        ::close(fd);
        r.refusal = Refusal::FileTooLarge;
        return r;
    }
    // A regular file blocks no read; the flag is taken off so the reader sees a plain file.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    r.fd = fd;
    r.identity = QStringLiteral("%1:%2:%3:%4.%5:%6.%7")
                     .arg(st.st_dev)
                     .arg(st.st_ino)
                     .arg(st.st_size)
                     .arg(st.st_mtim.tv_sec)
                     .arg(st.st_mtim.tv_nsec)
                     .arg(st.st_ctim.tv_sec)
                     .arg(st.st_ctim.tv_nsec);
    return r;
}

QRect shownPart(const QSize& natural, const QSize& shown)
{
    return QRect(0, 0, std::min(natural.width(), shown.width()),
                 std::min(natural.height(), shown.height()));
}

qint64 decodedBytes(const QSize& size)
{
    if (size.width() <= 0 || size.height() <= 0)
        return 0;
    return qint64(size.width()) * qint64(size.height()) * 4;
}

QString refusalDescription(const QString& value, Refusal why)
{
    const QString name = fileNameOf(value);
    switch (why) {
    case Refusal::None:
        return name;
    case Refusal::CannotOpen:
        return QStringLiteral("Файл «%1» не открыть").arg(name);
    case Refusal::NotAFile:
        return QStringLiteral("«%1» — не обычный файл, картинкой он не читается").arg(name);
    case Refusal::FileTooLarge:
        return QStringLiteral("Файл «%1» не показан: он больше %2").arg(name, MaxFileText);
    case Refusal::TooLarge:
        return QStringLiteral("Картинка «%1» не показана: в памяти она заняла бы больше %2")
            .arg(name, MaxPicturesText);
    case Refusal::NoRoom:
        return QStringLiteral("Картинка «%1» не показана: вместе с уже показанными картинки "
                              "заняли бы в памяти больше %2")
            .arg(name, MaxPicturesText);
    case Refusal::OutOfMemory:
        return QStringLiteral("Картинка «%1» не показана: не хватило памяти").arg(name);
    case Refusal::Unreadable:
        break;
    }
    return missingDescription(value, true);
}

QString missingText(const QString& value, bool unreadable)
{
    return (unreadable ? QStringLiteral("не картинка") : QStringLiteral("нет файла")) + QLatin1Char('\n')
           + fileNameOf(value);
}

QString missingDescription(const QString& value, bool unreadable)
{
    return (unreadable ? QStringLiteral("Файл «%1» не читается как картинка")
                       : QStringLiteral("Нет файла картинки «%1»"))
        .arg(fileNameOf(value));
}

FolderPlan folderRenames(const QString& startDir, const QString& karvFolder,
                         const QStringList& values, const QString& oldName, const QString& newName)
{
    FolderPlan plan;
    if (oldName == newName || !safepath::isOneComponent(oldName) || !safepath::isOneComponent(newName))
        return plan;
    const QString base = karvFolder.isEmpty() ? startDir : karvFolder;
    if (base.isEmpty())
        return plan;
    const QString from = inside(base, oldName);
    const QString to = inside(base, newName);
    const QFileInfo folder(from);
    if (!folder.isDir() || folder.isSymLink())
        return plan;
    // Only when a picture of the karv lies in it: a folder of that name that holds none of
    // them is someone else's.
    const bool holdsAPicture = std::any_of(values.begin(), values.end(), [&](const QString& v) {
        if (v.isEmpty())
            return false;
        const QString local = localPath(v);
        const QString path = QDir::isAbsolutePath(local) ? QDir::cleanPath(local) : inside(base, v);
        return below(path, from) && QFileInfo(path).isFile();
    });
    if (!holdsAPicture)
        return plan;
    const bool sameFolder = taken(to) && QFileInfo(to).canonicalFilePath() == folder.canonicalFilePath();
    if (taken(to) && !sameFolder)
        plan.blocked.append({from, to});
    else
        plan.moves.append({from, to});
    return plan;
}

} // namespace picturefile
