// The recovery files without a window: the note beside each, the writer's order of writes
// and removals, and which files count as left by a window that is gone.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QtTest>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "karv/karvfile.h"
#include "karv/nativename.h"
#include "karv/recovery.h"
#include "support/filelines.h"
#include "support/liveprocess.h"

using filetest::contentOf;

namespace {

karv::KarvState karvWith(const QString& title)
{
    karv::KarvState s;
    s.reset();
    s.KarvName = QStringLiteral("Звери");
    s.BoxCount = 1;
    s.Format(1) = {karv::KindPhrase, QStringLiteral("Имя"), 1, QString(), 200, 200};
    s.TitleBox = 1;
    s.EntryCount = 1;
    s.EntryOrder(1) = 1;
    s.Values(1, 1) = title;
    return s;
}

QString thisHost()
{
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    return QString::fromLocal8Bit(host);
}

qint64 deadPid()
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

} // namespace

class TestRecoveryFiles : public QObject {
    Q_OBJECT
private slots:
    void noteKeepsWhatItSays_data();
    void noteKeepsWhatItSays();
    void noNoteFromOtherBytes_data();
    void noNoteFromOtherBytes();
    void writerKeepsTheOrderAsked();
    void orphansAreThoseOfGoneWindows();
};

void TestRecoveryFiles::noteKeepsWhatItSays_data()
{
    QTest::addColumn<QString>("karvFile");
    QTest::newRow("never saved") << QString();
    QTest::newRow("Cyrillic and spaces") << QStringLiteral("/дом/мои книги/книги 2.karv");
    QTest::newRow("a line break and a percent") << QStringLiteral("/tmp/a\nb%20c.karv");
    QTest::newRow("bytes that are not UTF-8") << nativename::decode(QByteArray("/tmp/\xea\xed\xe8\xe3\xe8.karv"));
}

void TestRecoveryFiles::noteKeepsWhatItSays()
{
    QFETCH(QString, karvFile);
    recovery::Note note;
    note.karvFile = karvFile;
    note.karvFolder = QStringLiteral("/tmp/папка");
    fileguard::Known known;
    known.path = karvFile;
    known.identity = {true, 12, 345678, 9000, 1'700'000'000'123'456'789};
    note.known = known;
    note.when = QDateTime::fromMSecsSinceEpoch(1'767'225'600'123, Qt::UTC);
    note.name = QStringLiteral("Книги \"мои\" 100%");
    note.editable = false;
    note.position = 17;
    note.host = QStringLiteral("хост");
    note.pid = 4242;
    const std::optional<recovery::Note> back = recovery::parseNote(recovery::noteBytes(note));
    QVERIFY(back);
    QCOMPARE(back->karvFile, note.karvFile);
    QCOMPARE(back->karvFolder, note.karvFolder);
    QVERIFY(back->known);
    QCOMPARE(back->known->path, known.path);
    QVERIFY(back->known->identity == known.identity);
    QCOMPARE(back->when, note.when);
    QCOMPARE(back->name, note.name);
    QCOMPARE(back->editable, false);
    QCOMPARE(back->position, 17);
    QCOMPARE(back->host, note.host);
    QCOMPARE(back->pid, qint64(4242));
}

void TestRecoveryFiles::noNoteFromOtherBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("a karv") << *karvfile::writeKarv(karvWith(QStringLiteral("Ёж")), Coder());
    QTest::newRow("no time") << QByteArray("ordolin recovery 1\nname x\n");
    QTest::newRow("another version") << QByteArray("ordolin recovery 2\nwhen 5\n");
}

void TestRecoveryFiles::noNoteFromOtherBytes()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(!recovery::parseNote(bytes));
}

void TestRecoveryFiles::writerKeepsTheOrderAsked()
{
    QTemporaryDir dir;
    const QString folder = recovery::folderUnder(dir.path());
    QVERIFY(!folder.isEmpty());
    recovery::Writer writer;
    recovery::Note note;
    note.when = QDateTime::currentDateTimeUtc();
    // Writes asked one after another: the file ends as the last one.
    for (int i = 0; i < 20; ++i)
        writer.write(folder, QStringLiteral("a"), karvWith(QStringLiteral("запись %1").arg(i)), note);
    writer.write(folder, QStringLiteral("b"), karvWith(QStringLiteral("другая")), note);
    writer.wait();
    QCOMPARE(contentOf(recovery::karvFileOf(folder, QStringLiteral("a"))),
             *karvfile::writeKarv(karvWith(QStringLiteral("запись 19")), Coder()));
    QVERIFY(recovery::parseNote(contentOf(recovery::noteFileOf(folder, QStringLiteral("a")))));
    QCOMPARE(writer.failed(), 0);
    // A removal asked after a write wins, however soon; the other file stays.
    writer.write(folder, QStringLiteral("a"), karvWith(QStringLiteral("поздно")), note);
    writer.remove(folder, QStringLiteral("a"));
    writer.wait();
    QCOMPARE(QDir(folder).entryList({QStringLiteral("a.*"), QStringLiteral(".~lock.a*")},
                                    QDir::Files | QDir::Hidden),
             QStringList());
    QVERIFY(QFile::exists(recovery::karvFileOf(folder, QStringLiteral("b"))));
    // A write that cannot be made is counted, not hidden.
    writer.write(dir.filePath(QStringLiteral("нет такой папки")), QStringLiteral("c"),
                 karvWith(QStringLiteral("х")), note);
    writer.wait();
    QCOMPARE(writer.failed(), 1);
}

void TestRecoveryFiles::orphansAreThoseOfGoneWindows()
{
    QTemporaryDir dir;
    const QString folder = recovery::folderUnder(dir.path());
    proctest::LiveProcess alive;
    struct Left {
        QString name;
        qint64 pid;
        QString host;
        int minutesAgo;
    };
    const qint64 dead = deadPid();
    // A window that ended and waits to be reaped: a zombie still answers kill() as if alive.
    const pid_t zombie = ::fork();
    if (zombie == 0)
        ::_exit(0);
    QVERIFY(zombie > 0);
    siginfo_t info {};
    ::waitid(P_PID, static_cast<id_t>(zombie), &info, WEXITED | WNOWAIT);
    const auto reap = qScopeGuard([zombie] { ::waitpid(zombie, nullptr, 0); });
    const QList<Left> left = {
        {QStringLiteral("zombie"), zombie, thisHost(), 20},
        {QStringLiteral("gone-old"), dead, thisHost(), 90},
        {QStringLiteral("alive"), alive.pid, thisHost(), 5},
        {QStringLiteral("mine"), ::getpid(), thisHost(), 5},
        {QStringLiteral("gone-new"), dead, thisHost(), 10},
        {QStringLiteral("no-karv"), dead, thisHost(), 1},
    };
    recovery::Writer writer;
    for (const Left& l : left) {
        recovery::Note note;
        note.name = l.name;
        note.pid = l.pid;
        note.host = l.host;
        note.when = QDateTime::currentDateTimeUtc().addSecs(-60 * l.minutesAgo);
        writer.write(folder, l.name, karvWith(l.name), note);
    }
    writer.wait();
    QFile::remove(recovery::karvFileOf(folder, QStringLiteral("no-karv")));
    std::vector<recovery::Found> found = recovery::orphans(folder);
    QStringList names;
    for (const recovery::Found& f : found)
        names << f.name;
    // Newest first; the live process's, this process's and the one without its karv left out.
    QCOMPARE(names, (QStringList{QStringLiteral("gone-new"), QStringLiteral("zombie"),
                                 QStringLiteral("gone-old")}));
    // Claimed by one window, the file is no orphan for another process; released, it is again.
    QVERIFY(recovery::claim(found[0]));
    QVERIFY(fileguard::lockHolder(found[0].karv) == std::nullopt);
    recovery::release(found[0]);
    QCOMPARE(recovery::orphans(folder).size(), std::size_t(3));
    QVERIFY(recovery::question(found[0]).startsWith(
        QStringLiteral("Найдены несохранённые изменения карва «gone-new» от ")));
}

QTEST_GUILESS_MAIN(TestRecoveryFiles)
#include "tst_recovery.moc"
