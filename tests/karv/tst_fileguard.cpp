// What a window knows of the karv file it holds: the file's identity, which tells a file
// written by someone else since, and the lock file that tells a second window the karv is
// open, ignored once the program that took it is gone.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "karv/fileguard.h"
#include "karv/karvreplace.h"
#include "support/liveprocess.h"

namespace {

void put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// A process of this computer that has ended.
pid_t endedProcess()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

using proctest::LiveProcess;

QByteArray lockText(qint64 pid, const QByteArray& host)
{
    return "ordolin-lock\nanna\n" + host + '\n' + QByteArray::number(pid) + '\n';
}

QByteArray thisHost()
{
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    return host;
}

// A child process that takes the lock on `file` with the program's own code, then either
// lives until the test ends it or ends at once (and, not reaped, stays a zombie).
struct LockingChild {
    pid_t pid = -1;
    LockingChild(const QString& file, bool live)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            const char taken = fileguard::takeLock(file) ? 'y' : 'n';
            [[maybe_unused]] const ssize_t n = ::write(fds[1], &taken, 1);
            if (live)
                ::pause();
            ::_exit(0);
        }
        ::close(fds[1]);
        char taken = 0;
        if (::read(fds[0], &taken, 1) != 1 || taken != 'y')
            pid = -1;
        ::close(fds[0]);
        // A child that ends is waited for without being reaped: a zombie.
        siginfo_t info {};
        if (!live && pid > 0)
            ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);
    }
    ~LockingChild()
    {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

constexpr uid_t User = 4242;
constexpr uid_t OtherUser = 4343;

// Runs `body` in a child process as User; its result, or nothing when the test is not root.
std::optional<bool> asUser(const std::function<bool()>& body)
{
    if (::geteuid() != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        const gid_t groups[] = {User};
        const bool ok = ::setgroups(1, groups) == 0 && ::setresgid(User, User, User) == 0
                        && ::setresuid(User, User, User) == 0 && body();
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

class TestFileGuard : public QObject {
    Q_OBJECT
private slots:
    void changeOnDiskIsNoticed();
    void nameLeadingElsewhereIsNoticed();
    void lockTellsASecondWindow_data();
    void lockTellsASecondWindow();
    void ownLockIsTakenAndReleased();
    void lockOfAnotherProcess_data();
    void lockOfAnotherProcess();
    void othersLockFileIsNoSilentStop();
};

// The file as the window wrote it is no change; another write is, also one of the same size;
// another name, or a file gone since, is not.
void TestFileGuard::changeOnDiskIsNoticed()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("k.karv"));
    QVERIFY(karvreplace::replaceFile(file, "first").written);
    const std::optional<fileguard::Known> known = fileguard::knownNow(file);
    QVERIFY(!fileguard::changedOnDisk(known, file));
    QVERIFY(!fileguard::changedOnDisk(std::nullopt, file));

    // Through a link the same file is meant.
    const QString link = dir.filePath(QStringLiteral("link.karv"));
    QVERIFY(QFile::link(file, link));
    QVERIFY(!fileguard::changedOnDisk(known, link));

    // Another program replaces it with content of the same size.
    QVERIFY(karvreplace::replaceFile(file, "other").written);
    QVERIFY(fileguard::changedOnDisk(known, file));
    QVERIFY(fileguard::changedOnDisk(known, link));
    QVERIFY(!fileguard::changedOnDisk(known, dir.filePath(QStringLiteral("elsewhere.karv"))));

    // Written in place, same inode: the size tells it.
    const std::optional<fileguard::Known> again = fileguard::knownNow(file);
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::Append));
        f.write("!");
    }
    QVERIFY(fileguard::changedOnDisk(again, file));

    QVERIFY(QFile::remove(file));
    QVERIFY(!fileguard::changedOnDisk(again, file));
    QCOMPARE(fileguard::changedOnDiskQuestion(QStringLiteral("k.karv")),
             QStringLiteral("Файл «k.karv» изменён на диске после того, как карв был загружен или "
                            "сохранён в этом окне: другое окно или программа записали его. "
                            "Перезаписать файл этим карвом?"));
}

// A name that leads to another file (another device and inode) than the one read or
// written: the file it leads to now is named; the same file, another name, or a name that
// leads nowhere now is not.
void TestFileGuard::nameLeadingElsewhereIsNoticed()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("shared.karv"));
    const QString keys = dir.filePath(QStringLiteral("authorized_keys"));
    const QString thesis = dir.filePath(QStringLiteral("thesis.txt"));
    QVERIFY(karvreplace::replaceFile(file, "karv").written);
    QVERIFY(karvreplace::replaceFile(keys, "key").written);
    QVERIFY(karvreplace::replaceFile(thesis, "thesis").written);
    const std::optional<fileguard::Known> known = fileguard::knownNow(file);
    QCOMPARE(fileguard::leadsElsewhere(known, file), std::nullopt);
    QCOMPARE(fileguard::leadsElsewhere(std::nullopt, file), std::nullopt);

    QVERIFY(QFile::remove(file));
    QVERIFY(QFile::link(keys, file));
    QCOMPARE(fileguard::leadsElsewhere(known, file), std::optional<QString>(keys));
    QCOMPARE(fileguard::leadsElsewhere(known, keys), std::nullopt);   // another name
    // A second swap is asked about as well.
    QVERIFY(QFile::remove(file));
    QVERIFY(QFile::link(thesis, file));
    QCOMPARE(fileguard::leadsElsewhere(known, file), std::optional<QString>(thesis));
    QVERIFY(QFile::remove(file));
    QCOMPARE(fileguard::leadsElsewhere(known, file), std::nullopt);
    QCOMPARE(fileguard::leadsElsewhereQuestion(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")),
             QStringLiteral("Имя «a» ведёт теперь не к файлу «b», который был загружен или "
                            "сохранён в этом окне, а к другому файлу: «c». Кто-то подменил файл или "
                            "ссылку под этим именем. Перезаписать файл «c» этим карвом?"));
}

void TestFileGuard::lockTellsASecondWindow_data()
{
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<bool>("held");
    QTest::newRow("a live process here") << QByteArray("live") << true;
    QTest::newRow("a process that ended") << QByteArray("ended") << false;
    QTest::newRow("another computer") << QByteArray("elsewhere") << true;
    QTest::newRow("unreadable") << QByteArray("garbage") << false;
    QTest::newRow("empty") << QByteArray("empty") << false;
}

// A lock beside the karv names who holds it while that process lives; a stale or unreadable
// one holds nothing.
void TestFileGuard::lockTellsASecondWindow()
{
    QFETCH(QByteArray, kind);
    QFETCH(bool, held);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("k.karv"));
    put(file, "karv");
    const QString lock = fileguard::lockName(file);
    QCOMPARE(lock, dir.filePath(QStringLiteral(".~lock.k.karv#")));
    LiveProcess live;
    if (kind == "live")
        put(lock, lockText(live.pid, thisHost()));
    else if (kind == "ended")
        put(lock, lockText(endedProcess(), thisHost()));
    else if (kind == "elsewhere")
        put(lock, lockText(endedProcess(), "another-computer"));
    else if (kind == "garbage")
        put(lock, "some bytes\nof no lock\n");
    else
        put(lock, QByteArray());

    const std::optional<fileguard::Holder> holder = fileguard::lockHolder(file);
    QCOMPARE(holder.has_value(), held);
    if (held) {
        QCOMPARE(holder->user, QStringLiteral("anna"));
        QCOMPARE(fileguard::heldElsewhereQuestion(QStringLiteral("k.karv"), *holder),
                 QStringLiteral("Карв «k.karv» уже открыт в другом окне (пользователь anna, "
                                "компьютер %1). Если сохранять его в обоих окнах, одно запишет "
                                "поверх другого. Открыть его и здесь?")
                     .arg(holder->host));
    }
    // Releasing leaves a lock that is not this process's own.
    fileguard::releaseLock(file);
    QVERIFY(QFile::exists(lock));
    // Taking it over a stale one makes it this process's.
    if (!held) {
        QVERIFY(fileguard::takeLock(file));
        QVERIFY(!fileguard::lockHolder(file));
        fileguard::releaseLock(file);
        QVERIFY(!QFile::exists(lock));
    }
}

// This process's own lock holds nothing against itself, is found through a link beside the
// link's target, and goes when released.
void TestFileGuard::ownLockIsTakenAndReleased()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("real")));
    const QString file = dir.filePath(QStringLiteral("real/k.karv"));
    put(file, "karv");
    const QString link = dir.filePath(QStringLiteral("link.karv"));
    QVERIFY(QFile::link(file, link));
    QVERIFY(fileguard::takeLock(link));
    const QString lock = dir.filePath(QStringLiteral("real/.~lock.k.karv#"));
    QVERIFY(QFile::exists(lock));
    QVERIFY(!fileguard::lockHolder(file));
    fileguard::releaseLock(file);
    QVERIFY(!QFile::exists(lock));
    // A folder that takes no file: no lock, and nothing stops.
    QVERIFY(!fileguard::takeLock(dir.filePath(QStringLiteral("no folder/k.karv"))));
}

void TestFileGuard::lockOfAnotherProcess_data()
{
    QTest::addColumn<bool>("live");
    QTest::addColumn<bool>("held");
    QTest::newRow("alive") << true << true;
    QTest::newRow("ended, not reaped (a zombie)") << false << false;
}

// Another process takes the lock with the program's own code: it holds the karv while it
// lives, and no longer once it has ended, though its parent has not reaped it yet.
void TestFileGuard::lockOfAnotherProcess()
{
    QFETCH(bool, live);
    QFETCH(bool, held);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("k.karv"));
    put(file, "karv");
    const LockingChild child(file, live);
    QVERIFY(child.pid > 0);
    const std::optional<fileguard::Holder> holder = fileguard::lockHolder(file);
    QCOMPARE(holder.has_value(), held);
    if (!held)
        return;
    QCOMPARE(holder->pid, qint64(child.pid));
    QVERIFY(holder->started > 0);
    // The same number with another start time is a later process: the lock is stale.
    QFile lock(fileguard::lockName(file));
    QVERIFY(lock.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = lock.readAll().split('\n');
    lock.close();
    QVERIFY(lines.size() > 4);
    lines[4] = QByteArray::number(holder->started + 1);
    put(lock.fileName(), lines.join('\n'));
    QVERIFY(!fileguard::lockHolder(file));
}

// In a folder others can write, with the sticky bit, another user's lock file cannot be
// replaced: taking the lock says whose file is in the way, and releasing leaves it.
void TestFileGuard::othersLockFileIsNoSilentStop()
{
    QTemporaryDir dir;
    ::chmod(QFile::encodeName(dir.path()).constData(), 01777);
    const QString file = dir.filePath(QStringLiteral("k.karv"));
    put(file, "karv");
    const QString lock = fileguard::lockName(file);
    put(lock, lockText(endedProcess(), thisHost()));
    ::chown(QFile::encodeName(lock).constData(), OtherUser, OtherUser);
    const std::optional<bool> ok = asUser([&] {
        const fileguard::Taken taken = fileguard::takeLock(file);
        fileguard::releaseLock(file);
        return !taken && taken.othersFile == QStringLiteral("4343") && QFile::exists(lock)
               && fileguard::othersLockOwner(file) == QStringLiteral("4343");
    });
    if (!ok)
        QSKIP("the test cannot run a process as another user here (not root)");
    QVERIFY(*ok);
    QCOMPARE(fileguard::othersLockMessage(QStringLiteral("k.karv"), QStringLiteral("boris")),
             QStringLiteral("Рядом с карвом «k.karv» лежит файл блокировки пользователя boris, и "
                            "заменить его нельзя. Другие окна не узнают, что карв открыт здесь: "
                            "сохраняя его в двух окнах, одно запишет поверх другого."));
    // A user's own lock file there is replaced as before.
    ::chown(QFile::encodeName(lock).constData(), User, User);
    QVERIFY(*asUser([&] {
        return fileguard::othersLockOwner(file).isEmpty() && bool(fileguard::takeLock(file));
    }));
}

QTEST_APPLESS_MAIN(TestFileGuard)
#include "tst_fileguard.moc"
