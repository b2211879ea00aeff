#pragma once
// What a window knows of the karv file it holds, so that it notices another program or window
// at work on the same file: the file's identity as it was read or written, and a lock file
// beside it, as office programs keep, that tells a second window the karv is open.

#include <QString>
#include <optional>
#include <sys/types.h>

namespace fileguard {

// The file behind a name as it was at one moment. Two identities differ when the file was
// replaced (another device or inode) or written (another size or modification time).
struct Identity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    friend bool operator==(const Identity&, const Identity&) = default;
};

// The identity of the file a name leads to now (through symbolic links).
Identity identityOf(const QString& path);

// What a window remembers of the file it read or wrote last.
struct Known {
    QString path;   // as the system resolves it: no links, absolute
    Identity identity;
    QString name;   // the name it was read or written under, absolute, links kept
};

// The file as the window knows it, when `path` names it.
Known knownNow(const QString& path);
// True when saving to `path` would overwrite a file that changed since the window knew it:
// the same file by name, and now another identity. A file gone since is no change to warn of.
bool changedOnDisk(const std::optional<Known>& known, const QString& path);
// The question asked then, with the answers Перезаписать / Сохранить как / Отмена.
QString changedOnDiskQuestion(const QString& shownPath);
// The file that the name the window knows now leads to, when that is another file (another
// device and inode) than the one read or written last: a link under the name was changed,
// or the name made a link, since. Nothing when the name leads to no file now.
std::optional<QString> leadsElsewhere(const std::optional<Known>& known, const QString& path);
// The question asked then, naming both files, with the same answers.
QString leadsElsewhereQuestion(const QString& shownName, const QString& shownKnown,
                               const QString& shownNow);

// The lock file of a karv: ".~lock.NAME#" beside the file a name leads to.
QString lockName(const QString& path);

// Who holds a lock that is alive: the user and the computer it was taken on.
struct Holder {
    QString user;
    QString host;
    qint64 pid = 0;
    qint64 started = 0;   // when the process started, in clock ticks since boot (0: not said)
};

// The holder of the lock on `path`, when one is alive and is not this process. A lock left
// by a program that ended (its process is gone on this computer, or has ended and waits to
// be reaped, or the number now names a process started at another time), or one that cannot
// be read, is stale and holds nothing.
std::optional<Holder> lockHolder(const QString& path);

// True when process `pid` of this computer has ended: gone, a zombie waiting to be reaped, or
// (when `started` is given) a later process under the same number.
bool processEnded(qint64 pid, qint64 started = 0);

// What came of taking a lock.
struct Taken {
    bool taken = false;
    // The owner of a lock file of another user that stands in the way and cannot be replaced
    // (a folder others can write, with the sticky bit); empty otherwise.
    QString othersFile;
    explicit operator bool() const { return taken; }
};
// Takes the lock on `path` for this process, in place of any lock there: a stale one, or the
// one of the window this one goes on after the warning. Not taken when it could not be
// written (a read-only folder), which stops nothing, or when another user's lock file stands
// there, which the caller tells the user.
Taken takeLock(const QString& path);
// The owner of the lock file on `path` when it is a file of another user; empty otherwise.
QString othersLockOwner(const QString& path);
// The message when another user's lock file keeps this window from taking the lock.
QString othersLockMessage(const QString& shownPath, const QString& owner);
// Removes the lock on `path` when it is this process's own.
void releaseLock(const QString& path);
// The warning of a second window opening a karv held elsewhere.
QString heldElsewhereQuestion(const QString& shownPath, const Holder& holder);

} // namespace fileguard
