#include "databox/picturecopy.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "karv/nativename.h"
#include "karv/safepath.h"

namespace picturecopy {

namespace {

struct Descriptor {
    int fd = -1;
    explicit Descriptor(int d) : fd(d) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

bool namedWayForced = false;

std::function<void(const char*)>& hook()
{
    static std::function<void(const char*)> h;
    return h;
}

void step(const char* name)
{
    if (hook())
        hook()(name);
}

// Copies all of `from` into `to`; errno tells why not.
bool copyAll(int from, int to)
{
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return ::fdatasync(to) == 0 || errno == EINVAL;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(to, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                if (w == 0)
                    errno = ENOSPC;
                return false;
            }
            done += w;
        }
    }
}

} // namespace

void setStepHook(std::function<void(const char* step)> h)
{
    hook() = std::move(h);
}

void forceNamedWay(bool on)
{
    namedWayForced = on;
}

Copied copyInto(const QString& source, const QString& parent, const QString& name,
                const std::function<QString()>& nameFor)
{
    Copied r;
    Descriptor from(::open(nativename::encode(source).constData(),
                           O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat src {};
    if (from.fd < 0 || ::fstat(from.fd, &src) != 0 || !S_ISREG(src.st_mode)) {
        r.refusal = Refusal::NotAFile;
        return r;
    }
    // The folder the picture folder lies in is the one the user works in; the picture
    // folder itself is made and opened without following a link.
    Descriptor top(::open(nativename::encode(parent).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (top.fd < 0) {
        r.refusal = Refusal::NoFolder;
        r.error = errno;
        return r;
    }
    const QByteArray folderName = nativename::encode(name);
    if (::mkdirat(top.fd, folderName.constData(), 0777) != 0 && errno != EEXIST) {
        r.refusal = Refusal::NoFolder;
        r.error = errno;
        return r;
    }
    Descriptor folder(::openat(top.fd, folderName.constData(),
                               O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.fd < 0) {
        const int error = errno;
        struct stat st {};
        const bool present = ::fstatat(top.fd, folderName.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        r.refusal = present && S_ISLNK(st.st_mode) ? Refusal::FolderIsLink
                    : present && !S_ISDIR(st.st_mode) ? Refusal::NotAFolder
                                                      : Refusal::NoFolder;
        r.error = error;
        return r;
    }
    struct stat there {};
    if (::fstat(folder.fd, &there) != 0 || there.st_uid != ::geteuid()) {
        r.refusal = Refusal::FolderNotMine;
        return r;
    }
    step("folder opened");

    // The copy is written where no one can reach it, an unnamed file where the file system
    // has them, and gets the picture's mode, as far as the umask lets, on the open file.
    const mode_t mode = src.st_mode & 0666 & ~safepath::currentUmask();
    Descriptor unnamed(namedWayForced ? -1 : ::openat(folder.fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (unnamed.fd >= 0) {
        if (!copyAll(from.fd, unnamed.fd) || ::fchmod(unnamed.fd, mode) != 0) {
            r.refusal = Refusal::NotCopied;
            r.error = errno;
            return r;
        }
        step("copy written");
        char proc[64];
        std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", unnamed.fd);
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QString wanted = nameFor();
            step("name chosen");
            if (::linkat(AT_FDCWD, proc, folder.fd, nativename::encode(wanted).constData(),
                         AT_SYMLINK_FOLLOW) == 0) {
                r.fileName = wanted;
                return r;
            }
            if (errno != EEXIST)
                break;
        }
        r.refusal = Refusal::NotCopied;
        r.error = errno;
        return r;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString wanted = nameFor();
        step("name chosen");
        const QByteArray target = nativename::encode(wanted);
        Descriptor to(::openat(folder.fd, target.constData(),
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600));
        if (to.fd < 0) {
            if (errno == EEXIST)
                continue;
            break;
        }
        if (!copyAll(from.fd, to.fd) || ::fchmod(to.fd, mode) != 0) {
            const int error = errno;
            ::unlinkat(folder.fd, target.constData(), 0);
            r.refusal = Refusal::NotCopied;
            r.error = error;
            return r;
        }
        step("copy written");
        r.fileName = wanted;
        return r;
    }
    r.refusal = Refusal::NotCopied;
    r.error = errno;
    return r;
}

} // namespace picturecopy
