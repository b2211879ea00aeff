#include "karv/karvreplace.h"

#include <QFile>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "karv/nativename.h"

namespace karvreplace {

namespace {

std::atomic<bool> namedWayForced{false};

// Closes the descriptor on every way out.
struct Descriptor {
    int fd = -1;
    Descriptor() = default;
    explicit Descriptor(int d) : fd(d) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { reset(); }
    void reset()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
};

Reason reasonOf(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT: return Reason::DiskFull;
    case EFBIG: return Reason::TooLarge;
    case EROFS: return Reason::ReadOnlyDisk;
    case EACCES:
    case EPERM: return Reason::NoPermission;
    case EISDIR: return Reason::NotRegular;
    case ENOENT:
    case ENOTDIR: return Reason::NoFolder;
    default: return Reason::Unknown;
    }
}

Outcome failed(Reason r)
{
    Outcome o;
    o.reason = r;
    return o;
}

// The file system has no unnamed files or no exchange.
bool noSupport(int error)
{
    return error == EOPNOTSUPP || error == EINVAL || error == ENOSYS || error == EISDIR
           || error == EXDEV;
}

// An unnamed file that cannot be made or named: some file systems and security policies
// refuse them with EPERM, and the named way may still work there.
bool noUnnamed(int error)
{
    return noSupport(error) || error == ENOENT || error == EPERM;
}

// The names one save works with, all beside the file a link leads to.
struct Names {
    QByteArray file;
    QByteArray folder;
    QByteArray backup;
    QByteArray work;         // the new content, on the named way
    QByteArray workBackup;   // the copy on its way to the backup's name
};

// Follows a chain of links to the file they name, even one that does not exist yet.
QByteArray followLinks(QByteArray path)
{
    for (int depth = 0; depth < 40; ++depth) {
        char real[PATH_MAX];
        if (::realpath(path.constData(), real))
            return QByteArray(real);
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            break;
        char to[PATH_MAX];
        const ssize_t n = ::readlink(path.constData(), to, sizeof to - 1);
        if (n <= 0)
            break;
        const QByteArray target(to, n);
        if (target.startsWith('/')) {
            path = target;
        } else {
            const qsizetype slash = path.lastIndexOf('/');
            path = (slash >= 0 ? path.left(slash + 1) : QByteArray()) + target;
        }
    }
    if (!path.startsWith('/')) {
        char cwd[PATH_MAX];
        if (::getcwd(cwd, sizeof cwd))
            path = QByteArray(cwd) + '/' + path;
    }
    return path;
}

Names namesFor(const QString& path)
{
    Names n;
    n.file = followLinks(nativename::encode(path));
    const qsizetype slash = n.file.lastIndexOf('/');
    n.folder = slash > 0 ? n.file.left(slash) : QByteArray("/");
    const QByteArray base = n.file.mid(slash + 1);
    n.backup = n.file + '~';
    n.work = n.folder + "/." + base + ".save";
    n.workBackup = n.folder + "/." + base + "~.save";
    return n;
}

// A work file that a killed save left is taken back; anything else of its name is left alone.
void removeLeftover(const QByteArray& name)
{
    struct stat st {};
    if (::lstat(name.constData(), &st) == 0 && S_ISREG(st.st_mode))
        ::unlink(name.constData());
}

void syncFolder(const QByteArray& folder)
{
    Descriptor dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd >= 0)
        ::fsync(dir.fd);
}

// Gives the unnamed file behind `fd` the name `path`.
int linkUnnamed(int fd, const QByteArray& path)
{
    char proc[64];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
    return ::linkat(AT_FDCWD, proc, AT_FDCWD, path.constData(), AT_SYMLINK_FOLLOW);
}

int exchange(const QByteArray& a, const QByteArray& b)
{
#ifdef RENAME_EXCHANGE
    return ::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_EXCHANGE);
#else
    errno = ENOSYS;
    return -1;
#endif
}

// Writes `bytes` at the start of `fd` and makes them reach the disk; errno tells why not.
bool writeSynced(int fd, const QByteArray& bytes, const DeviceWrap& wrap)
{
    if (::lseek(fd, 0, SEEK_SET) != 0)
        return false;
    errno = 0;
    if (wrap) {
        QFile file;
        if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
            return false;
        const std::unique_ptr<QIODevice> wrapped = wrap(&file);
        QIODevice& out = wrapped ? *wrapped : static_cast<QIODevice&>(file);
        if (out.write(bytes) != bytes.size() || !file.flush()) {
            if (errno == 0)
                errno = EIO;
            return false;
        }
    } else {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.constData() + done,
                                      static_cast<size_t>(bytes.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                if (n == 0)
                    errno = ENOSPC;
                return false;
            }
            done += n;
        }
    }
    return ::ftruncate(fd, bytes.size()) == 0 && ::fdatasync(fd) == 0;
}

bool readAll(int fd, qint64 size, QByteArray& into)
{
    into.resize(static_cast<qsizetype>(size));
    qsizetype have = 0;
    while (have < into.size()) {
        const ssize_t n = ::pread(fd, into.data() + have, static_cast<size_t>(into.size() - have), have);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        have += n;
    }
    return true;
}

// Gives the new file behind `fd` the owner, group, mode and extended attributes (the ACLs
// among them) of `old`; false when one of them cannot be given, so the old file is to be
// written in place instead. Each is tried even after one failed, for a copy that takes what
// it can.
bool takeAttributes(int fd, const QByteArray& file, const struct stat& old)
{
    bool all = true;
    struct stat now {};
    if (::fstat(fd, &now) != 0)
        return false;
    // The owner first: a change of owner clears the set-id bits that the mode then restores.
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid)
        && ::fchown(fd, old.st_uid, old.st_gid) != 0)
        all = false;
    if (::fchmod(fd, old.st_mode & 07777) != 0)
        all = false;
    const ssize_t size = ::llistxattr(file.constData(), nullptr, 0);
    if (size < 0)
        return all && errno == ENOTSUP;
    QByteArray names(size, '\0');
    const ssize_t got = ::llistxattr(file.constData(), names.data(), static_cast<size_t>(size));
    if (got < 0)
        return false;
    names.truncate(got);
    for (const QByteArray& name : names.split('\0')) {
        if (name.isEmpty())
            continue;
        const ssize_t length = ::lgetxattr(file.constData(), name.constData(), nullptr, 0);
        QByteArray value(std::max<ssize_t>(length, 0), '\0');
        const ssize_t read = length < 0 ? -1
                                        : ::lgetxattr(file.constData(), name.constData(),
                                                      value.data(), static_cast<size_t>(length));
        if (read < 0
            || ::fsetxattr(fd, name.constData(), value.constData(), static_cast<size_t>(read), 0) != 0)
            all = false;
    }
    return all;
}

// What stands in the way of keeping a backup, before anything is written.
struct BackupPlan {
    bool wanted = false;
    bool exists = false;   // an earlier backup is there, a regular file
    BackupLoss loss = BackupLoss::None;
    Reason reason = Reason::None;
};

enum class Way { Done, InPlace, Named };

struct Save {
    const Names& n;
    const QByteArray& bytes;
    const Options& options;
    const struct stat& old;
    bool exists;
    BackupPlan& plan;
    Outcome out;

    void loseBackup(BackupLoss loss, Reason reason = Reason::None)
    {
        out.backupLoss = loss;
        out.backupReason = reason;
    }

    Way done()
    {
        syncFolder(n.folder);
        out.written = true;
        return Way::Done;
    }

    Way fail(int error)
    {
        out = failed(reasonOf(error));
        return Way::Done;
    }

    // The unnamed file, traded with the old one.
    Way exchanging()
    {
        Descriptor d(::open(n.folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666));
        if (d.fd < 0)
            return noUnnamed(errno) ? Way::Named : fail(errno);
        if (exists && !takeAttributes(d.fd, n.file, old))
            return Way::InPlace;
        if (!writeSynced(d.fd, bytes, options.wrap))
            return fail(errno);
        if (!exists) {
            if (linkUnnamed(d.fd, n.file) != 0)
                return noUnnamed(errno) ? Way::Named : fail(errno);
            return done();
        }
        if (plan.wanted && plan.loss == BackupLoss::None) {
            if (plan.exists && ::unlink(n.backup.constData()) != 0) {
                loseBackup(BackupLoss::Failed, reasonOf(errno));
            } else if (linkUnnamed(d.fd, n.backup) != 0) {
                if (noUnnamed(errno))
                    return Way::Named;
                loseBackup(BackupLoss::Failed, reasonOf(errno));
            } else if (exchange(n.backup, n.file) == 0) {
                return done();
            } else {
                const int error = errno;
                ::unlink(n.backup.constData());
                return noSupport(error) ? Way::Named : fail(error);
            }
        }
        // No backup: the new file replaces the old one in one rename.
        removeLeftover(n.work);
        if (linkUnnamed(d.fd, n.work) != 0)
            return noUnnamed(errno) ? Way::Named : fail(errno);
        if (::rename(n.work.constData(), n.file.constData()) != 0) {
            const int error = errno;
            ::unlink(n.work.constData());
            return fail(error);
        }
        return done();
    }

    // The old file copied to the backup's name, which holds a whole file at every moment.
    // A hard link makes the copy at once; where there are none it is read and written.
    void copyToBackup()
    {
        removeLeftover(n.workBackup);
        if (::link(n.file.constData(), n.workBackup.constData()) != 0) {
            Descriptor from(::open(n.file.constData(), O_RDONLY | O_CLOEXEC));
            QByteArray content;
            if (from.fd < 0 || !readAll(from.fd, old.st_size, content)) {
                loseBackup(BackupLoss::Failed, reasonOf(errno));
                return;
            }
            Descriptor d(::open(n.workBackup.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
            if (d.fd < 0) {
                loseBackup(BackupLoss::Failed, reasonOf(errno));
                return;
            }
            takeAttributes(d.fd, n.file, old);
            if (!writeSynced(d.fd, content, {})) {
                const int error = errno;
                ::unlink(n.workBackup.constData());
                loseBackup(BackupLoss::Failed, reasonOf(error));
                return;
            }
        }
        if (::rename(n.workBackup.constData(), n.backup.constData()) != 0) {
            const int error = errno;
            ::unlink(n.workBackup.constData());
            loseBackup(BackupLoss::Failed, reasonOf(error));
        }
    }

    // A work file of a fixed name, renamed over the old one.
    Way named()
    {
        removeLeftover(n.work);
        Descriptor d(::open(n.work.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (d.fd < 0)
            return fail(errno);
        if (exists && !takeAttributes(d.fd, n.file, old)) {
            ::unlink(n.work.constData());
            return Way::InPlace;
        }
        if (!writeSynced(d.fd, bytes, options.wrap)) {
            const int error = errno;
            ::unlink(n.work.constData());
            return fail(error);
        }
        if (exists && plan.wanted && plan.loss == BackupLoss::None)
            copyToBackup();
        if (::rename(n.work.constData(), n.file.constData()) != 0) {
            const int error = errno;
            ::unlink(n.work.constData());
            return fail(error);
        }
        return done();
    }

    // The old file itself is written, after a synced copy of it became the backup; should
    // the write fail, the old content goes back and the earlier backup with it.
    Way inPlace()
    {
        Descriptor d(::open(n.file.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
        if (d.fd < 0)
            return fail(errno);
        struct stat st {};
        QByteArray content;
        if (::fstat(d.fd, &st) != 0 || !S_ISREG(st.st_mode))
            return fail(EISDIR);
        if (!readAll(d.fd, st.st_size, content))
            return fail(errno);

        // The earlier backup, while this save may still fail, waits under the work name.
        bool earlierAside = false;
        bool backupMade = false;
        if (plan.wanted && plan.loss == BackupLoss::None) {
            removeLeftover(n.workBackup);
            Descriptor copy(::open(n.workBackup.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
            if (copy.fd < 0) {
                loseBackup(BackupLoss::Failed, reasonOf(errno));
            } else {
                takeAttributes(copy.fd, n.file, st);
                if (!writeSynced(copy.fd, content, {})) {
                    const int error = errno;
                    ::unlink(n.workBackup.constData());
                    loseBackup(BackupLoss::Failed, reasonOf(error));
                } else if (plan.exists && exchange(n.workBackup, n.backup) == 0) {
                    earlierAside = true;
                    backupMade = true;
                } else if (::rename(n.workBackup.constData(), n.backup.constData()) == 0) {
                    backupMade = true;
                } else {
                    const int error = errno;
                    ::unlink(n.workBackup.constData());
                    loseBackup(BackupLoss::Failed, reasonOf(error));
                }
            }
            if (backupMade)
                syncFolder(n.folder);
        }
        // Room for a longer file is asked for first, so a full disk stops the save before
        // a byte of the old file is touched.
        if (bytes.size() > st.st_size
            && ::fallocate(d.fd, FALLOC_FL_KEEP_SIZE, 0, bytes.size()) != 0
            && errno != EOPNOTSUPP && errno != ENOSYS) {
            const int error = errno;
            undoBackup(earlierAside, backupMade);
            return fail(error);
        }
        if (!writeSynced(d.fd, bytes, options.wrap)) {
            const int error = errno;
            writeSynced(d.fd, content, {});
            undoBackup(earlierAside, backupMade);
            return fail(error);
        }
        if (earlierAside)
            ::unlink(n.workBackup.constData());
        return done();
    }

    void undoBackup(bool earlierAside, bool backupMade)
    {
        if (earlierAside) {
            if (exchange(n.workBackup, n.backup) == 0)
                ::unlink(n.workBackup.constData());
        } else if (backupMade && !plan.exists) {
            ::unlink(n.backup.constData());
        }
    }
};

} // namespace

void forceNamedWay(bool on)
{
    namedWayForced = on;
}

Outcome replaceFile(const QString& path, const QByteArray& bytes, const Options& options)
{
    const Names n = namesFor(path);
    // What a killed save of this file left is taken back first, whichever way this one takes.
    removeLeftover(n.work);
    removeLeftover(n.workBackup);
    struct stat old {};
    const bool exists = ::lstat(n.file.constData(), &old) == 0;
    if (!exists && errno != ENOENT)
        return failed(reasonOf(errno));
    if (exists && !S_ISREG(old.st_mode))
        return failed(Reason::NotRegular);

    // A read-only file stays protected, from root as well: no write bit, or none for this user.
    if (exists) {
        if ((old.st_mode & 0222) == 0)
            return failed(Reason::ReadOnlyFile);
        if (::faccessat(AT_FDCWD, n.file.constData(), W_OK, AT_EACCESS) != 0)
            return failed(errno == EROFS ? Reason::ReadOnlyDisk : Reason::ReadOnlyFile);
    }
    struct stat folder {};
    if (::stat(n.folder.constData(), &folder) != 0)
        return failed(reasonOf(errno));
    const bool folderWritable = ::faccessat(AT_FDCWD, n.folder.constData(), W_OK | X_OK, AT_EACCESS) == 0;
    if (!folderWritable && !exists)
        return failed(errno == EROFS ? Reason::ReadOnlyDisk : Reason::ReadOnlyFolder);
    // In a sticky folder (as /tmp) only the owner of a file, or of the folder, may replace it.
    const uid_t me = ::geteuid();
    const auto replaceable = [&](uid_t owner) {
        return !(folder.st_mode & S_ISVTX) || me == 0 || me == owner || me == folder.st_uid;
    };

    BackupPlan plan;
    plan.wanted = options.keepBackup && exists;
    if (plan.wanted) {
        struct stat kept {};
        if (!folderWritable) {
            plan.loss = BackupLoss::FolderReadOnly;
        } else if (::lstat(n.backup.constData(), &kept) == 0) {
            if (!S_ISREG(kept.st_mode))
                plan.loss = BackupLoss::NameTaken;
            else if (!replaceable(kept.st_uid))
                plan = {true, true, BackupLoss::Failed, Reason::NoPermission};
            else
                plan.exists = true;
        }
    }

    Save save{n, bytes, options, old, exists, plan, {}};
    if (plan.loss != BackupLoss::None)
        save.loseBackup(plan.loss, plan.reason);
    const Outcome planned = save.out;
    Way way = exists && (old.st_nlink > 1 || !folderWritable || !replaceable(old.st_uid))
                  ? Way::InPlace
                  : (namedWayForced ? Way::Named : save.exchanging());
    if (way == Way::Named) {
        save.out = planned;
        way = save.named();
    }
    if (way == Way::InPlace) {
        save.out = planned;
        save.inPlace();
    }
    Outcome out = save.out;
    if (!out.written) {
        out.backupLoss = BackupLoss::None;
        out.backupReason = Reason::None;
    }
    if (options.keepBackup)
        out.backup = nativename::decode(n.backup);
    return out;
}

namespace {

QString reasonText(Reason r)
{
    switch (r) {
    case Reason::ReadOnlyFolder: return QStringLiteral("папка только для чтения");
    case Reason::ReadOnlyDisk: return QStringLiteral("диск только для чтения");
    case Reason::NotRegular: return QStringLiteral("под этим именем не обычный файл");
    case Reason::NoPermission: return QStringLiteral("нет прав на запись");
    case Reason::NoFolder: return QStringLiteral("такой папки нет");
    case Reason::DiskFull: return QStringLiteral("на диске нет места");
    case Reason::TooLarge: return QStringLiteral("файл больше, чем разрешено записывать");
    case Reason::ReadOnlyFile: return QStringLiteral("файл только для чтения");
    case Reason::None:
    case Reason::Unknown: break;
    }
    return {};
}

} // namespace

QString failureMessage(const Outcome& outcome, const QString& shownPath, const QString& notWritten)
{
    if (outcome.reason == Reason::ReadOnlyFile)
        return QStringLiteral("Файл «%1» только для чтения, его нельзя заменить. %2 "
                              "Его можно сохранить под другим именем.")
            .arg(shownPath, notWritten);
    const QString why = reasonText(outcome.reason);
    return QStringLiteral("Не удалось записать файл «%1»%2. %3")
        .arg(shownPath, why.isEmpty() ? QString() : QStringLiteral(": ") + why, notWritten);
}

QString backupLossMessage(const Outcome& outcome)
{
    QString why;
    switch (outcome.backupLoss) {
    case BackupLoss::None: return {};
    case BackupLoss::FolderReadOnly: why = reasonText(Reason::ReadOnlyFolder); break;
    case BackupLoss::NameTaken: why = reasonText(Reason::NotRegular); break;
    case BackupLoss::Failed:
        why = reasonText(outcome.backupReason);
        if (why.isEmpty())
            why = QStringLiteral("её не удалось записать");
        break;
    }
    return QStringLiteral("Карв сохранён, но копия прежнего файла («%1») не сохранена: %2.")
        .arg(nativename::shown(outcome.backup), why);
}

} // namespace karvreplace
