// The save on the real window as trusted editors guard it: a read-only karv is refused with
// its message, a file written by someone else since this window read or wrote it is
// overwritten only when the user says so, a karv open in another window is loaded only after
// a warning, and a karv under a name that is not UTF-8 opens.

#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "karv/fileguard.h"
#include "karv/karvreplace.h"
#include "karv/nativename.h"
#include "support/filelines.h"
#include "support/liveprocess.h"
#include "support/viewfixture.h"
#include "support/whenmodal.h"
#include "window/prompter.h"

namespace {

using filetest::contentOf;
using Answer = Prompter::Answer;
using Buttons = Prompter::Buttons;

// A window with a phrase box and one entry, saved as k.karv in a folder of its own.
struct Window : viewtest::Window {
    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("k.karv"));

    Window()
    {
        view.AddFrase_Click();
        view.AddKarv_Click();
        view.Box(0)->setData(QStringLiteral("Анна"));
        ask->files.enqueue(file);
        view.mSaveAs_Click();
        ask->messages.clear();
        ask->beeps = 0;
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    void change(const QString& value) { view.Box(0)->setData(value); }
};

using proctest::LiveProcess;

QByteArray thisHost()
{
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    return host;
}

void putLock(const QString& karv, qint64 pid)
{
    QFile lock(fileguard::lockName(karv));
    QVERIFY(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
    lock.write("ordolin-lock\nboris\n" + thisHost() + '\n' + QByteArray::number(pid) + '\n');
}

} // namespace

class TestGuardedSave : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QGuiApplication::setQuitOnLastWindowClosed(false); }
    void readOnlyKarvIsRefused_data();
    void readOnlyKarvIsRefused();
    void changedOnDiskAsks_data();
    void changedOnDiskAsks();
    void ownSavesAskNothing();
    void secondWindowIsWarned_data();
    void secondWindowIsWarned();
    void lockFollowsTheWindow();
    void nameThatIsNotUtf8Opens();
    void realQuestionsAreSafe();
    void othersLockFileIsSaid();
};

void TestGuardedSave::readOnlyKarvIsRefused_data()
{
    QTest::addColumn<bool>("saveAs");
    QTest::newRow("Сохранить") << false;
    QTest::newRow("Сохранить как onto it") << true;
}

// A karv whose file is read-only is not replaced; the message says so and the karv stays
// changed, its file as it was.
void TestGuardedSave::readOnlyKarvIsRefused()
{
    QFETCH(bool, saveAs);
    Window w;
    const QByteArray saved = contentOf(w.file);
    QVERIFY(QFile::setPermissions(w.file, QFileDevice::ReadOwner | QFileDevice::ReadGroup
                                              | QFileDevice::ReadOther));
    w.change(QStringLiteral("Борис"));
    if (saveAs) {
        w.ask->files.enqueue(w.file);
        w.view.mSaveAs_Click();
    } else {
        w.view.mSave_Click();
    }
    QVERIFY(w.view.state().Changed);
    QCOMPARE(contentOf(w.file), saved);
    QVERIFY(!QFile::exists(w.file + QLatin1Char('~')));
    QCOMPARE(w.ask->texts(),
             QStringList{QStringLiteral("Файл «%1» только для чтения, его нельзя заменить. Карв "
                                        "не сохранён. Его можно сохранить под другим именем.")
                             .arg(w.file)});
    QCOMPARE(w.ask->beeps, 0);
}

void TestGuardedSave::changedOnDiskAsks_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("Перезаписать") << int(Answer::Yes);
    QTest::newRow("Сохранить как") << int(Answer::No);
    QTest::newRow("Отмена") << int(Answer::Cancel);
}

// Another window wrote the file since this one saved it: the save asks before it overwrites.
void TestGuardedSave::changedOnDiskAsks()
{
    QFETCH(int, answer);
    Window w;
    QVERIFY(karvreplace::replaceFile(w.file, "written by another window").written);
    w.change(QStringLiteral("Борис"));
    w.ask->answers.enqueue(Answer(answer));
    const QString elsewhere = w.path(QStringLiteral("другой.karv"));
    w.ask->files.enqueue(elsewhere);
    w.view.mSave_Click();

    QVERIFY(!w.ask->messages.isEmpty());
    QCOMPARE(w.ask->messages[0].text, fileguard::changedOnDiskQuestion(w.file));
    QCOMPARE(w.ask->messages[0].buttons, Buttons::OverwriteSaveAsCancel);
    switch (Answer(answer)) {
    case Answer::Yes:
        QVERIFY(!w.view.state().Changed);
        QVERIFY(contentOf(w.file) != QByteArray("written by another window"));
        QCOMPARE(contentOf(w.file + QLatin1Char('~')), QByteArray("written by another window"));
        QCOMPARE(w.ask->texts().last(), QStringLiteral("Сохранено успешно."));
        break;
    case Answer::No:
        QVERIFY(!w.view.state().Changed);
        QCOMPARE(contentOf(w.file), QByteArray("written by another window"));
        QCOMPARE(w.view.state().KarvPath, elsewhere);
        QVERIFY(QFile::exists(elsewhere));
        QCOMPARE(w.ask->beeps, 1);
        break;
    default:
        QVERIFY(w.view.state().Changed);
        QCOMPARE(contentOf(w.file), QByteArray("written by another window"));
        QCOMPARE(w.ask->messages.size(), 1);
        break;
    }
}

// The window's own saves, and a load followed by saving onto the loaded file, ask nothing;
// a load of a file another window wrote since does ask when it is saved onto that file.
void TestGuardedSave::ownSavesAskNothing()
{
    Window w;
    for (const QString& value : {QStringLiteral("Борис"), QStringLiteral("Вера")}) {
        w.change(value);
        w.view.mSave_Click();
    }
    QCOMPARE(w.ask->texts(), (QStringList{QStringLiteral("Сохранено успешно."),
                                          QStringLiteral("Сохранено успешно.")}));

    viewtest::Window other;
    other.ask->files.enqueue(w.file);
    other.view.mLoad_Click();
    QCOMPARE(other.view.state().EntryCount, 1);
    other.ask->files.enqueue(w.file);
    other.view.mSaveAs_Click();
    QCOMPARE(other.ask->texts(), QStringList{});
    QCOMPARE(other.ask->beeps, 1);

    // The second window wrote the file after the first saved it: the first asks; then the
    // second, which loaded it before the first wrote it again, asks in turn.
    other.ask->files.enqueue(w.file);
    other.view.mLoad_Click();
    w.change(QStringLiteral("Галина"));
    w.ask->answers.enqueue(Answer::Yes);
    w.view.mSave_Click();
    QCOMPARE(w.ask->texts().mid(2), (QStringList{fileguard::changedOnDiskQuestion(w.file),
                                                 QStringLiteral("Сохранено успешно.")}));
    other.ask->files.enqueue(w.file);
    other.view.mSaveAs_Click();
    QCOMPARE(other.ask->texts(), QStringList{fileguard::changedOnDiskQuestion(w.file)});
}

void TestGuardedSave::secondWindowIsWarned_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("opened all the same") << int(Answer::Yes);
    QTest::newRow("not opened") << int(Answer::No);
}

// What another process sees of the lock on `karv`: the pid of its holder, 0 for none. The
// check runs in a child, as a third window would make it.
qint64 holderSeenElsewhere(const QString& karv)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        const std::optional<fileguard::Holder> h = fileguard::lockHolder(karv);
        const qint64 pid = h ? h->pid : 0;
        [[maybe_unused]] const ssize_t n = ::write(fds[1], &pid, sizeof pid);
        ::_exit(0);
    }
    ::close(fds[1]);
    qint64 pid = -1;
    if (::read(fds[0], &pid, sizeof pid) != sizeof pid)
        pid = -1;
    ::close(fds[0]);
    ::waitpid(child, nullptr, 0);
    return pid;
}

// A karv whose lock another program holds is loaded only after the warning; the window that
// goes on then takes the lock over, so that a third window is warned of it also after the
// first has ended. One that does not go on leaves the lock as it was.
void TestGuardedSave::secondWindowIsWarned()
{
    QFETCH(int, answer);
    Window first;
    LiveProcess holder;
    putLock(first.file, holder.pid);
    const QByteArray lock = contentOf(fileguard::lockName(first.file));

    viewtest::Window second;
    second.ask->files.enqueue(first.file);
    second.ask->answers.enqueue(Answer(answer));
    second.view.mLoad_Click();
    QCOMPARE(second.ask->messages.size(), 1);
    QCOMPARE(second.ask->messages[0].buttons, Buttons::YesNo);
    QCOMPARE(second.ask->messages[0].text,
             QStringLiteral("Карв «%1» уже открыт в другом окне (пользователь boris, компьютер "
                            "%2). Если сохранять его в обоих окнах, одно запишет поверх другого. "
                            "Открыть его и здесь?")
                 .arg(first.file, QString::fromLocal8Bit(thisHost())));
    QCOMPARE(second.view.state().EntryCount, Answer(answer) == Answer::Yes ? 1 : 0);
    if (Answer(answer) != Answer::Yes) {
        QCOMPARE(contentOf(fileguard::lockName(first.file)), lock);
        return;
    }
    QCOMPARE(holderSeenElsewhere(first.file), qint64(::getpid()));
    ::kill(holder.pid, SIGKILL);
    ::waitpid(holder.pid, nullptr, 0);
    QCOMPARE(holderSeenElsewhere(first.file), qint64(::getpid()));
}

// The window takes the lock of the karv it saved or loaded, moves it with the file, ignores a
// stale one and removes its own when it closes.
void TestGuardedSave::lockFollowsTheWindow()
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.karv"));
    const QString b = dir.filePath(QStringLiteral("b.karv"));
    {
        viewtest::Window w;
        w.view.AddFrase_Click();
        w.ask->files.enqueue(a);
        w.view.mSaveAs_Click();
        QVERIFY(QFile::exists(fileguard::lockName(a)));
        w.ask->files.enqueue(b);
        w.view.mSaveAs_Click();
        QVERIFY(!QFile::exists(fileguard::lockName(a)));
        QVERIFY(QFile::exists(fileguard::lockName(b)));

        // A lock left by a program that ended is no warning.
        const pid_t ended = ::fork();
        if (ended == 0)
            ::_exit(0);
        ::waitpid(ended, nullptr, 0);
        putLock(a, ended);
        w.ask->files.enqueue(a);
        w.view.mLoad_Click();
        QCOMPARE(w.ask->texts(), QStringList{});
        QVERIFY(!QFile::exists(fileguard::lockName(b)));
        QVERIFY(!fileguard::lockHolder(a));
        QVERIFY(QFile::exists(fileguard::lockName(a)));
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{QStringLiteral("a.karv"), QStringLiteral("b.karv")}));
}

// A karv under an old Windows-1251 name on a UTF-8 system, as the desktop passes it.
void TestGuardedSave::nameThatIsNotUtf8Opens()
{
    Window w;
    const QByteArray native = QFile::encodeName(w.dir.path()) + "/\xEA\xE0\xF0\xE2.karv";
    const QString path = nativename::decode(native);
    w.ask->files.enqueue(path);
    w.view.mSaveAs_Click();
    QCOMPARE(::access(native.constData(), R_OK), 0);

    viewtest::Window other;
    other.view.openAtStart(path);
    QCOMPARE(other.ask->texts(), QStringList{});
    QCOMPARE(other.view.state().EntryCount, 1);

    // The open dialog passes the name as Qt decodes it, which has lost the bytes: the one file
    // of the folder that decodes so is the one opened.
    viewtest::Window fromDialog;
    fromDialog.ask->files.enqueue(QFile::decodeName(native));
    fromDialog.view.mLoad_Click();
    QCOMPARE(fromDialog.ask->texts(), QStringList{});
    QCOMPARE(fromDialog.view.state().EntryCount, 1);

    // A name of no file there is refused; the message shows it readably.
    viewtest::Window third;
    third.view.openAtStart(nativename::decode(QFile::encodeName(w.dir.path()) + "/\xEA\xE0.karv"));
    QCOMPARE(third.ask->texts(),
             QStringList{QStringLiteral("Не удалось открыть файл «%1/ка.karv». Карв остался прежним.")
                             .arg(w.dir.path())});
    fileguard::releaseLock(path);
    QVERIFY(!QFile::exists(fileguard::lockName(w.file)));
    ::unlink(native.constData());
    ::unlink((native + '~').constData());
}

// The real message boxes: Return on the question before overwriting a file changed on disk
// keeps the file ("Отмена"), and a text that looks like markup (a lock file's user, a file
// name) is shown as it is, never as rich text with a live link.
void TestGuardedSave::realQuestionsAreSafe()
{
    View view;
    view.show();
    QtPrompter prompter(&view);
    const QString tagged = QStringLiteral(
        "<b><font size=6>Администратор</font></b>: <a href=\"http://x/\">войдите заново</a>");
    for (const Buttons buttons : {Buttons::OverwriteSaveAsCancel, Buttons::YesNo, Buttons::Ok}) {
        QString shown;
        Qt::TextFormat format = Qt::AutoText;
        whenModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
                shown = label->text();
                format = label->textFormat();
            }
            QTest::keyClick(box, Qt::Key_Return);
        });
        const Answer answer = prompter.message(fileguard::changedOnDiskQuestion(tagged), buttons);
        QCOMPARE(shown, fileguard::changedOnDiskQuestion(tagged));
        QCOMPARE(format, Qt::PlainText);
        QCOMPARE(answer, buttons == Buttons::OverwriteSaveAsCancel ? Answer::Cancel
                         : buttons == Buttons::YesNo             ? Answer::Yes
                                                                 : Answer::Ok);
    }
}

// A lock file of another user naming a holder alive keeps this window's lock away when it
// saves onto that karv: the window says so once, and the save itself goes on.
void TestGuardedSave::othersLockFileIsSaid()
{
    if (::geteuid() != 0)
        QSKIP("the test cannot give a file to another user here (not root)");
    Window w;
    const QString other = w.path(QStringLiteral("общий.karv"));
    LiveProcess holder;
    putLock(other, holder.pid);
    QCOMPARE(::chown(QFile::encodeName(fileguard::lockName(other)).constData(), 4343, 4343), 0);
    w.ask->files.enqueue(other);
    w.view.mSaveAs_Click();
    QVERIFY(!w.view.state().Changed);
    QCOMPARE(w.ask->texts(), QStringList{fileguard::othersLockMessage(other, QStringLiteral("4343"))});
    w.view.mSave_Click();
    QCOMPARE(w.ask->texts().mid(1), QStringList{QStringLiteral("Сохранено успешно.")});
}

QTEST_MAIN(TestGuardedSave)
#include "tst_guardedsave_widget.moc"
