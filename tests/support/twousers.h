#pragma once
// Two local users and a folder they share, as a security review sets them up: the victim,
// who runs the code under test in a forked child with its own uid, and the other user, whose
// files and links the test (root) makes and hands over to that uid. The child can stop at a
// seam and let the parent act for the other user there, so that a race between a check and
// a write is played out at one chosen moment, not by timing.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <grp.h>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace usertest {

constexpr uid_t Victim = 4242;
constexpr gid_t VictimGroup = 4242;
constexpr uid_t Other = 4343;
constexpr gid_t OtherGroup = 4343;

inline QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

// A folder of mode 1777 that root owns, as /tmp.
struct SharedFolder {
    QTemporaryDir dir;
    SharedFolder() { ::chmod(native(dir.path()).constData(), 01777); }
    QString path(const QString& name) const { return dir.filePath(name); }
};

// A folder of the victim's own, as a home folder.
struct Home {
    QTemporaryDir dir;
    Home()
    {
        ::chmod(native(dir.path()).constData(), 0755);
        ::chown(native(dir.path()).constData(), Victim, VictimGroup);
    }
    QString path(const QString& name) const { return dir.filePath(name); }
};

inline void give(const QString& path, uid_t uid, gid_t gid)
{
    [[maybe_unused]] const int r = ::lchown(native(path).constData(), uid, gid);
}

inline bool writeAs(const QString& path, const QByteArray& bytes, uid_t uid, gid_t gid, mode_t mode)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        return false;
    f.close();
    give(path, uid, gid);
    return ::chmod(native(path).constData(), mode) == 0;
}

// A link the other user made.
inline bool otherLink(const QString& target, const QString& link)
{
    ::unlink(native(link).constData());
    if (::symlink(native(target).constData(), native(link).constData()) != 0)
        return false;
    give(link, Other, OtherGroup);
    return true;
}

inline QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

inline struct stat statOf(const QString& path)
{
    struct stat st {};
    ::lstat(native(path).constData(), &st);
    return st;
}

namespace detail {
inline int& requestFd()
{
    static int fd = -1;
    return fd;
}
inline int& answerFd()
{
    static int fd = -1;
    return fd;
}
} // namespace detail

// In the victim's child: lets the parent act for the other user at `step` and waits until it has.
inline void handOver(const char* step)
{
    if (detail::requestFd() < 0)
        return;
    const QByteArray line = QByteArray(step) + '\n';
    [[maybe_unused]] ssize_t n = ::write(detail::requestFd(), line.constData(), line.size());
    char ack = 0;
    n = ::read(detail::answerFd(), &ack, 1);
}

// Runs `body` as the victim (umask `mask`); each handOver(step) of the body runs `other(step)`
// in the parent, as root acting for the other user. What the body returns is the fault it
// found, empty when there is none; nothing when the test cannot make such a process (not root).
inline std::optional<QString> asVictim(const std::function<QString()>& body,
                                       const std::function<void(const QByteArray& step)>& other = {},
                                       mode_t mask = 022)
{
    if (::geteuid() != 0)
        return std::nullopt;
    int result[2], request[2], answer[2];
    if (::pipe(result) != 0 || ::pipe(request) != 0 || ::pipe(answer) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(result[0]);
        ::close(request[0]);
        ::close(answer[1]);
        detail::requestFd() = request[1];
        detail::answerFd() = answer[0];
        const gid_t groups[] = {VictimGroup};
        QString fault;
        ::umask(mask);
        if (::setgroups(1, groups) != 0 || ::setresgid(VictimGroup, VictimGroup, VictimGroup) != 0
            || ::setresuid(Victim, Victim, Victim) != 0)
            fault = QStringLiteral("could not become the victim");
        else
            fault = body();
        const QByteArray bytes = fault.toUtf8();
        [[maybe_unused]] const ssize_t n = ::write(result[1], bytes.constData(), bytes.size());
        ::_exit(0);
    }
    ::close(result[1]);
    ::close(request[1]);
    ::close(answer[0]);
    QByteArray pending;
    char buffer[4096];
    for (ssize_t n; (n = ::read(request[0], buffer, sizeof buffer)) > 0;) {
        pending.append(buffer, n);
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0;) {
            const QByteArray step = pending.left(end);
            pending.remove(0, end + 1);
            if (other)
                other(step);
            [[maybe_unused]] const ssize_t w = ::write(answer[1], "k", 1);
        }
    }
    ::close(request[0]);
    ::close(answer[1]);
    QByteArray said;
    for (ssize_t n; (n = ::read(result[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, n);
    ::close(result[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status))
        return QStringLiteral("the victim's process did not end by itself");
    return QString::fromUtf8(said);
}

#define VICTIM_CHECK(cond)                                                                        \
    do {                                                                                          \
        if (!(cond))                                                                              \
            return QStringLiteral("line %1: %2").arg(__LINE__).arg(QStringLiteral(#cond));        \
    } while (false)

} // namespace usertest
