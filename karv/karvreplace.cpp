#include "karv/karvreplace.h"

#include <QFile>
#include <QFileInfo>

#ifdef __linux__
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace karvreplace {

#ifdef __linux__
namespace {

// Closes the descriptor on every way out.
struct Descriptor {
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

bool noSupport(int error)
{
    return error == EOPNOTSUPP || error == EINVAL || error == ENOSYS || error == EISDIR
           || error == EXDEV || error == EPERM;
}

// Gives the unnamed file behind `fd` the name `path`.
int linkTo(int fd, const QByteArray& path)
{
    char proc[64];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
    return ::linkat(AT_FDCWD, proc, AT_FDCWD, path.constData(), AT_SYMLINK_FOLLOW);
}

} // namespace

std::optional<bool> replaceExchanging(const QString& path, const QByteArray& bytes,
                                      const QString& backup, const DeviceWrap& wrap)
{
    // A link names its target: the file behind a symbolic link is the one replaced.
    const QFileInfo info(path);
    const QString target = info.isSymLink() ? info.canonicalFilePath() : path;
    if (target.isEmpty())
        return std::nullopt;
    const QByteArray file = QFile::encodeName(target);
    const QByteArray spare = QFile::encodeName(info.isSymLink() ? target + QLatin1Char('~') : backup);
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());

    struct stat old {};
    const bool replacing = ::stat(file.constData(), &old) == 0;
    if (replacing && !S_ISREG(old.st_mode))
        return false;
    struct stat kept {};
    if (::lstat(spare.constData(), &kept) == 0 && !S_ISREG(kept.st_mode))
        return std::nullopt;   // a folder or link of the backup's name is left alone

    Descriptor d;
    d.fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (d.fd < 0)
        return noSupport(errno) ? std::nullopt : std::optional(false);
    if (replacing)
        ::fchmod(d.fd, old.st_mode & 07777);

    QFile unnamed;
    if (!unnamed.open(d.fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
        return false;
    {
        const std::unique_ptr<QIODevice> wrapped = wrap ? wrap(&unnamed) : nullptr;
        QIODevice& out = wrapped ? *wrapped : static_cast<QIODevice&>(unnamed);
        if (out.write(bytes) != bytes.size())
            return false;
    }
    if (!unnamed.flush() || ::fdatasync(d.fd) != 0)
        return false;
    unnamed.close();

    if (!replacing) {
        if (linkTo(d.fd, file) == 0)
            return true;
        return noSupport(errno) || errno == ENOENT ? std::nullopt : std::optional(false);
    }
    // The new file takes the backup's name; the old backup goes first.
    if (::unlink(spare.constData()) != 0 && errno != ENOENT)
        return std::nullopt;
    if (linkTo(d.fd, spare) != 0)
        return noSupport(errno) || errno == ENOENT ? std::nullopt : std::optional(false);
    if (::renameat2(AT_FDCWD, spare.constData(), AT_FDCWD, file.constData(), RENAME_EXCHANGE) == 0) {
        // The exchange reaches the disk with the folder.
        Descriptor dir;
        dir.fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir.fd >= 0)
            ::fsync(dir.fd);
        return true;
    }
    // No exchange here: the new file replaces the old one in one rename, without a backup.
    return ::rename(spare.constData(), file.constData()) == 0;
}

#else

std::optional<bool> replaceExchanging(const QString&, const QByteArray&, const QString&,
                                      const DeviceWrap&)
{
    return std::nullopt;
}

#endif

} // namespace karvreplace
