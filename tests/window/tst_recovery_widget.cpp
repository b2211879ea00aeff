// The work kept aside: written after a change on the writer's thread, not the window's;
// gone once the karv is saved, given up or replaced; kept apart for two windows; found at
// the next start after the window was killed outright, and brought back as it was.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <sys/wait.h>
#include <unistd.h>

#include "karv/karvfile.h"
#include "karv/recovery.h"
#include "support/filelines.h"
#include "support/viewfixture.h"

namespace {

using Answer = Prompter::Answer;
using filetest::contentOf;

const char* const ChildFlag = "--type-until-killed";

QString recoveryFolder(const QTemporaryDir& dir)
{
    return recovery::folderUnder(dir.filePath(QStringLiteral("state")));
}

// A window keeping its work in `folder`, with short pauses.
void keep(View& view, const QString& folder)
{
    view.keepRecovery(folder);
    view.setRecoveryPauses(20, 200);
}

// One phrase box and one entry, typed into through the controls.
void typeEntry(viewtest::Window& w, const QString& text)
{
    if (w.view.state().BoxCount == 0)
        w.click(QStringLiteral("AddFrase"));
    if (w.view.state().EntryCount == 0)
        w.click(QStringLiteral("AddKarv"));
    viewtest::typeText(w.fras(0), text);
}

// The bytes the window would save now.
QByteArray bytesOf(View& view)
{
    view.GetFormat();
    return *karvfile::writeKarv(view.state(), Coder());
}

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

QStringList keptIn(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.karv"), QStringLiteral("*.note")}, QDir::Files,
                                  QDir::Name);
}

// Waits until the window's recovery file is on disk and the writer has nothing left to do.
bool written(View& view)
{
    for (int i = 0; i < 300; ++i) {
        view.recoveryWriter().wait();
        if (!view.recoveryName().isEmpty()
            && QFile::exists(recovery::karvFileOf(view.recoveryFolder(), view.recoveryName()))
            && QFile::exists(recovery::noteFileOf(view.recoveryFolder(), view.recoveryName())))
            return true;
        QTest::qWait(10);
    }
    return false;
}

// The process id of a process that has ended.
qint64 deadPid()
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

// A recovery file as a killed window would have left it.
QString leaveOrphan(const QString& folder, const QString& name, const QDateTime& when)
{
    viewtest::Window w;
    typeEntry(w, name);
    recovery::Note note;
    note.name = name;
    note.when = when;
    note.host = QString::fromLocal8Bit(qgetenv("HOSTNAME"));
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    note.host = QString::fromLocal8Bit(host);
    note.pid = deadPid();
    w.view.GetFormat();
    recovery::Writer writer;
    const QString file = recovery::freshName();
    writer.write(folder, file, w.view.state(), note);
    writer.wait();
    fileguard::releaseLock(recovery::karvFileOf(folder, file));
    return file;
}

// What the window keeps aside now, copied as if the window had been killed: under a name of
// its own, its note naming a process that is gone.
QString orphanOf(View& view)
{
    QTest::qWait(100);
    view.recoveryWriter().wait();
    const QString folder = view.recoveryFolder();
    std::optional<recovery::Note> note =
        recovery::parseNote(contentOf(recovery::noteFileOf(folder, view.recoveryName())));
    if (!note)
        return {};
    note->pid = deadPid();
    const QString name = recovery::freshName();
    QFile::copy(recovery::karvFileOf(folder, view.recoveryName()), recovery::karvFileOf(folder, name));
    QFile out(recovery::noteFileOf(folder, name));
    out.open(QIODevice::WriteOnly);
    out.write(recovery::noteBytes(*note));
    return name;
}

// The child: loads the karv, unfixes it, types, and once the typing is kept aside writes the
// bytes a save would write and says "ready"; then it waits to be killed.
int typeUntilKilled(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[2]);
    const QString karvPath = QString::fromLocal8Bit(argv[3]);
    const QString expected = QString::fromLocal8Bit(argv[4]);
    viewtest::Window w;
    keep(w.view, folder);
    w.view.openAtStart(karvPath);
    w.view.Locker_Click();
    w.view.selectPosition(1);
    viewtest::typeText(w.fras(0), QStringLiteral(" и ещё набранное"));
    if (!written(w.view))
        return 1;
    QFile out(expected);
    out.open(QIODevice::WriteOnly);
    out.write(bytesOf(w.view));
    out.close();
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

} // namespace

class TestRecovery : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QGuiApplication::setQuitOnLastWindowClosed(false); }
    void writtenAfterAChangeOffTheWindowsThread();
    void writtenWhileChangesGoOn();
    void goneWhen_data();
    void goneWhen();
    void twoWindowsKeepApart();
    void foundAfterAKillAndBroughtBack();
    void laterKeepsAndDeleteRemoves();
    void damagedIsRefusedAndKept();
    void passwordAndFixedComeBack_data();
    void passwordAndFixedComeBack();
    void aFileChangedMeanwhileIsNotOverwrittenUnasked();
    void folderIsMadeClosedAndNoLinkFollowed();
};

void TestRecovery::writtenAfterAChangeOffTheWindowsThread()
{
    QTemporaryDir dir;
    const QString folder = recoveryFolder(dir);
    QVERIFY(!folder.isEmpty());
    viewtest::Window w;
    keep(w.view, folder);
    std::mutex m;
    QList<QThread*> threads;
    w.view.recoveryWriter().setDevice([&](QIODevice*) {
        const std::lock_guard lock(m);
        threads << QThread::currentThread();
        return std::unique_ptr<QIODevice>();
    });
    w.click(QStringLiteral("AddFrase"));
    QTest::qWait(100);
    w.view.recoveryWriter().wait();
    // Unchanged since the start? Adding a box is a change: it is kept.
    QVERIFY(written(w.view));
    typeEntry(w, QStringLiteral("Ёжик в тумане"));
    QTest::qWait(100);
    QVERIFY(written(w.view));
    const QString karv = recovery::karvFileOf(folder, w.view.recoveryName());
    QCOMPARE(contentOf(karv), bytesOf(w.view));
    {
        const std::lock_guard lock(m);
        QVERIFY(!threads.isEmpty());
        for (QThread* t : threads)
            QVERIFY(t != QThread::currentThread());
    }
    const std::optional<recovery::Note> note =
        recovery::parseNote(contentOf(recovery::noteFileOf(folder, w.view.recoveryName())));
    QVERIFY(note);
    QVERIFY(note->karvFile.isEmpty());
    QCOMPARE(note->pid, qint64(::getpid()));
    QVERIFY(qAbs(note->when.secsTo(QDateTime::currentDateTimeUtc())) < 60);
    // Nobody else reads it.
    QCOMPARE(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    // A window of this process is alive: its file is nobody's orphan.
    QVERIFY(recovery::orphans(folder).empty());
}

// Typing that never pauses long enough is still kept aside, at the longest time apart.
void TestRecovery::writtenWhileChangesGoOn()
{
    QTemporaryDir dir;
    viewtest::Window w;
    w.view.keepRecovery(recoveryFolder(dir));
    w.view.setRecoveryPauses(2000, 250);
    typeEntry(w, QStringLiteral("а"));
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 1200) {
        viewtest::typeText(w.fras(0), QStringLiteral("б"));
        QTest::qWait(40);
    }
    w.view.recoveryWriter().wait();
    const int during = w.view.recoveryWriter().written();
    QVERIFY2(during >= 2, qPrintable(QString::number(during)));
    // Without the longest time, the pause alone never came.
    viewtest::Window paused;
    paused.view.keepRecovery(recoveryFolder(dir));
    paused.view.setRecoveryPauses(2000, 60000);
    typeEntry(paused, QStringLiteral("а"));
    clock.restart();
    while (clock.elapsed() < 1200) {
        viewtest::typeText(paused.fras(0), QStringLiteral("б"));
        QTest::qWait(40);
    }
    paused.view.recoveryWriter().wait();
    QCOMPARE(paused.view.recoveryWriter().written(), 0);
    QVERIFY(written(paused.view));
}

void TestRecovery::goneWhen_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QList<Answer>>("answers");
    QTest::newRow("saved") << QStringLiteral("mSave") << QList<Answer>{};
    QTest::newRow("Нет, then Новый") << QStringLiteral("mNew") << QList<Answer>{Answer::No};
    QTest::newRow("Да, then Новый") << QStringLiteral("mNew") << QList<Answer>{Answer::Yes};
    QTest::newRow("Нет, then Загрузить") << QStringLiteral("mLoad") << QList<Answer>{Answer::No};
    QTest::newRow("Нет, then Выход") << QStringLiteral("mExit") << QList<Answer>{Answer::No};
}

void TestRecovery::goneWhen()
{
    QFETCH(QString, command);
    QFETCH(QList<Answer>, answers);
    QTemporaryDir dir;
    const QString folder = recoveryFolder(dir);
    viewtest::Window w;
    keep(w.view, folder);
    typeEntry(w, QStringLiteral("Ёжик"));
    QVERIFY(written(w.view));
    const QString path = dir.filePath(QStringLiteral("ёж.karv"));
    for (Answer a : answers)
        w.ask->answers.enqueue(a);
    // A save asks for a name; a load is given none and changes nothing more.
    w.ask->files.enqueue(path);
    w.view.menuItem(qPrintable(command))->trigger();
    w.view.recoveryWriter().wait();
    QCOMPARE(keptIn(folder), QStringList());
    // No lock of it is left either.
    QCOMPARE(filesIn(folder), QStringList());
    QVERIFY(w.view.recoveryName().isEmpty());
    // The next change of the next karv starts a file of its own.
    if (command != QLatin1String("mExit")) {
        typeEntry(w, QStringLiteral("!"));
        QVERIFY(written(w.view));
    }
}

void TestRecovery::twoWindowsKeepApart()
{
    QTemporaryDir dir;
    const QString folder = recoveryFolder(dir);
    viewtest::Window one, two;
    keep(one.view, folder);
    keep(two.view, folder);
    typeEntry(one, QStringLiteral("первый"));
    typeEntry(two, QStringLiteral("второй"));
    QVERIFY(written(one.view));
    QVERIFY(written(two.view));
    QVERIFY(one.view.recoveryName() != two.view.recoveryName());
    QCOMPARE(contentOf(recovery::karvFileOf(folder, one.view.recoveryName())), bytesOf(one.view));
    QCOMPARE(contentOf(recovery::karvFileOf(folder, two.view.recoveryName())), bytesOf(two.view));
    // A second karv in the first window, after the first was given up, is a file of its own.
    const QString first = one.view.recoveryName();
    one.ask->answers.enqueue(Answer::No);
    one.ask->strings.enqueue(QStringLiteral("Другой"));
    one.view.mNew_Click();
    typeEntry(one, QStringLiteral("третий"));
    QVERIFY(written(one.view));
    QVERIFY(one.view.recoveryName() != first);
    QCOMPARE(keptIn(folder).size(), 4);
    // Saving the second window takes its file alone.
    two.ask->files.enqueue(dir.filePath(QStringLiteral("два.karv")));
    const QString second = two.view.recoveryName();
    two.view.mSave_Click();
    two.view.recoveryWriter().wait();
    QVERIFY(!QFile::exists(recovery::karvFileOf(folder, second)));
    QVERIFY(QFile::exists(recovery::karvFileOf(folder, one.view.recoveryName())));
}

void TestRecovery::foundAfterAKillAndBroughtBack()
{
    QTemporaryDir dir;
    const QString folder = recoveryFolder(dir);
    const QString karvPath = dir.filePath(QStringLiteral("книги.karv"));
    const QString expected = dir.filePath(QStringLiteral("expected"));
    {
        viewtest::Window w;
        typeEntry(w, QStringLiteral("Мастер"));
        w.ask->strings.enqueue(QStringLiteral("Книги"));
        w.view.mNaming_Click();
        w.ask->files.enqueue(karvPath);
        w.view.mSave_Click();
        QVERIFY(QFile::exists(karvPath));
    }
    const QByteArray saved = contentOf(karvPath);

    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(ChildFlag), folder, karvPath, expected});
    QVERIFY(child.waitForStarted());
    QVERIFY2(child.waitForReadyRead(60000), "the child did not get to typing");
    QCOMPARE(child.readLine().trimmed(), QByteArray("ready"));
    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    QVERIFY(child.waitForFinished(10000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    const QByteArray before = contentOf(expected);
    QVERIFY(before != saved);

    viewtest::Window w;
    keep(w.view, folder);
    w.ask->answers.enqueue(Answer::Yes);
    w.view.offerRecovery();
    QCOMPARE(w.ask->messages.size(), 1);
    const QString question = w.ask->messages[0].text;
    QVERIFY2(question.startsWith(QStringLiteral("Найдены несохранённые изменения карва «Книги» от ")),
             qPrintable(question));
    QVERIFY(question.endsWith(QStringLiteral(". Восстановить?")));
    QVERIFY(question.contains(QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy"))));
    QCOMPARE(w.ask->messages[0].buttons, Prompter::Buttons::RestoreDeleteLater);
    // As it was before the kill: changed, unfixed, belonging to its file.
    QVERIFY(w.view.state().Changed);
    QVERIFY(w.view.isWindowModified());
    QVERIFY(w.view.state().Editable);
    QCOMPARE(w.view.state().KarvPath, karvPath);
    QCOMPARE(bytesOf(w.view), before);
    QCOMPARE(w.view.currentPosition(), 1);
    QVERIFY2(w.fras(0)->text().contains(QStringLiteral(" и ещё набранное")), qPrintable(w.fras(0)->text()));
    // Ctrl+S saves it there, as a save of that window would have.
    w.view.mSave_Click();
    QCOMPARE(w.ask->texts().last(), QStringLiteral("Сохранено успешно."));
    QCOMPARE(contentOf(karvPath), before);
    w.view.recoveryWriter().wait();
    QCOMPARE(keptIn(folder), QStringList());
}

void TestRecovery::laterKeepsAndDeleteRemoves()
{
    QTemporaryDir dir;
    const QString folder = recoveryFolder(dir);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString older = leaveOrphan(folder, QStringLiteral("старый"), now.addSecs(-3600));
    const QString newer = leaveOrphan(folder, QStringLiteral("новый"), now.addSecs(-60));
    {
        viewtest::Window w;
        keep(w.view, folder);
        w.ask->answers << Answer::Cancel << Answer::Cancel;
        w.view.offerRecovery();
        // Newest first, each asked.
        QCOMPARE(w.ask->messages.size(), 2);
        QVERIFY(w.ask->messages[0].text.contains(QStringLiteral("«новый»")));
        QVERIFY(w.ask->messages[1].text.contains(QStringLiteral("«старый»")));
        QVERIFY(!w.view.state().Changed);
    }
    QCOMPARE(keptIn(folder).size(), 4);
    // Позже left them for the next start, which asks again; Удалить removes that one.
    viewtest::Window w;
    keep(w.view, folder);
    w.ask->answers << Answer::No << Answer::Cancel;
    w.view.offerRecovery();
    QCOMPARE(w.ask->messages.size(), 2);
    w.view.recoveryWriter().wait();
    QCOMPARE(keptIn(folder), (QStringList{older + QStringLiteral(".karv"), older + QStringLiteral(".note")}));
    QVERIFY(!w.view.state().Changed);
}

void TestRecovery::damagedIsRefusedAndKept()
{
    QTemporaryDir dir;
    const QString folder = recoveryFolder(dir);
    const QString name = leaveOrphan(folder, QStringLiteral("обрезанный"), QDateTime::currentDateTimeUtc());
    const QString karv = recovery::karvFileOf(folder, name);
    const QByteArray whole = contentOf(karv);
    {
        QFile f(karv);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(whole.left(whole.size() / 2));
    }
    const QByteArray cut = contentOf(karv);
    viewtest::Window w;
    keep(w.view, folder);
    w.ask->answers << Answer::Yes;
    w.view.offerRecovery();
    QCOMPARE(w.ask->messages.size(), 2);
    QVERIFY2(w.ask->messages[1].text.startsWith(QStringLiteral("Файл восстановления «")),
             qPrintable(w.ask->messages[1].text));
    QVERIFY(w.ask->messages[1].text.contains(QStringLiteral("повреждён")));
    QCOMPARE(w.view.state().EntryCount, 0);
    QVERIFY(!w.view.state().Changed);
    QCOMPARE(contentOf(karv), cut);
    QCOMPARE(keptIn(folder).size(), 2);
    // Still there for the next start.
    QCOMPARE(recovery::orphans(folder).size(), std::size_t(1));
}

void TestRecovery::passwordAndFixedComeBack_data()
{
    QTest::addColumn<bool>("fixed");
    QTest::newRow("fixed") << true;
    QTest::newRow("unfixed") << false;
}

void TestRecovery::passwordAndFixedComeBack()
{
    QFETCH(bool, fixed);
    QTemporaryDir dir;
    const QString folder = recoveryFolder(dir);
    viewtest::Window w;
    keep(w.view, folder);
    typeEntry(w, QStringLiteral("Ёж"));
    w.ask->strings << QStringLiteral("tiger7") << QStringLiteral("tiger7");
    w.click(QStringLiteral("SetPass"));
    if (fixed)
        w.click(QStringLiteral("Locker"));
    QVERIFY(written(w.view));
    const QString name = orphanOf(w.view);
    QVERIFY(!name.isEmpty());
    const QByteArray expected = bytesOf(w.view);
    const QString lock = w.view.state().LockPass;
    QVERIFY(!lock.isEmpty());

    viewtest::Window back;
    keep(back.view, folder);
    back.ask->answers << Answer::Yes;
    back.view.offerRecovery();
    QVERIFY(back.view.state().Changed);
    QCOMPARE(back.view.state().Editable, !fixed);
    QCOMPARE(back.view.state().LockPass, lock);
    QCOMPARE(bytesOf(back.view), expected);
    // A fixed one unfixes with its password only.
    if (fixed) {
        back.ask->strings << QStringLiteral("неверный");
        back.click(QStringLiteral("Locker"));
        QVERIFY(!back.view.state().Editable);
        back.ask->strings << QStringLiteral("tiger7");
        back.click(QStringLiteral("Locker"));
        QVERIFY(back.view.state().Editable);
    }
}

void TestRecovery::aFileChangedMeanwhileIsNotOverwrittenUnasked()
{
    QTemporaryDir dir;
    const QString folder = recoveryFolder(dir);
    const QString karvPath = dir.filePath(QStringLiteral("книги.karv"));
    viewtest::Window w;
    keep(w.view, folder);
    typeEntry(w, QStringLiteral("Мастер"));
    w.ask->files.enqueue(karvPath);
    w.view.mSave_Click();
    typeEntry(w, QStringLiteral("!"));
    QVERIFY(written(w.view));
    QVERIFY(!orphanOf(w.view).isEmpty());
    // Another program writes the karv file after the window went.
    const QByteArray other = QByteArrayLiteral("другое содержимое, длиннее прежнего");
    {
        QFile f(karvPath);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(other + QByteArray(500, 'x'));
    }
    viewtest::Window back;
    keep(back.view, folder);
    back.ask->answers << Answer::Yes << Answer::Cancel;
    back.view.offerRecovery();
    QCOMPARE(back.view.state().KarvPath, karvPath);
    back.view.mSave_Click();
    QCOMPARE(back.ask->messages.last().buttons, Prompter::Buttons::OverwriteSaveAsCancel);
    QVERIFY(contentOf(karvPath).startsWith(other));
    QVERIFY(back.view.state().Changed);
}

void TestRecovery::folderIsMadeClosedAndNoLinkFollowed()
{
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("a/b/state"));
    const QString folder = recovery::folderUnder(home);
    QCOMPARE(folder, home + QStringLiteral("/ordolin/recovery"));
    QCOMPARE(QFileInfo(folder).permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                 | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
             QFile::Permissions());
    // A link standing for the program's folder is not followed into.
    QTemporaryDir elsewhere;
    const QString other = dir.filePath(QStringLiteral("other"));
    QVERIFY(QDir().mkpath(other + QStringLiteral("/ordolin")));
    QVERIFY(QFile::link(elsewhere.path(), other + QStringLiteral("/ordolin/recovery")));
    QCOMPARE(recovery::folderUnder(other), QString());
    QVERIFY(QDir(elsewhere.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    // A relative state folder is none.
    QCOMPARE(recovery::folderUnder(QStringLiteral("relative/state")), QString());
}

int main(int argc, char** argv)
{
    if (argc >= 5 && qstrcmp(argv[1], ChildFlag) == 0)
        return typeUntilKilled(argc, argv);
    QApplication app(argc, argv);
    TestRecovery test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_recovery_widget.moc"
