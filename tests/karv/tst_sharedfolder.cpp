// Saving, writing outputs, importing and copying pictures in a folder that another user may
// write (mode 1777, as /tmp), with files and links that user made. The victim runs in a child
// process of its own uid; the other user's moves are made by the test at a chosen seam of the
// save, between its check and its write. Skipped where the test is not root.

#include <QDir>
#include <QTest>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "databox/picturecopy.h"
#include "databox/picturefile.h"
#include "karv/karvreplace.h"
#include "karv/safepath.h"
#include "support/twousers.h"

using karvreplace::Outcome;
using karvreplace::Reason;
using namespace usertest;

namespace {

const QByteArray Old = "the other user's karv\r\n";
const QByteArray New = "the victim's karv, with a key in a value\r\n";
const QByteArray Key = "ssh-ed25519 AAAA the victim's own key\n";

QStringList namesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

void skipUnlessRun(const std::optional<QString>& fault)
{
    if (!fault)
        QSKIP("the test cannot run a process as another user here (not root)");
    QVERIFY2(fault->isEmpty(), qPrintable(*fault));
}

} // namespace

class TestSharedFolder : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        karvreplace::forceNamedWay(false);
        karvreplace::setStepHook({});
        picturecopy::setStepHook({});
        picturecopy::forceNamedWay(false);
    }

    void linkRule_data();
    void linkRule();
    void swappedLinkIsNotFollowed_data();
    void swappedLinkIsNotFollowed();
    void noFileThroughALink_data();
    void noFileThroughALink();
    void onlyNewRefusesATakenName_data();
    void onlyNewRefusesATakenName();
    void workNamesOfOthersDoNotBlock_data();
    void workNamesOfOthersDoNotBlock();
    void backupOfAnotherUsersFile_data();
    void backupOfAnotherUsersFile();
    void pictureFolderOfAnotherUser_data();
    void pictureFolderOfAnotherUser();
    void pictureCopyNeverLandsOnALink_data();
    void pictureCopyNeverLandsOnALink();
    void karvNameIsOneFolder_data();
    void karvNameIsOneFolder();
};

void TestSharedFolder::linkRule_data()
{
    QTest::addColumn<QString>("folder");    // where the link stands: home, shared, others
    QTest::addColumn<uint>("owner");        // who made the link
    QTest::addColumn<bool>("followed");
    QTest::newRow("own link at home") << "home" << uint(Victim) << true;
    QTest::newRow("root's link at home") << "home" << 0u << true;
    QTest::newRow("other's link at home") << "home" << uint(Other) << false;
    QTest::newRow("own link in the shared folder") << "shared" << uint(Victim) << true;
    QTest::newRow("root's link in the shared folder") << "shared" << 0u << true;
    QTest::newRow("other's link in the shared folder") << "shared" << uint(Other) << false;
    QTest::newRow("own link in the other's folder") << "others" << uint(Victim) << false;
}

// A link is followed where the kernel's protected-links rule would follow it, and only when
// it and the folders on its way are the user's or root's.
void TestSharedFolder::linkRule()
{
    QFETCH(QString, folder);
    QFETCH(uint, owner);
    QFETCH(bool, followed);
    Home home;
    SharedFolder shared;
    QTemporaryDir others;
    ::chmod(native(others.path()).constData(), 0777);
    give(others.path(), Other, OtherGroup);
    const QString target = home.path(QStringLiteral("target"));
    QVERIFY(writeAs(target, Key, Victim, VictimGroup, 0600));
    const QString where = folder == "home" ? home.dir.path() : folder == "shared" ? shared.dir.path() : others.path();
    const QString link = where + QStringLiteral("/link");
    QCOMPARE(::symlink(native(target).constData(), native(link).constData()), 0);
    give(link, owner, owner);
    skipUnlessRun(asVictim([&] {
        const safepath::Resolved r = safepath::resolve(native(link));
        if (followed) {
            VICTIM_CHECK(r.error == 0 && r.exists && r.throughLink && r.file == native(target));
        } else {
            VICTIM_CHECK(r.error == ELOOP);
        }
        return QString();
    }));
}

void TestSharedFolder::swappedLinkIsNotFollowed_data()
{
    QTest::addColumn<bool>("othersFile");  // the other user's 0666 file in the shared folder (written
                                           // in place), or the victim's own in a folder open to all
    QTest::addColumn<bool>("named");
    QTest::addColumn<bool>("atSeam");      // swapped between the save's check and its write
    for (bool othersFile : {true, false})
        for (bool named : {false, true})
            for (bool atSeam : {false, true})
                QTest::addRow("%s, %s, %s", othersFile ? "other's file in place" : "own file in an open folder",
                              named ? "named" : "exchanging", atSeam ? "at the seam" : "before the save")
                    << othersFile << named << atSeam;
}

// The name of the karv made a link to the victim's authorized_keys: the save never writes the
// keys nor makes a backup of them, whenever the link came.
void TestSharedFolder::swappedLinkIsNotFollowed()
{
    QFETCH(bool, othersFile);
    QFETCH(bool, named);
    QFETCH(bool, atSeam);
    Home home;
    SharedFolder shared;
    QTemporaryDir open;
    ::chmod(native(open.path()).constData(), 0777);
    give(open.path(), Victim, VictimGroup);
    const QString keys = home.path(QStringLiteral("authorized_keys"));
    QVERIFY(writeAs(keys, Key, Victim, VictimGroup, 0600));
    const QString file = othersFile ? shared.path(QStringLiteral("shared.karv"))
                                    : open.filePath(QStringLiteral("shared.karv"));
    if (othersFile)
        QVERIFY(writeAs(file, Old, Other, OtherGroup, 0666));
    else
        QVERIFY(writeAs(file, Old, Victim, VictimGroup, 0644));
    if (!atSeam)
        QVERIFY(otherLink(keys, file));
    const auto swap = [&](const QByteArray& step) {
        if (step == "checked")
            otherLink(keys, file);
    };
    skipUnlessRun(asVictim(
        [&] {
            karvreplace::forceNamedWay(named);
            if (atSeam)
                karvreplace::setStepHook([](const char* step) { handOver(step); });
            const Outcome o = karvreplace::replaceFile(file, New);
            VICTIM_CHECK(!o.written);
            VICTIM_CHECK(o.reason == (atSeam ? Reason::Replaced : Reason::ForeignLink));
            const QString message = karvreplace::failureMessage(o, QStringLiteral("shared.karv"),
                                                                QStringLiteral("Карв не сохранён."));
            VICTIM_CHECK(message.contains(atSeam ? QStringLiteral("подменили")
                                                 : QStringLiteral("по ссылке, которую мог сделать другой пользователь")));
            return QString();
        },
        swap));
    QCOMPARE(contentOf(keys), Key);
    QCOMPARE(statOf(keys).st_mode & 07777, 0600u);
    QVERIFY(!QFileInfo::exists(keys + '~'));
    QCOMPARE(namesIn(home.dir.path()), QStringList{"authorized_keys"});
    QVERIFY(S_ISLNK(statOf(file).st_mode));
}

void TestSharedFolder::noFileThroughALink_data()
{
    QTest::addColumn<bool>("output");   // a text output (no backup) or a karv
    QTest::addColumn<bool>("named");
    QTest::addColumn<QString>("link");  // "other's", "at the seam", "own link to nothing"
    for (bool output : {true, false})
        for (bool named : {false, true})
            for (const char* link : {"other's", "at the seam", "own link to nothing"})
                QTest::addRow("%s, %s, %s", output ? "list" : "karv", named ? "named" : "exchanging", link)
                    << output << named << QString::fromLatin1(link);
}

// A new file is never made through a link: "Краткий список" or "Сохранить как" to a name that
// is a link to the victim's .bash_profile, which does not exist yet, makes nothing there.
void TestSharedFolder::noFileThroughALink()
{
    QFETCH(bool, output);
    QFETCH(bool, named);
    QFETCH(QString, link);
    Home home;
    SharedFolder shared;
    const QString profile = home.path(QStringLiteral(".bash_profile"));
    const QString file = link == "own link to nothing" ? home.path(QStringLiteral("list.txt"))
                                                       : shared.path(QStringLiteral("list.txt"));
    if (link == "other's")
        QVERIFY(otherLink(profile, file));
    if (link == "own link to nothing") {
        QCOMPARE(::symlink(native(profile).constData(), native(file).constData()), 0);
        give(file, Victim, VictimGroup);
    }
    const Reason expected = link == "other's"       ? Reason::ForeignLink
                            : link == "at the seam" ? Reason::Appeared
                                                    : Reason::LinkToNothing;
    skipUnlessRun(asVictim(
        [&] {
            karvreplace::forceNamedWay(named);
            karvreplace::setStepHook([](const char* step) { handOver(step); });
            karvreplace::Options options;
            options.keepBackup = !output;
            const Outcome o = karvreplace::replaceFile(file, "x; touch PWNED #\r\n", options);
            VICTIM_CHECK(!o.written);
            VICTIM_CHECK(o.reason == expected);
            VICTIM_CHECK(!karvreplace::reasonText(o).isEmpty());
            return QString();
        },
        [&](const QByteArray& step) {
            if (step == "checked" && link == "at the seam")
                otherLink(profile, file);
        }));
    QVERIFY(!QFileInfo::exists(profile));
    QVERIFY(S_ISLNK(statOf(file).st_mode));
    const QStringList left = namesIn(QFileInfo(file).path());
    QCOMPARE(left.filter(QStringLiteral(".save")), QStringList());
}

void TestSharedFolder::onlyNewRefusesATakenName_data()
{
    QTest::addColumn<bool>("named");
    QTest::addColumn<bool>("atSeam");
    for (bool named : {false, true})
        for (bool atSeam : {false, true})
            QTest::addRow("%s, %s", named ? "named" : "exchanging", atSeam ? "at the seam" : "before")
                << named << atSeam;
}

// The import's target: made as a new file only; a link to the victim's .bashrc put there
// before or during the write is refused and .bashrc stays as it was.
void TestSharedFolder::onlyNewRefusesATakenName()
{
    QFETCH(bool, named);
    QFETCH(bool, atSeam);
    Home home;
    SharedFolder shared;
    const QString bashrc = home.path(QStringLiteral(".bashrc"));
    QVERIFY(writeAs(bashrc, "alias ls='ls -F'\n", Victim, VictimGroup, 0644));
    const QString target = shared.path(QStringLiteral("new.karv"));
    if (!atSeam)
        QVERIFY(otherLink(bashrc, target));
    skipUnlessRun(asVictim(
        [&] {
            karvreplace::forceNamedWay(named);
            karvreplace::setStepHook([](const char* step) { handOver(step); });
            karvreplace::Options only;
            only.keepBackup = false;
            only.onlyNew = true;
            const Outcome o = karvreplace::replaceFile(target, New, only);
            VICTIM_CHECK(!o.written && o.reason == Reason::Appeared);
            return QString();
        },
        [&](const QByteArray& step) {
            if (step == "checked" && atSeam)
                otherLink(bashrc, target);
        }));
    QCOMPARE(contentOf(bashrc), QByteArray("alias ls='ls -F'\n"));
    QCOMPARE(namesIn(home.dir.path()), QStringList{".bashrc"});
}

void TestSharedFolder::workNamesOfOthersDoNotBlock_data()
{
    QTest::addColumn<bool>("named");
    QTest::newRow("exchanging") << false;
    QTest::newRow("named work file") << true;
}

// The other user plants the work names a save once used and blocks the backup's name: the
// victim's save still goes through, says why no backup was kept, and leaves their files be.
void TestSharedFolder::workNamesOfOthersDoNotBlock()
{
    QFETCH(bool, named);
    Home home;
    SharedFolder shared;
    const QString file = shared.path(QStringLiteral("a.karv"));
    QVERIFY(writeAs(file, Old, Victim, VictimGroup, 0644));
    QVERIFY(writeAs(shared.path(QStringLiteral(".a.karv.save")), "planted", Other, OtherGroup, 0644));
    QVERIFY(writeAs(shared.path(QStringLiteral("a.karv~")), "blocked", Other, OtherGroup, 0644));
    QVERIFY(otherLink(home.path(QStringLiteral("secret")), shared.path(QStringLiteral(".a.karv~.save"))));
    skipUnlessRun(asVictim([&] {
        karvreplace::forceNamedWay(named);
        const Outcome o = karvreplace::replaceFile(file, New);
        VICTIM_CHECK(o.written);
        VICTIM_CHECK(o.backupLoss == karvreplace::BackupLoss::Failed);
        VICTIM_CHECK(karvreplace::backupLossMessage(o).endsWith(QStringLiteral("нет прав на запись.")));
        return QString();
    }));
    QCOMPARE(contentOf(file), New);
    QCOMPARE(contentOf(shared.path(QStringLiteral(".a.karv.save"))), QByteArray("planted"));
    QCOMPARE(contentOf(shared.path(QStringLiteral("a.karv~"))), QByteArray("blocked"));
    QVERIFY(S_ISLNK(statOf(shared.path(QStringLiteral(".a.karv~.save"))).st_mode));
    QVERIFY(!QFileInfo::exists(home.path(QStringLiteral("secret"))));
    QCOMPARE(namesIn(shared.dir.path()), (QStringList{".a.karv.save", ".a.karv~.save", "a.karv", "a.karv~"}));
}

void TestSharedFolder::backupOfAnotherUsersFile_data()
{
    QTest::addColumn<bool>("others");
    QTest::addColumn<uint>("mode");
    QTest::addColumn<uint>("mask");
    QTest::addColumn<uint>("backupMode");
    QTest::newRow("other's 0666, umask 022") << true << 0666u << 022u << 0600u;
    QTest::newRow("other's 0666, umask 077") << true << 0666u << 077u << 0600u;
    QTest::newRow("other's 0666, umask 0277") << true << 0666u << 0277u << 0400u;
    QTest::newRow("other's 0646, umask 002") << true << 0646u << 002u << 0600u;
    QTest::newRow("own 0664 with two names") << false << 0664u << 022u << 0664u;
}

// The backup of a file written in place takes the file's mode; a copy of another user's file,
// which the victim then owns, is readable by the victim alone (0600 and the umask).
void TestSharedFolder::backupOfAnotherUsersFile()
{
    QFETCH(bool, others);
    QFETCH(uint, mode);
    QFETCH(uint, mask);
    QFETCH(uint, backupMode);
    SharedFolder shared;
    const QString file = shared.path(QStringLiteral("k.karv"));
    if (others) {
        QVERIFY(writeAs(file, Old, Other, OtherGroup, mode));
    } else {
        QVERIFY(writeAs(file, Old, Victim, VictimGroup, mode));
        QCOMPARE(::link(native(file).constData(), native(shared.path(QStringLiteral("second"))).constData()), 0);
    }
    skipUnlessRun(asVictim([&] {
        const Outcome o = karvreplace::replaceFile(file, New);
        VICTIM_CHECK(o.written && o.backupLoss == karvreplace::BackupLoss::None);
        return QString();
    }, {}, mask));
    QCOMPARE(contentOf(file), New);
    QCOMPARE(contentOf(file + '~'), Old);
    QCOMPARE(statOf(file + '~').st_uid, Victim);
    QCOMPARE(statOf(file + '~').st_mode & 07777, backupMode);
}

void TestSharedFolder::pictureFolderOfAnotherUser_data()
{
    QTest::addColumn<bool>("asLink");
    QTest::newRow("the other's folder") << false;
    QTest::newRow("a link to the other's folder") << true;
}

// "Выбрать картинку…" for a karv in the shared folder whose picture folder the other user
// made: refused, and nothing of the victim's lands there.
void TestSharedFolder::pictureFolderOfAnotherUser()
{
    QFETCH(bool, asLink);
    Home home;
    SharedFolder shared;
    QTemporaryDir theirs;
    ::chmod(native(theirs.path()).constData(), 0777);
    give(theirs.path(), Other, OtherGroup);
    const QString picture = home.path(QStringLiteral("cat.png"));
    QVERIFY(writeAs(picture, "a picture", Victim, VictimGroup, 0600));
    const QString folder = shared.path(QStringLiteral("K"));
    if (asLink) {
        QVERIFY(otherLink(theirs.path(), folder));
    } else {
        QCOMPARE(::mkdir(native(folder).constData(), 0777), 0);
        ::chmod(native(folder).constData(), 0777);
        give(folder, Other, OtherGroup);
    }
    skipUnlessRun(asVictim([&] {
        const picturefile::Placed placed =
            picturefile::placePicture(picture, home.dir.path(), shared.dir.path(), QStringLiteral("K"));
        VICTIM_CHECK(placed.error == (asLink ? picturefile::Placed::Error::FolderIsLink
                                             : picturefile::Placed::Error::FolderNotMine));
        return QString();
    }));
    QCOMPARE(namesIn(theirs.path()), QStringList());
    QCOMPARE(namesIn(folder), QStringList());
}

void TestSharedFolder::pictureCopyNeverLandsOnALink_data()
{
    QTest::addColumn<bool>("named");
    QTest::newRow("unnamed copy") << false;
    QTest::newRow("named copy") << true;
}

// The victim's own picture folder in the shared folder: a link the other user puts under the
// copy's name after the name was found free is passed over, not written through (the unnamed
// copy's link-in and the named copy's exclusive create both refuse it), and the copy's mode is
// set on the open file, never by name.
void TestSharedFolder::pictureCopyNeverLandsOnALink()
{
    QFETCH(bool, named);
    Home home;
    SharedFolder shared;
    const QString picture = home.path(QStringLiteral("cat.png"));
    const QString secret = home.path(QStringLiteral("secret.key"));
    QVERIFY(writeAs(picture, "a picture", Victim, VictimGroup, 0644));
    QVERIFY(writeAs(secret, "the secret", Victim, VictimGroup, 0600));
    const QString folder = shared.path(QStringLiteral("K"));
    QCOMPARE(::mkdir(native(folder).constData(), 0755), 0);
    give(folder, Victim, VictimGroup);
    // A sticky picture folder lets the other user put a name in it, as the shared one does.
    ::chmod(native(folder).constData(), 01777);
    picturefile::Placed placed;
    skipUnlessRun(asVictim(
        [&] {
            picturecopy::forceNamedWay(named);
            picturecopy::setStepHook([](const char* step) { handOver(step); });
            placed = picturefile::placePicture(picture, home.dir.path(), shared.dir.path(), QStringLiteral("K"));
            VICTIM_CHECK(placed.error == picturefile::Placed::Error::None && placed.copied);
            VICTIM_CHECK(placed.fileName == QStringLiteral("cat (2).png"));
            return QString();
        },
        [&](const QByteArray& step) {
            // Between the choice of the free name and the copy taking it.
            if (step == "name chosen")
                otherLink(secret, folder + QStringLiteral("/cat.png"));
        }));
    QCOMPARE(contentOf(secret), QByteArray("the secret"));
    QCOMPARE(statOf(secret).st_mode & 07777, 0600u);
    QCOMPARE(contentOf(folder + QStringLiteral("/cat (2).png")), QByteArray("a picture"));
    QCOMPARE(statOf(folder + QStringLiteral("/cat (2).png")).st_mode & 07777, 0644u);
    QCOMPARE(statOf(folder + QStringLiteral("/cat (2).png")).st_uid, Victim);
}

void TestSharedFolder::karvNameIsOneFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("backslashes up to the shared folder") << "..\\..\\..\\..\\..\\..\\shared\\loot";
    QTest::newRow("slashes") << "../shared/loot";
    QTest::newRow("two dots") << "..";
    QTest::newRow("one dot") << ".";
    QTest::newRow("empty") << "";
}

// A karv's name that would make a path reaching out of the karv's folder makes no folder and
// copies nothing.
void TestSharedFolder::karvNameIsOneFolder()
{
    QFETCH(QString, name);
    QTemporaryDir root;
    const QString start = root.filePath(QStringLiteral("a/b/c/d/e/f"));
    QVERIFY(QDir().mkpath(start));
    QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("shared"))));
    const QString picture = root.filePath(QStringLiteral("cat.png"));
    QVERIFY(writeAs(picture, "a picture", 0, 0, 0644));
    const picturefile::Placed placed = picturefile::placePicture(picture, start, start, name);
    QCOMPARE(placed.error, picturefile::Placed::Error::BadName);
    QCOMPARE(namesIn(root.filePath(QStringLiteral("shared"))), QStringList());
    QCOMPARE(namesIn(start), QStringList());
    QVERIFY(picturefile::pictureFolder(start, start, name).isEmpty());
}

QTEST_APPLESS_MAIN(TestSharedFolder)
#include "tst_sharedfolder.moc"
