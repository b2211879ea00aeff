#include "karv/safepath.h"

#include <QFile>
#include <QList>
#include <QRandomGenerator>
#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace safepath {

namespace {

QByteArray parentOf(const QByteArray& folder)
{
    const qsizetype slash = folder.lastIndexOf('/');
    return slash > 0 ? folder.left(slash) : QByteArray("/");
}

QByteArray join(const QByteArray& folder, const QByteArray& name)
{
    return folder == "/" ? folder + name : folder + '/' + name;
}

// Every folder from the root down to `folder` belongs to this user or to root.
bool ownedAllTheWay(const QByteArray& folder, uid_t me)
{
    QByteArray at = folder;
    for (;;) {
        struct stat st {};
        if (::lstat(at.constData(), &st) != 0 || (st.st_uid != me && st.st_uid != 0))
            return false;
        if (at == "/")
            return true;
        at = parentOf(at);
    }
}

} // namespace

bool mayFollow(uid_t linkOwner, const QByteArray& folder)
{
    const uid_t me = ::geteuid();
    if (linkOwner != me && linkOwner != 0)
        return false;
    struct stat st {};
    if (::lstat(folder.constData(), &st) != 0)
        return false;
    if ((st.st_mode & S_ISVTX) && linkOwner != me && linkOwner != st.st_uid)
        return false;
    return ownedAllTheWay(folder, me);
}

Resolved resolve(const QByteArray& path)
{
    Resolved r;
    QByteArray start = path;
    if (!start.startsWith('/')) {
        char cwd[PATH_MAX];
        if (!::getcwd(cwd, sizeof cwd)) {
            r.error = errno;
            return r;
        }
        start = QByteArray(cwd) + '/' + start;
    }
    QList<QByteArray> left = start.split('/');
    QByteArray done = "/";
    int links = 0;
    while (!left.isEmpty()) {
        const QByteArray part = left.takeFirst();
        if (part.isEmpty() || part == ".")
            continue;
        if (part == "..") {
            done = parentOf(done);
            continue;
        }
        const QByteArray at = join(done, part);
        bool last = true;
        for (const QByteArray& rest : left)
            if (!rest.isEmpty() && rest != ".")
                last = false;
        struct stat st {};
        if (::lstat(at.constData(), &st) != 0) {
            if (errno == ENOENT && last) {
                r.file = at;
                return r;
            }
            r.error = errno;
            r.file = at;
            return r;
        }
        if (S_ISLNK(st.st_mode)) {
            if (++links > 40 || !mayFollow(st.st_uid, done)) {
                r.error = ELOOP;
                r.file = at;
                return r;
            }
            char to[PATH_MAX];
            const ssize_t n = ::readlink(at.constData(), to, sizeof to - 1);
            if (n <= 0) {
                r.error = n < 0 ? errno : ENOENT;
                r.file = at;
                return r;
            }
            const QByteArray target(to, n);
            if (target.startsWith('/'))
                done = "/";
            left = target.split('/') + left;
            r.throughLink = true;
            continue;
        }
        if (!last && !S_ISDIR(st.st_mode)) {
            r.error = ENOTDIR;
            r.file = at;
            return r;
        }
        done = at;
    }
    r.file = done;
    r.exists = true;
    return r;
}

bool isOneComponent(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
           && !name.contains(QChar(0));
}

QByteArray randomTag()
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray tag(6, '\0');
    for (char& c : tag)
        c = letters[QRandomGenerator::system()->bounded(int(sizeof letters - 1))];
    return tag;
}

mode_t currentUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return static_cast<mode_t>(mask);
            }
    return 022;
}

} // namespace safepath
