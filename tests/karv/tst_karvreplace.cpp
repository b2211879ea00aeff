// Replacing a file the way trusted editors do, on both ways of the save (the unnamed file that
// trades places with the old one, and the named work file where unnamed files are missing):
// a read-only file stays protected, links, owner, group and extended attributes stay, a link
// is saved through to its target with the backup beside it, a failed save leaves the folder
// as it was, and every refusal says why. Cases where ownership matters run in a child process
// as a user that is not root; they are skipped where the test cannot become one.

#include <QDir>
#include <QMap>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "karv/karvreplace.h"
#include "support/failingdevice.h"

using karvreplace::BackupLoss;
using karvreplace::Outcome;
using karvreplace::Reason;

namespace {

// A user and two groups that need not exist in the user database: the kernel checks numbers.
constexpr uid_t User = 4242;
constexpr gid_t Group = 4242;
constexpr gid_t SecondGroup = 4243;
constexpr gid_t ForeignGroup = 4244;
constexpr uid_t OtherUser = 4343;

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

struct stat statOf(const QString& path)
{
    struct stat st {};
    ::lstat(native(path).constData(), &st);
    return st;
}

// Every name of a folder with what stands under it: its kind, inode, owner, mode and content.
QMap<QString, QByteArray> snapshot(const QString& folder)
{
    QMap<QString, QByteArray> all;
    const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                     | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QString path = folder + QLatin1Char('/') + name;
        const struct stat st = statOf(path);
        QByteArray what = QByteArray::number(st.st_ino) + ' ' + QByteArray::number(st.st_mode, 8)
                          + ' ' + QByteArray::number(st.st_uid) + ':' + QByteArray::number(st.st_gid);
        if (S_ISREG(st.st_mode))
            what += ' ' + contentOf(path);
        all.insert(name, what);
    }
    return all;
}

// The way into the file, failing once half of the bytes have gone through.
karvreplace::Options failingHalfway(qint64 size)
{
    karvreplace::Options o;
    o.wrap = filetest::failingAfter(size / 2);
    return o;
}

// Runs `body` in a child process as User with the groups Group and SecondGroup; what it
// returns is the fault it found, empty when there is none. Nothing when the test cannot make
// such a process (not root).
std::optional<QString> asUser(const std::function<QString()>& body)
{
    if (::geteuid() != 0)
        return std::nullopt;
    int fds[2];
    if (::pipe(fds) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        const gid_t groups[] = {Group, SecondGroup};
        QString fault;
        if (::setgroups(2, groups) != 0 || ::setresgid(Group, Group, Group) != 0
            || ::setresuid(User, User, User) != 0)
            fault = QStringLiteral("could not become the test user");
        else
            fault = body();
        const QByteArray bytes = fault.toUtf8();
        [[maybe_unused]] const ssize_t n = ::write(fds[1], bytes.constData(), bytes.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    QByteArray said;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status))
        return QStringLiteral("the child did not end by itself");
    return QString::fromUtf8(said);
}

#define CHILD_CHECK(cond)                                                                         \
    do {                                                                                          \
        if (!(cond))                                                                              \
            return QStringLiteral("line %1: %2").arg(__LINE__).arg(QStringLiteral(#cond));        \
    } while (false)

// A folder of the test that the test user owns and may write.
struct Folder {
    QTemporaryDir dir;
    Folder()
    {
        ::chmod(native(dir.path()).constData(), 0755);
        ::chown(native(dir.path()).constData(), User, Group);
    }
    QString path(const QString& name) const { return dir.filePath(name); }
};

const QByteArray Old = "the old content\r\n";
const QByteArray New = "the new content, longer than the old one\r\n";

} // namespace

class TestKarvReplace : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { karvreplace::forceNamedWay(false); }

    void replacesAndKeepsTheBackup_data() { ways(); }
    void replacesAndKeepsTheBackup();
    void readOnlyFileIsRefused_data();
    void readOnlyFileIsRefused();
    void hardLinkIsKept_data() { ways(); }
    void hardLinkIsKept();
    void linkIsSavedThroughToItsTarget_data() { ways(); }
    void linkIsSavedThroughToItsTarget();
    void ownerGroupAndModeAreKept_data() { ways(); }
    void ownerGroupAndModeAreKept();
    void groupOfTheUserIsKept_data() { ways(); }
    void groupOfTheUserIsKept();
    void attributesAndAclsAreKept_data() { ways(); }
    void attributesAndAclsAreKept();
    void failedSaveLeavesTheFolderAsItWas_data();
    void failedSaveLeavesTheFolderAsItWas();
    void stickyFolderOfAnotherUser_data() { ways(); }
    void stickyFolderOfAnotherUser();
    void readOnlyFolder_data() { ways(); }
    void readOnlyFolder();
    void backupNameTaken_data();
    void backupNameTaken();
    void fullDiskIsNamed_data();
    void fullDiskIsNamed();
    void leftoverWorkFileIsTakenBack();
    void failureNamesItsReason();

private:
    static void ways()
    {
        QTest::addColumn<bool>("named");
        QTest::newRow("exchanging") << false;
        QTest::newRow("named work file") << true;
    }
    static void useWay()
    {
        QFETCH(bool, named);
        karvreplace::forceNamedWay(named);
    }
};

// The plain case on either way: the new content under the name, the old one as the backup, and
// nothing else in the folder.
void TestKarvReplace::replacesAndKeepsTheBackup()
{
    useWay();
    Folder f;
    const QString file = f.path(QStringLiteral("k.karv"));
    Outcome o = karvreplace::replaceFile(file, Old);
    QVERIFY(o.written);
    ::chmod(native(file).constData(), 0640);
    o = karvreplace::replaceFile(file, New);
    QVERIFY(o.written);
    QCOMPARE(o.backupLoss, BackupLoss::None);
    QCOMPARE(contentOf(file), New);
    QCOMPARE(contentOf(file + '~'), Old);
    QCOMPARE(statOf(file).st_mode & 07777, 0640u);
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"k.karv", "k.karv~"}));
}

void TestKarvReplace::readOnlyFileIsRefused_data()
{
    QTest::addColumn<bool>("named");
    QTest::addColumn<bool>("asRoot");
    for (bool named : {false, true}) {
        const char* way = named ? "named" : "exchanging";
        QTest::addRow("0444, by root, %s", way) << named << true;
        QTest::addRow("another user's 0644, %s", way) << named << false;
    }
}

// A read-only file is not replaced, by root neither; nothing in the folder changes and the
// message says it is read-only.
void TestKarvReplace::readOnlyFileIsRefused()
{
    QFETCH(bool, named);
    QFETCH(bool, asRoot);
    karvreplace::forceNamedWay(named);
    Folder f;
    const QString file = f.path(QStringLiteral("k.karv"));
    put(file, Old);
    put(file + '~', "earlier");
    if (asRoot) {
        ::chmod(native(file).constData(), 0444);
        const auto before = snapshot(f.dir.path());
        const Outcome o = karvreplace::replaceFile(file, New);
        QVERIFY(!o.written);
        QCOMPARE(o.reason, Reason::ReadOnlyFile);
        QCOMPARE(snapshot(f.dir.path()), before);
        QCOMPARE(karvreplace::failureMessage(o, QStringLiteral("k.karv"),
                                             QStringLiteral("Карв не сохранён.")),
                 QStringLiteral("Файл «k.karv» только для чтения, его нельзя заменить. Карв не "
                                "сохранён. Его можно сохранить под другим именем."));
        return;
    }
    ::chown(native(file).constData(), OtherUser, OtherUser);
    ::chmod(native(file).constData(), 0644);
    const auto before = snapshot(f.dir.path());
    const std::optional<QString> fault = asUser([&] {
        karvreplace::forceNamedWay(named);
        const Outcome o = karvreplace::replaceFile(file, New);
        CHILD_CHECK(!o.written && o.reason == Reason::ReadOnlyFile);
        return QString();
    });
    if (!fault)
        QSKIP("the test cannot run a process as another user here (not root)");
    QVERIFY2(fault->isEmpty(), qPrintable(*fault));
    QCOMPARE(snapshot(f.dir.path()), before);
}

// A file with two names is written in place: both names show the new content, and the
// backup is a copy of the old one.
void TestKarvReplace::hardLinkIsKept()
{
    useWay();
    Folder f;
    const QString file = f.path(QStringLiteral("k.karv"));
    const QString other = f.path(QStringLiteral("other name.karv"));
    put(file, Old);
    QCOMPARE(::link(native(file).constData(), native(other).constData()), 0);
    const ino_t inode = statOf(file).st_ino;
    const Outcome o = karvreplace::replaceFile(file, New);
    QVERIFY(o.written);
    QCOMPARE(contentOf(other), New);
    QCOMPARE(statOf(file).st_ino, inode);
    QCOMPARE(statOf(file).st_nlink, nlink_t(2));
    QCOMPARE(contentOf(file + '~'), Old);
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"k.karv", "k.karv~", "other name.karv"}));
    // Shorter again: nothing of the longer content stays at the end.
    QVERIFY(karvreplace::replaceFile(file, Old).written);
    QCOMPARE(contentOf(other), Old);
}

// Saving through a symbolic link of the user's own writes its target; the link stays a link,
// and the backup is beside the target, nothing beside the link. A link to a file that does not
// exist makes no file: a new file is never made through a link.
void TestKarvReplace::linkIsSavedThroughToItsTarget()
{
    QFETCH(bool, named);
    Folder targets;
    Folder links;
    const QString target = targets.path(QStringLiteral("t.karv"));
    const QString link = links.path(QStringLiteral("l.karv"));
    const QString dangling = links.path(QStringLiteral("d.karv"));
    const QString fresh = targets.path(QStringLiteral("fresh.karv"));
    put(target, Old);
    ::chown(native(target).constData(), User, Group);
    const std::optional<QString> fault = asUser([&] {
        karvreplace::forceNamedWay(named);
        CHILD_CHECK(::symlink(native(target).constData(), native(link).constData()) == 0);
        const Outcome o = karvreplace::replaceFile(link, New);
        CHILD_CHECK(o.written);
        CHILD_CHECK(o.backup == target + '~');
        CHILD_CHECK(::symlink(native(fresh).constData(), native(dangling).constData()) == 0);
        const Outcome none = karvreplace::replaceFile(dangling, New);
        CHILD_CHECK(!none.written && none.reason == Reason::LinkToNothing);
        CHILD_CHECK(karvreplace::failureMessage(none, QStringLiteral("d.karv"), QStringLiteral("Карв не сохранён."))
                    == QStringLiteral("Не удалось записать файл «d.karv»: под этим именем ссылка на "
                                      "файл, которого нет, а новый файл через ссылку не создаётся. "
                                      "Карв не сохранён."));
        return QString();
    });
    if (!fault)
        QSKIP("the test cannot run a process as another user here (not root)");
    QVERIFY2(fault->isEmpty(), qPrintable(*fault));
    QVERIFY(S_ISLNK(statOf(link).st_mode));
    QCOMPARE(contentOf(target), New);
    QCOMPARE(contentOf(target + '~'), Old);
    QCOMPARE(QDir(links.dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                              | QDir::NoDotAndDotDot),
             (QStringList{"d.karv", "l.karv"}));
    QVERIFY(S_ISLNK(statOf(dangling).st_mode));
    QVERIFY(!QFileInfo::exists(fresh));
}

// Root saving another user's file leaves it that user's, with its group and mode.
void TestKarvReplace::ownerGroupAndModeAreKept()
{
    useWay();
    if (::geteuid() != 0)
        QSKIP("only root may save another user's file");
    Folder f;
    const QString file = f.path(QStringLiteral("k.karv"));
    put(file, Old);
    ::chown(native(file).constData(), OtherUser, SecondGroup);
    ::chmod(native(file).constData(), 0660);
    QVERIFY(karvreplace::replaceFile(file, New).written);
    const struct stat st = statOf(file);
    QCOMPARE(st.st_uid, OtherUser);
    QCOMPARE(st.st_gid, SecondGroup);
    QCOMPARE(st.st_mode & 07777, 0660u);
    QCOMPARE(contentOf(file), New);
}

// A user saving a file whose group is another of the user's groups keeps that group; a group
// the user is not in cannot be given to a new file, so that file is written in place.
void TestKarvReplace::groupOfTheUserIsKept()
{
    QFETCH(bool, named);
    Folder f;
    const QString mine = f.path(QStringLiteral("mine.karv"));
    const QString foreign = f.path(QStringLiteral("foreign.karv"));
    put(mine, Old);
    put(foreign, Old);
    ::chown(native(mine).constData(), User, SecondGroup);
    ::chown(native(foreign).constData(), User, ForeignGroup);
    ::chmod(native(mine).constData(), 0660);
    ::chmod(native(foreign).constData(), 0664);
    const ino_t foreignInode = statOf(foreign).st_ino;
    const std::optional<QString> fault = asUser([&] {
        karvreplace::forceNamedWay(named);
        CHILD_CHECK(karvreplace::replaceFile(mine, New).written);
        CHILD_CHECK(karvreplace::replaceFile(foreign, New).written);
        return QString();
    });
    if (!fault)
        QSKIP("the test cannot run a process as another user here (not root)");
    QVERIFY2(fault->isEmpty(), qPrintable(*fault));
    QCOMPARE(statOf(mine).st_gid, SecondGroup);
    QCOMPARE(statOf(mine).st_mode & 07777, 0660u);
    QCOMPARE(contentOf(mine), New);
    QCOMPARE(contentOf(mine + '~'), Old);
    QCOMPARE(statOf(foreign).st_gid, ForeignGroup);
    QCOMPARE(statOf(foreign).st_ino, foreignInode);
    QCOMPARE(contentOf(foreign), New);
    QCOMPARE(contentOf(foreign + '~'), Old);
    // The copy takes what it can: the mode, though not the group.
    QCOMPARE(statOf(foreign + '~').st_mode & 07777, 0664u);
}

// A user attribute and an access ACL go with the file. The ACL is built as the kernel keeps
// it: version 2, then (tag, permissions, id) entries.
void TestKarvReplace::attributesAndAclsAreKept()
{
    useWay();
    Folder f;
    const QString file = f.path(QStringLiteral("k.karv"));
    put(file, Old);
    const QByteArray path = native(file);
    if (::setxattr(path.constData(), "user.note", "kept", 4, 0) != 0)
        QSKIP(qPrintable(QStringLiteral("this file system keeps no user attributes: %1")
                             .arg(QString::fromLocal8Bit(std::strerror(errno)))));
    struct Entry {
        quint16 tag, perm;
        quint32 id;
    };
    const Entry entries[] = {{0x01, 6, 0xFFFFFFFF}, {0x02, 4, OtherUser}, {0x04, 4, 0xFFFFFFFF},
                             {0x10, 4, 0xFFFFFFFF}, {0x20, 0, 0xFFFFFFFF}};
    QByteArray acl;
    const quint32 version = 2;
    acl.append(reinterpret_cast<const char*>(&version), 4);
    for (const Entry& e : entries) {
        acl.append(reinterpret_cast<const char*>(&e.tag), 2);
        acl.append(reinterpret_cast<const char*>(&e.perm), 2);
        acl.append(reinterpret_cast<const char*>(&e.id), 4);
    }
    const bool withAcl =
        ::setxattr(path.constData(), "system.posix_acl_access", acl.constData(), acl.size(), 0) == 0;
    const auto attribute = [&](const char* name) {
        QByteArray value(256, '\0');
        const ssize_t n = ::getxattr(path.constData(), name, value.data(), value.size());
        return n < 0 ? QByteArray("<none>") : value.left(n);
    };
    const QByteArray aclBefore = attribute("system.posix_acl_access");
    const mode_t modeBefore = statOf(file).st_mode;

    QVERIFY(karvreplace::replaceFile(file, New).written);
    QCOMPARE(contentOf(file), New);
    QCOMPARE(attribute("user.note"), QByteArray("kept"));
    if (!withAcl)
        QSKIP("this file system keeps no ACLs; the user attribute was kept");
    QCOMPARE(attribute("system.posix_acl_access"), aclBefore);
    QCOMPARE(statOf(file).st_mode, modeBefore);
}

void TestKarvReplace::failedSaveLeavesTheFolderAsItWas_data()
{
    QTest::addColumn<bool>("named");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("earlierBackup");
    QTest::addColumn<bool>("linked");
    for (bool named : {false, true}) {
        const char* way = named ? "named" : "exchanging";
        QTest::addRow("new file, %s", way) << named << false << false << false;
        QTest::addRow("first replace, %s", way) << named << true << false << false;
        QTest::addRow("with an earlier backup, %s", way) << named << true << true << false;
        QTest::addRow("linked, in place, %s", way) << named << true << false << true;
        QTest::addRow("linked, with an earlier backup, %s", way) << named << true << true << true;
    }
}

// A device that fails halfway: every name, inode and content of the folder as before, the
// earlier backup included, and no work file left.
void TestKarvReplace::failedSaveLeavesTheFolderAsItWas()
{
    QFETCH(bool, named);
    QFETCH(bool, exists);
    QFETCH(bool, earlierBackup);
    QFETCH(bool, linked);
    karvreplace::forceNamedWay(named);
    Folder f;
    const QString file = f.path(QStringLiteral("k.karv"));
    if (exists)
        put(file, Old);
    if (earlierBackup)
        put(file + '~', "the earlier backup");
    if (linked)
        QCOMPARE(::link(native(file).constData(), native(f.path(QStringLiteral("link"))).constData()), 0);
    const auto before = snapshot(f.dir.path());
    const QByteArray bytes(50000, 'n');
    const Outcome o = karvreplace::replaceFile(file, bytes, failingHalfway(bytes.size()));
    QVERIFY(!o.written);
    QCOMPARE(snapshot(f.dir.path()), before);
    QCOMPARE(karvreplace::failureMessage(o, QStringLiteral("k.karv"), QStringLiteral("Карв не сохранён.")),
             QStringLiteral("Не удалось записать файл «k.karv». Карв не сохранён."));
}

// A sticky folder (as /tmp) with another user's file that this user may write: it cannot be
// replaced by a new file, so it is written in place; its backup, also that user's, cannot be
// replaced either, and the save says no copy was kept. A failing save changes nothing.
void TestKarvReplace::stickyFolderOfAnotherUser()
{
    QFETCH(bool, named);
    QTemporaryDir dir;
    ::chmod(native(dir.path()).constData(), 01777);
    const QString file = dir.filePath(QStringLiteral("k.karv"));
    put(file, Old);
    put(file + '~', "the earlier backup");
    for (const QString& p : {file, file + '~'}) {
        ::chown(native(p).constData(), OtherUser, OtherUser);
        ::chmod(native(p).constData(), 0666);
    }
    const auto before = snapshot(dir.path());
    const ino_t inode = statOf(file).st_ino;
    const std::optional<QString> fault = asUser([&] {
        karvreplace::forceNamedWay(named);
        const QByteArray bytes(50000, 'n');
        Outcome o = karvreplace::replaceFile(file, bytes, failingHalfway(bytes.size()));
        CHILD_CHECK(!o.written);
        CHILD_CHECK(snapshot(dir.path()) == before);
        o = karvreplace::replaceFile(file, New);
        CHILD_CHECK(o.written);
        CHILD_CHECK(o.backupLoss == BackupLoss::Failed && o.backupReason == Reason::NoPermission);
        CHILD_CHECK(karvreplace::backupLossMessage(o)
                    == QStringLiteral("Карв сохранён, но копия прежнего файла («%1») не "
                                      "сохранена: нет прав на запись.")
                           .arg(file + '~'));
        return QString();
    });
    if (!fault)
        QSKIP("the test cannot run a process as another user here (not root)");
    QVERIFY2(fault->isEmpty(), qPrintable(*fault));
    QCOMPARE(contentOf(file), New);
    QCOMPARE(statOf(file).st_ino, inode);
    QCOMPARE(statOf(file).st_uid, OtherUser);
    QCOMPARE(contentOf(file + '~'), QByteArray("the earlier backup"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"k.karv", "k.karv~"}));
}

// A writable file in a folder this user may not write is written in place without a backup,
// and the save says so; a new file cannot be made there, and the message says why.
void TestKarvReplace::readOnlyFolder()
{
    QFETCH(bool, named);
    Folder f;
    const QString file = f.path(QStringLiteral("k.karv"));
    put(file, Old);
    ::chown(native(file).constData(), User, Group);
    ::chmod(native(f.dir.path()).constData(), 0555);
    const std::optional<QString> fault = asUser([&] {
        karvreplace::forceNamedWay(named);
        Outcome o = karvreplace::replaceFile(file, New);
        CHILD_CHECK(o.written);
        CHILD_CHECK(o.backupLoss == BackupLoss::FolderReadOnly);
        CHILD_CHECK(karvreplace::backupLossMessage(o).endsWith(
            QStringLiteral("не сохранена: папка только для чтения.")));
        o = karvreplace::replaceFile(f.path(QStringLiteral("new.karv")), New);
        CHILD_CHECK(!o.written && o.reason == Reason::ReadOnlyFolder);
        CHILD_CHECK(karvreplace::failureMessage(o, QStringLiteral("new.karv"),
                                                QStringLiteral("Карв не сохранён."))
                    == QStringLiteral("Не удалось записать файл «new.karv»: папка только для "
                                      "чтения. Карв не сохранён."));
        return QString();
    });
    ::chmod(native(f.dir.path()).constData(), 0755);
    if (!fault)
        QSKIP("the test cannot run a process as another user here (not root)");
    QVERIFY2(fault->isEmpty(), qPrintable(*fault));
    QCOMPARE(contentOf(file), New);
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"k.karv"});
}

void TestKarvReplace::backupNameTaken_data()
{
    QTest::addColumn<bool>("named");
    QTest::addColumn<QString>("kind");
    for (bool named : {false, true}) {
        const char* way = named ? "named" : "exchanging";
        for (const char* kind : {"folder", "link", "fifo"})
            QTest::addRow("%s, %s", kind, way) << named << QString::fromLatin1(kind);
    }
}

// A folder, a link or a FIFO under the backup's name is left alone; the file is saved and the
// save says why no copy was kept.
void TestKarvReplace::backupNameTaken()
{
    QFETCH(bool, named);
    QFETCH(QString, kind);
    karvreplace::forceNamedWay(named);
    Folder f;
    const QString file = f.path(QStringLiteral("k.karv"));
    const QString elsewhere = f.path(QStringLiteral("elsewhere"));
    put(file, Old);
    put(elsewhere, "not to be touched");
    const QByteArray backup = native(file + '~');
    if (kind == QLatin1String("folder"))
        QCOMPARE(::mkdir(backup.constData(), 0755), 0);
    else if (kind == QLatin1String("link"))
        QCOMPARE(::symlink(native(elsewhere).constData(), backup.constData()), 0);
    else
        QCOMPARE(::mkfifo(backup.constData(), 0644), 0);
    const mode_t type = statOf(file + '~').st_mode & S_IFMT;
    const Outcome o = karvreplace::replaceFile(file, New);
    QVERIFY(o.written);
    QCOMPARE(o.backupLoss, BackupLoss::NameTaken);
    QCOMPARE(contentOf(file), New);
    QCOMPARE(statOf(file + '~').st_mode & S_IFMT, type);
    QCOMPARE(contentOf(elsewhere), QByteArray("not to be touched"));
    QCOMPARE(karvreplace::backupLossMessage(o),
             QStringLiteral("Карв сохранён, но копия прежнего файла («%1») не сохранена: под "
                            "этим именем не обычный файл.")
                 .arg(file + '~'));
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                          | QDir::NoDotAndDotDot),
             (QStringList{"elsewhere", "k.karv", "k.karv~"}));
}

void TestKarvReplace::fullDiskIsNamed_data()
{
    QTest::addColumn<bool>("named");
    QTest::addColumn<bool>("linked");
    QTest::newRow("exchanging") << false << false;
    QTest::newRow("named work file") << true << false;
    QTest::newRow("in place") << false << true;
}

// A small file system of its own, filled by the save: the message names the full disk, and
// the folder is as it was.
void TestKarvReplace::fullDiskIsNamed()
{
    QFETCH(bool, named);
    QFETCH(bool, linked);
    karvreplace::forceNamedWay(named);
    QTemporaryDir dir;
    const QByteArray mountPoint = native(dir.path());
    if (::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=64k,mode=0755") != 0)
        QSKIP(qPrintable(QStringLiteral("cannot mount a small file system here: %1")
                             .arg(QString::fromLocal8Bit(std::strerror(errno)))));
    const auto unmount = qScopeGuard([&] { ::umount2(mountPoint.constData(), MNT_DETACH); });
    const QString file = dir.filePath(QStringLiteral("k.karv"));
    put(file, QByteArray(20000, 'o'));
    put(file + '~', "the earlier backup");
    if (linked)
        QCOMPARE(::link(native(file).constData(), native(dir.filePath(QStringLiteral("link"))).constData()), 0);
    const auto before = snapshot(dir.path());
    const Outcome o = karvreplace::replaceFile(file, QByteArray(200000, 'n'));
    QVERIFY(!o.written);
    QCOMPARE(o.reason, Reason::DiskFull);
    QCOMPARE(snapshot(dir.path()), before);
    QCOMPARE(karvreplace::failureMessage(o, QStringLiteral("k.karv"), QStringLiteral("Карв не сохранён.")),
             QStringLiteral("Не удалось записать файл «k.karv»: на диске нет места. Карв не сохранён."));
}

// The work files killed saves left, of either name, are taken back by the next save; a file
// of a like name that is no work file, and one that a running save holds, stay.
void TestKarvReplace::leftoverWorkFileIsTakenBack()
{
    karvreplace::forceNamedWay(true);
    Folder f;
    const QString file = f.path(QStringLiteral("k.karv"));
    put(file, Old);
    for (const char* name : {".k.karv.save", ".k.karv~.save", ".k.karv.a1B2c3.save", ".k.karv~.Zz9yX8.save"})
        put(f.path(QString::fromLatin1(name)), "half of a save");
    put(f.path(QStringLiteral(".k.karv.notmine.save")), "someone's own file");
    put(f.path(QStringLiteral(".k.karv.q1w2e3.save")), "a running save's");
    QFile running(f.path(QStringLiteral(".k.karv.q1w2e3.save")));
    QVERIFY(running.open(QIODevice::ReadOnly));
    QCOMPARE(::flock(running.handle(), LOCK_SH), 0);
    QVERIFY(karvreplace::replaceFile(file, New).written);
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{".k.karv.notmine.save", ".k.karv.q1w2e3.save", "k.karv", "k.karv~"}));
    QCOMPARE(contentOf(file + '~'), Old);
}

// A failure the reasons above do not cover still says what the system said; a name too long
// for the file system says so, and nothing is left in the folder.
void TestKarvReplace::failureNamesItsReason()
{
    Folder f;
    const QString tooLong = f.path(QString(300, QLatin1Char('k')) + QStringLiteral(".karv"));
    const Outcome o = karvreplace::replaceFile(tooLong, New);
    QVERIFY(!o.written);
    QCOMPARE(o.reason, Reason::NameTooLong);
    QVERIFY(karvreplace::failureMessage(o, QStringLiteral("k.karv"), QStringLiteral("Карв не сохранён."))
                .endsWith(QStringLiteral("»: имя файла слишком длинное. Карв не сохранён.")));
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    Outcome other;
    other.reason = Reason::Unknown;
    other.error = EMLINK;
    QCOMPARE(karvreplace::reasonText(other),
             QStringLiteral("ошибка системы «%1»").arg(QString::fromLocal8Bit(std::strerror(EMLINK))));
}

QTEST_APPLESS_MAIN(TestKarvReplace)
#include "tst_karvreplace.moc"
