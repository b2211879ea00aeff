#include "karv/fileguard.h"

#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "karv/nativename.h"

namespace fileguard {

namespace {

const QByteArray LockMark = "ordolin-lock";

// The name with its links resolved; a name that does not exist yet keeps its own.
QString resolved(const QString& path)
{
    const QByteArray native = nativename::encode(path);
    char real[PATH_MAX];
    if (::realpath(native.constData(), real))
        return nativename::decode(QByteArray(real));
    return nativename::decode(native);
}

QString hostName()
{
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0)
        return {};
    return QString::fromLocal8Bit(host);
}

QString userName()
{
    if (const passwd* pw = ::getpwuid(::geteuid()))
        return QString::fromLocal8Bit(pw->pw_name);
    return QString::number(::geteuid());
}

// The state letter and the start time (clock ticks since boot) of a process of this
// computer, from /proc/PID/stat; nothing when the system does not say.
struct ProcessState {
    char state = 0;
    qint64 started = 0;
};
std::optional<ProcessState> processState(qint64 pid)
{
    const QByteArray name = "/proc/" + QByteArray::number(pid) + "/stat";
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    char buffer[1024];
    const ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
    ::close(fd);
    if (n <= 0)
        return std::nullopt;
    // "PID (COMMAND) STATE ..." where the command may hold spaces and parentheses: the fields
    // are counted from the last ')'; the start time is field 22.
    const QByteArray line(buffer, n);
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> fields = line.mid(close + 1).simplified().split(' ');
    if (fields.size() < 20 || fields[0].size() != 1)
        return std::nullopt;
    return ProcessState{fields[0].at(0), fields[19].toLongLong()};
}

qint64 ownStart()
{
    const std::optional<ProcessState> own = processState(::getpid());
    return own ? own->started : 0;
}

// True when the process a lock of this computer names has ended: gone, ended and not yet
// reaped (a zombie answers kill() as if alive), or a later process under the same number.
bool ended(const Holder& holder)
{
    if (::kill(static_cast<pid_t>(holder.pid), 0) != 0 && errno == ESRCH)
        return true;
    const std::optional<ProcessState> now = processState(holder.pid);
    if (!now)
        return false;
    if (now->state == 'Z' || now->state == 'X' || now->state == 'x')
        return true;
    return holder.started != 0 && now->started != holder.started;
}

std::optional<Holder> readLock(const QByteArray& lock)
{
    const int fd = ::open(lock.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    char buffer[1024];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    if (n <= 0)
        return std::nullopt;
    const QStringList lines = QString::fromUtf8(buffer, n).split(QLatin1Char('\n'));
    if (lines.size() < 4 || lines[0].toUtf8() != LockMark)
        return std::nullopt;
    bool number = false;
    const qint64 pid = lines[3].toLongLong(&number);
    if (!number || pid <= 0)
        return std::nullopt;
    // The start time came later; a lock without it is judged by its number alone.
    const qint64 started = lines.size() > 4 ? lines[4].toLongLong() : 0;
    return Holder{lines[1], lines[2], pid, started};
}

} // namespace

bool processEnded(qint64 pid, qint64 started) { return pid <= 0 || ended({{}, {}, pid, started}); }

Identity identityOf(const QString& path)
{
    struct stat st {};
    if (::stat(nativename::encode(path).constData(), &st) != 0)
        return {};
    return {true, st.st_dev, st.st_ino, static_cast<qint64>(st.st_size),
            static_cast<qint64>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

Known knownNow(const QString& path)
{
    return {resolved(path), identityOf(path), QFileInfo(path).absoluteFilePath()};
}

std::optional<QString> leadsElsewhere(const std::optional<Known>& known, const QString& path)
{
    if (!known || !known->identity.exists || QFileInfo(path).absoluteFilePath() != known->name)
        return std::nullopt;
    const Identity now = identityOf(path);
    if (!now.exists || (now.device == known->identity.device && now.inode == known->identity.inode))
        return std::nullopt;
    const QString target = resolved(path);
    if (target == known->path)
        return std::nullopt;
    return target;
}

QString leadsElsewhereQuestion(const QString& shownName, const QString& shownKnown,
                               const QString& shownNow)
{
    return QStringLiteral("Имя «%1» ведёт теперь не к файлу «%2», который был загружен или "
                          "сохранён в этом окне, а к другому файлу: «%3». Кто-то подменил "
                          "файл или ссылку под этим именем. Перезаписать файл «%3» этим карвом?")
        .arg(shownName, shownKnown, shownNow);
}

bool changedOnDisk(const std::optional<Known>& known, const QString& path)
{
    if (!known || !known->identity.exists || resolved(path) != known->path)
        return false;
    const Identity now = identityOf(path);
    return now.exists && now != known->identity;
}

QString changedOnDiskQuestion(const QString& shownPath)
{
    return QStringLiteral("Файл «%1» изменён на диске после того, как карв был загружен или "
                          "сохранён в этом окне: другое окно или программа записали его. "
                          "Перезаписать файл этим карвом?")
        .arg(shownPath);
}

QString lockName(const QString& path)
{
    const QFileInfo target(resolved(path));
    return target.absolutePath() + QStringLiteral("/.~lock.") + target.fileName()
           + QLatin1Char('#');
}

std::optional<Holder> lockHolder(const QString& path)
{
    std::optional<Holder> holder = readLock(nativename::encode(lockName(path)));
    if (!holder)
        return std::nullopt;
    if (holder->host == hostName()) {
        if (holder->pid == ::getpid())
            return std::nullopt;
        // A process that ended holds nothing; one of another user answers EPERM and lives.
        if (ended(*holder))
            return std::nullopt;
    }
    return holder;
}

namespace {

QString ownerName(uid_t uid)
{
    const passwd* pw = ::getpwuid(uid);
    return pw ? QString::fromLocal8Bit(pw->pw_name) : QString::number(uid);
}

} // namespace

QString othersLockOwner(const QString& path)
{
    struct stat st {};
    if (::lstat(nativename::encode(lockName(path)).constData(), &st) != 0 || st.st_uid == ::geteuid())
        return {};
    return ownerName(st.st_uid);
}

Taken takeLock(const QString& path)
{
    const QByteArray lock = nativename::encode(lockName(path));
    const QByteArray text = LockMark + '\n' + userName().toUtf8() + '\n' + hostName().toUtf8()
                            + '\n' + QByteArray::number(::getpid()) + '\n'
                            + QByteArray::number(ownStart()) + '\n';
    // Whatever stands under the name (a stale lock, or the lock of the window this one goes
    // on after) is replaced; a link or anything but a file is not followed or removed.
    struct stat st {};
    if (::lstat(lock.constData(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            return {};
        if (::unlink(lock.constData()) != 0 && st.st_uid != ::geteuid())
            return {false, ownerName(st.st_uid)};
    }
    const int fd = ::open(lock.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return {};
    const bool whole = ::write(fd, text.constData(), static_cast<size_t>(text.size())) == text.size();
    ::close(fd);
    if (!whole)
        ::unlink(lock.constData());
    return {whole, {}};
}

QString othersLockMessage(const QString& shownPath, const QString& owner)
{
    return QStringLiteral("Рядом с карвом «%1» лежит файл блокировки пользователя %2, и заменить "
                          "его нельзя. Другие окна не узнают, что карв открыт здесь: сохраняя его "
                          "в двух окнах, одно запишет поверх другого.")
        .arg(shownPath, owner);
}

void releaseLock(const QString& path)
{
    const QByteArray lock = nativename::encode(lockName(path));
    const std::optional<Holder> holder = readLock(lock);
    if (holder && holder->pid == ::getpid() && holder->host == hostName())
        ::unlink(lock.constData());
}

QString heldElsewhereQuestion(const QString& shownPath, const Holder& holder)
{
    return QStringLiteral("Карв «%1» уже открыт в другом окне (пользователь %2, компьютер %3). "
                          "Если сохранять его в обоих окнах, одно запишет поверх другого. "
                          "Открыть его и здесь?")
        .arg(shownPath, holder.user, holder.host);
}

} // namespace fileguard
