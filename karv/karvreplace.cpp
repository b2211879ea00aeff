#include "karv/karvreplace.h"

#include <QFile>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "karv/nativename.h"
#include "karv/safepath.h"

namespace karvreplace {

namespace {

std::atomic<bool> namedWayForced{false};

// Not an errno: the file under the name is no longer the one that was checked.
constexpr int NameReplaced = -1000;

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
    case EEXIST: return Reason::Appeared;
    case ELOOP:
    case NameReplaced: return Reason::Replaced;
    case ENAMETOOLONG: return Reason::NameTooLong;
    default: return Reason::Unknown;
    }
}

Outcome failed(Reason r, int error = 0)
{
    Outcome o;
    o.reason = r;
    o.error = error;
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

// Calls the test seam, when one is set.
StepHook& stepHook()
{
    static StepHook hook;
    return hook;
}

void step(const char* name)
{
    if (stepHook())
        stepHook()(name);
}

// The names one save works with, all beside the file a link leads to.
struct Names {
    QByteArray file;
    QByteArray folder;
    QByteArray base;
    QByteArray backup;
    int error = 0;           // why the name cannot be followed
    bool exists = false;
    bool linkToNothing = false;
};

Names namesFor(const QString& path)
{
    Names n;
    const safepath::Resolved r = safepath::resolve(nativename::encode(path));
    n.error = r.error;
    n.exists = r.exists;
    n.linkToNothing = !r.error && r.throughLink && !r.exists;
    n.file = r.file;
    const qsizetype slash = n.file.lastIndexOf('/');
    n.folder = slash > 0 ? n.file.left(slash) : QByteArray("/");
    n.base = n.file.mid(slash + 1);
    n.backup = n.file + '~';
    return n;
}

// A work file: the new content (".NAME.XXXXXX.save") or the copy on its way to the backup's
// name (".NAME~.XXXXXX.save").
QByteArray workName(const Names& n, bool forBackup)
{
    return n.folder + "/." + n.base + (forBackup ? "~." : ".") + safepath::randomTag() + ".save";
}

// True for the name of a work file of `base`, of this version or of the fixed names that
// earlier versions used.
bool isWorkName(const QByteArray& entry, const QByteArray& base)
{
    for (const QByteArray& stem : {"." + base, "." + base + "~"}) {
        if (entry == stem + ".save")
            return true;
        const QByteArray tag = entry.mid(stem.size() + 1, 6);
        if (entry.size() == stem.size() + 12 && entry.startsWith(stem + '.') && entry.endsWith(".save")
            && std::all_of(tag.begin(), tag.end(),
                           [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
            return true;
    }
    return false;
}

// Work files that killed saves of this file left are taken back: regular files of this user
// that no running save holds (a save holds a shared lock on each of its own).
void removeLeftovers(const Names& n)
{
    DIR* dir = ::opendir(n.folder.constData());
    if (!dir)
        return;
    const uid_t me = ::geteuid();
    while (const dirent* e = ::readdir(dir)) {
        const QByteArray entry(e->d_name);
        if (!isWorkName(entry, n.base))
            continue;
        Descriptor d(::openat(::dirfd(dir), e->d_name,
                              O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat st {};
        if (d.fd < 0 || ::fstat(d.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != me
            || ::flock(d.fd, LOCK_EX | LOCK_NB) != 0)
            continue;
        ::unlinkat(::dirfd(dir), e->d_name, 0);
    }
    ::closedir(dir);
}

void syncFolder(const QByteArray& folder)
{
    Descriptor dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd >= 0)
        ::fsync(dir.fd);
}

// Gives the unnamed file behind `fd` the name `path`; never replaces what is there.
int linkUnnamed(int fd, const QByteArray& path)
{
    char proc[64];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
    return ::linkat(AT_FDCWD, proc, AT_FDCWD, path.constData(), AT_SYMLINK_FOLLOW);
}

// Gives the unnamed file a random work name; the name, or empty with errno set.
QByteArray linkUnnamedAsWork(int fd, const Names& n)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = workName(n, false);
        if (linkUnnamed(fd, name) == 0)
            return name;
        if (errno != EEXIST)
            return {};
    }
    return {};
}

// Makes a work file of a random name exclusively, never through a link; -1 with errno set.
int createWork(const Names& n, bool forBackup, mode_t mode, QByteArray& name)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = workName(n, forBackup);
        const int fd = ::open(name.constData(),
                              O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode);
        if (fd >= 0) {
            ::flock(fd, LOCK_SH);
            return fd;
        }
        if (errno != EEXIST)
            break;
    }
    name.clear();
    return -1;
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

// A copy of the old file for the backup takes its owner, group, mode and attributes; when it
// cannot take the owner (the file is another user's), it is this user's and no one else may
// read it: the file's mode cut to 0600 and the umask, and no ACL that would let others in.
void takeBackupAttributes(int fd, const QByteArray& file, const struct stat& old)
{
    struct stat now {};
    if (::fstat(fd, &now) == 0 && now.st_uid != old.st_uid)
        ::fchown(fd, old.st_uid, old.st_gid);
    if (::fstat(fd, &now) == 0 && now.st_uid == old.st_uid) {
        takeAttributes(fd, file, old);
        return;
    }
    ::fchmod(fd, old.st_mode & 0600 & ~safepath::currentUmask());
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
        out = failed(reasonOf(error), error);
        return Way::Done;
    }

    bool backupWanted() const { return exists && plan.wanted && plan.loss == BackupLoss::None; }

    // The old file is still the one that was checked, not a link or another file put there.
    bool stillTheOld(int fd) const
    {
        struct stat st {};
        return ::fstat(fd, &st) == 0 && st.st_dev == old.st_dev && st.st_ino == old.st_ino;
    }

    // The unnamed file: linked in as a new file, or, over an old one, given a work name that
    // replaces the old file once that became the backup.
    Way exchanging()
    {
        Descriptor d(::open(n.folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666));
        if (d.fd < 0)
            return noUnnamed(errno) ? Way::Named : fail(errno);
        ::flock(d.fd, LOCK_SH);
        if (exists && !takeAttributes(d.fd, n.file, old))
            return Way::InPlace;
        if (!writeSynced(d.fd, bytes, options.wrap))
            return fail(errno);
        step("exchanging: written");
        if (!exists) {
            // Never over anything that came under the name since, a link least of all.
            if (linkUnnamed(d.fd, n.file) != 0) {
                const int error = errno;
                return error != EEXIST && noUnnamed(error) ? Way::Named : fail(error);
            }
            return done();
        }
        // The old file is held (and locked, so that no other save takes it for a leftover
        // while it waits under the work name) and must still be the one checked.
        Descriptor held(::open(n.file.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (held.fd < 0 && errno == EACCES)
            held.fd = ::open(n.file.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (held.fd < 0)
            return fail(errno);
        if (!stillTheOld(held.fd))
            return fail(NameReplaced);
        ::flock(held.fd, LOCK_SH);
        const QByteArray work = linkUnnamedAsWork(d.fd, n);
        if (work.isEmpty())
            return noUnnamed(errno) ? Way::Named : fail(errno);
        step("exchanging: linked");
        if (!backupWanted()) {
            // No backup: the new file replaces the old one in one rename.
            if (::rename(work.constData(), n.file.constData()) != 0) {
                const int error = errno;
                ::unlink(work.constData());
                return fail(error);
            }
            return done();
        }
        // The old file takes the backup's name first, by a hard link and one rename; then the
        // new one takes the file's name. Where there are no hard links, the new file trades
        // places with the old one, which then takes the backup's name.
        if (linkToBackup("exchanging: backup linked", "exchanging: backup renamed")) {
            if (::rename(work.constData(), n.file.constData()) != 0) {
                const int error = errno;
                ::unlink(work.constData());
                return fail(error);
            }
            return done();
        }
        if (exchange(work, n.file) != 0) {
            const int error = errno;
            ::unlink(work.constData());
            return noSupport(error) ? Way::Named : fail(error);
        }
        step("exchanging: exchanged");
        // The work name holds the old file now; it replaces the earlier backup in one step.
        if (::rename(work.constData(), n.backup.constData()) != 0) {
            const int error = errno;
            ::unlink(work.constData());
            loseBackup(BackupLoss::Failed, reasonOf(error));
        }
        step("exchanging: backup renamed");
        return done();
    }

    // The old file under a work name by a hard link, renamed over the backup, which so holds a
    // whole file at every moment. False where the file system makes no hard link of it.
    bool linkToBackup(const char* linkedStep, const char* renamedStep)
    {
        QByteArray work;
        int error = 0;
        for (int attempt = 0; attempt < 100; ++attempt) {
            work = workName(n, true);
            error = ::link(n.file.constData(), work.constData()) == 0 ? 0 : errno;
            if (error != EEXIST)
                break;
        }
        if (error)
            return false;
        struct stat linked {};
        if (::lstat(work.constData(), &linked) != 0 || !S_ISREG(linked.st_mode)
            || linked.st_ino != old.st_ino || linked.st_dev != old.st_dev) {
            // What was linked is not the file checked (a link put in its place): dropped.
            ::unlink(work.constData());
            loseBackup(BackupLoss::Failed, Reason::Replaced);
            return true;
        }
        step(linkedStep);
        if (::rename(work.constData(), n.backup.constData()) != 0) {
            const int renameError = errno;
            ::unlink(work.constData());
            loseBackup(BackupLoss::Failed, reasonOf(renameError));
        }
        step(renamedStep);
        return true;
    }

    // The old file copied to the backup's name: linked where it can be, else read and written
    // into a work file that is renamed over the backup.
    void copyToBackup()
    {
        if (linkToBackup("named: backup linked", "named: backup renamed"))
            return;
        QByteArray work;
        Descriptor from(::open(n.file.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        QByteArray content;
        if (from.fd < 0 || !stillTheOld(from.fd) || !readAll(from.fd, old.st_size, content)) {
            loseBackup(BackupLoss::Failed, reasonOf(errno));
            return;
        }
        Descriptor d(createWork(n, true, 0600, work));
        if (d.fd < 0) {
            loseBackup(BackupLoss::Failed, reasonOf(errno));
            return;
        }
        takeBackupAttributes(d.fd, n.file, old);
        if (!writeSynced(d.fd, content, {})) {
            const int error = errno;
            ::unlink(work.constData());
            loseBackup(BackupLoss::Failed, reasonOf(error));
            return;
        }
        step("named: backup copied");
        if (::rename(work.constData(), n.backup.constData()) != 0) {
            const int error = errno;
            ::unlink(work.constData());
            loseBackup(BackupLoss::Failed, reasonOf(error));
        }
        step("named: backup renamed");
    }

    // A work file of a random name, renamed over the old one, or linked in as a new file.
    Way named()
    {
        QByteArray work;
        Descriptor d(createWork(n, false, 0666, work));
        if (d.fd < 0)
            return fail(errno);
        if (exists && !takeAttributes(d.fd, n.file, old)) {
            ::unlink(work.constData());
            return Way::InPlace;
        }
        if (!writeSynced(d.fd, bytes, options.wrap)) {
            const int error = errno;
            ::unlink(work.constData());
            return fail(error);
        }
        step("named: written");
        if (!exists) {
            const int linked = ::link(work.constData(), n.file.constData());
            const int error = errno;
            ::unlink(work.constData());
            return linked == 0 ? done() : fail(error);
        }
        if (backupWanted())
            copyToBackup();
        // The old file must still be the one checked: a link put under its name since is a
        // change the user is to hear of, not a name to write over.
        struct stat now {};
        if (::lstat(n.file.constData(), &now) != 0 || !S_ISREG(now.st_mode) || now.st_dev != old.st_dev
            || now.st_ino != old.st_ino) {
            ::unlink(work.constData());
            return fail(NameReplaced);
        }
        if (::rename(work.constData(), n.file.constData()) != 0) {
            const int error = errno;
            ::unlink(work.constData());
            return fail(error);
        }
        return done();
    }

    // The old file itself is written, after a synced copy of it became the backup; should
    // the write fail, the old content goes back and the earlier backup with it. A shorter
    // content cuts the file first, so that no moment shows the new content followed by the
    // old file's end, which would read as a whole karv.
    Way inPlace()
    {
        Descriptor d(::open(n.file.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (d.fd < 0)
            return fail(errno == ELOOP ? NameReplaced : errno);
        struct stat st {};
        QByteArray content;
        if (::fstat(d.fd, &st) != 0 || !S_ISREG(st.st_mode))
            return fail(EISDIR);
        if (!stillTheOld(d.fd))
            return fail(NameReplaced);
        if (!readAll(d.fd, st.st_size, content))
            return fail(errno);

        // The earlier backup, while this save may still fail, waits under the work name.
        bool earlierAside = false;
        bool backupMade = false;
        QByteArray work;
        if (backupWanted()) {
            Descriptor copy(createWork(n, true, 0600, work));
            if (copy.fd < 0) {
                loseBackup(BackupLoss::Failed, reasonOf(errno));
            } else {
                takeBackupAttributes(copy.fd, n.file, st);
                if (!writeSynced(copy.fd, content, {})) {
                    const int error = errno;
                    ::unlink(work.constData());
                    loseBackup(BackupLoss::Failed, reasonOf(error));
                } else {
                    step("in place: backup written");
                    if (plan.exists && exchange(work, n.backup) == 0) {
                        earlierAside = true;
                        backupMade = true;
                    } else if (::rename(work.constData(), n.backup.constData()) == 0) {
                        backupMade = true;
                    } else {
                        const int error = errno;
                        ::unlink(work.constData());
                        loseBackup(BackupLoss::Failed, reasonOf(error));
                    }
                }
            }
            if (backupMade) {
                syncFolder(n.folder);
                step("in place: backup named");
            }
        }
        // Room for a longer file is asked for first, so a full disk stops the save before
        // a byte of the old file is touched.
        if (bytes.size() > st.st_size
            && ::fallocate(d.fd, FALLOC_FL_KEEP_SIZE, 0, bytes.size()) != 0
            && errno != EOPNOTSUPP && errno != ENOSYS) {
            const int error = errno;
            undoBackup(earlierAside, backupMade, work);
            return fail(error);
        }
        if (bytes.size() < st.st_size) {
            if (::ftruncate(d.fd, bytes.size()) != 0) {
                const int error = errno;
                undoBackup(earlierAside, backupMade, work);
                return fail(error);
            }
            step("in place: cut");
        }
        if (!writeSynced(d.fd, bytes, options.wrap)) {
            const int error = errno;
            writeSynced(d.fd, content, {});
            undoBackup(earlierAside, backupMade, work);
            return fail(error);
        }
        step("in place: written");
        if (earlierAside)
            ::unlink(work.constData());
        return done();
    }

    void undoBackup(bool earlierAside, bool backupMade, const QByteArray& work)
    {
        if (earlierAside) {
            if (exchange(work, n.backup) == 0)
                ::unlink(work.constData());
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

void setStepHook(StepHook hook)
{
    stepHook() = std::move(hook);
}

Outcome replaceFile(const QString& path, const QByteArray& bytes, const Options& options)
{
    const Names n = namesFor(path);
    // Only a new file: whatever stands under the name, a link included, is refused.
    if (options.onlyNew) {
        struct stat st {};
        if (::lstat(nativename::encode(path).constData(), &st) == 0 || n.exists)
            return failed(Reason::Appeared, EEXIST);
    }
    if (n.error)
        return failed(n.error == ELOOP ? Reason::ForeignLink : reasonOf(n.error), n.error);
    if (n.linkToNothing)
        return failed(Reason::LinkToNothing);
    // What a killed save of this file left is taken back first, whichever way this one takes.
    removeLeftovers(n);
    struct stat old {};
    const bool exists = ::lstat(n.file.constData(), &old) == 0;
    if (!exists && errno != ENOENT)
        return failed(reasonOf(errno), errno);
    if (exists && !S_ISREG(old.st_mode))
        return failed(S_ISLNK(old.st_mode) ? Reason::Replaced : Reason::NotRegular);
    // The old file is held for the whole save, so that its inode cannot be given to another
    // file put under its name meanwhile, which would then pass for it.
    Descriptor oldHeld(exists ? ::open(n.file.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC) : -1);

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
    step("checked");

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
    case Reason::ForeignLink:
        return QStringLiteral("имя ведёт по ссылке, которую мог сделать другой пользователь, "
                              "а по такой ссылке программа не пишет");
    case Reason::LinkToNothing:
        return QStringLiteral("под этим именем ссылка на файл, которого нет, а новый файл "
                              "через ссылку не создаётся");
    case Reason::Appeared:
        return QStringLiteral("под этим именем во время записи появился другой файл");
    case Reason::Replaced:
        return QStringLiteral("файл под этим именем подменили во время записи");
    case Reason::NameTooLong: return QStringLiteral("имя файла слишком длинное");
    case Reason::None:
    case Reason::Unknown: break;
    }
    return {};
}

} // namespace

QString reasonText(const Outcome& outcome)
{
    QString why = reasonText(outcome.reason);
    // An error the system names but no reason above covers is still named; a device that
    // broke (EIO) says nothing more than that the file was not written.
    if (why.isEmpty() && outcome.error > 0 && outcome.error != EIO)
        why = QStringLiteral("ошибка системы «%1»").arg(QString::fromLocal8Bit(std::strerror(outcome.error)));
    return why;
}

QString failureMessage(const Outcome& outcome, const QString& shownPath, const QString& notWritten)
{
    if (outcome.reason == Reason::ReadOnlyFile)
        return QStringLiteral("Файл «%1» только для чтения, его нельзя заменить. %2 "
                              "Его можно сохранить под другим именем.")
            .arg(shownPath, notWritten);
    const QString why = reasonText(outcome);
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
