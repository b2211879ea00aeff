// The real window saving in a folder that another user may write (mode 1777, as /tmp): a karv
// whose name was made a link to the user's own file after the load asks, naming both files,
// and then refuses; "Сохранить как" and "Краткий список" onto a link to a file not yet there
// make nothing. The test (root) is the user here; the other user's links are made for a uid
// that is not root.

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

#include "karv/fileguard.h"
#include "karv/karvreplace.h"
#include "support/filelines.h"
#include "support/twousers.h"
#include "support/viewfixture.h"

namespace {

using filetest::contentOf;
using Answer = Prompter::Answer;
using Buttons = Prompter::Buttons;
using usertest::otherLink;

// A window with a phrase box and one entry, and the shared folder with the other user's karv
// shared.karv (mode 0666), which the window has loaded; the user's own keys lie in a folder
// of the user's.
struct Window : viewtest::Window {
    usertest::SharedFolder shared;
    QTemporaryDir home;
    QString karv = shared.path(QStringLiteral("shared.karv"));
    QString keys = home.filePath(QStringLiteral("authorized_keys"));
    QByteArray key = "ssh-ed25519 AAAA the user's own key\n";

    Window()
    {
        QFile k(keys);
        k.open(QIODevice::WriteOnly);
        k.write(key);
        k.close();
        view.AddFrase_Click();
        view.AddKarv_Click();
        view.Box(0)->setData(QStringLiteral("Анна"));
        ask->files.enqueue(karv);
        view.mSaveAs_Click();
        usertest::give(karv, usertest::Other, usertest::OtherGroup);
        ::chmod(usertest::native(karv).constData(), 0666);
        QFile::remove(karv + QLatin1Char('~'));
        ask->files.enqueue(karv);
        view.mLoad_Click();
        view.TurnEdit(false);
        ask->messages.clear();
        ask->beeps = 0;
    }
};

} // namespace

class TestSharedFolderWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QGuiApplication::setQuitOnLastWindowClosed(false);
        if (::geteuid() != 0)
            QSKIP("the test cannot make a link of another user here (not root)");
    }
    void swappedLinkAsksAndRefuses_data();
    void swappedLinkAsksAndRefuses();
    void noFileThroughALink_data();
    void noFileThroughALink();
};

void TestSharedFolderWindow::swappedLinkAsksAndRefuses_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("Перезаписать") << int(Answer::Yes);
    QTest::newRow("Отмена") << int(Answer::Cancel);
}

// The other user makes shared.karv a link to the user's authorized_keys after the load;
// Ctrl+S names both files in its question, and the keys stay as they were whatever is answered.
void TestSharedFolderWindow::swappedLinkAsksAndRefuses()
{
    QFETCH(int, answer);
    Window w;
    w.view.Box(0)->setData(QStringLiteral("ssh-ed25519 AAAA the other user's key"));
    QVERIFY(otherLink(w.keys, w.karv));
    w.ask->files.enqueue(w.karv);   // a loaded karv is saved through the dialog
    w.ask->answers.enqueue(Answer(answer));
    QCOMPARE(w.view.menuItem("mSave")->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    w.view.menuItem("mSave")->trigger();

    QVERIFY(w.ask->messages.size() >= 1);
    QCOMPARE(w.ask->messages[0].text,
             fileguard::leadsElsewhereQuestion(w.karv, w.karv, QDir::toNativeSeparators(w.keys)));
    QCOMPARE(w.ask->messages[0].buttons, Buttons::OverwriteSaveAsCancel);
    QCOMPARE(w.ask->messages[0].text,
             QStringLiteral("Имя «%1» ведёт теперь не к файлу «%1», который был загружен или "
                            "сохранён в этом окне, а к другому файлу: «%2». Кто-то подменил файл "
                            "или ссылку под этим именем. Перезаписать файл «%2» этим карвом?")
                 .arg(w.karv, w.keys));
    if (answer == int(Answer::Yes)) {
        QCOMPARE(w.ask->texts().mid(1),
                 QStringList{QStringLiteral("Не удалось записать файл «%1»: имя ведёт по ссылке, "
                                            "которую мог сделать другой пользователь, а по такой "
                                            "ссылке программа не пишет. Карв не сохранён.")
                                 .arg(w.karv)});
    } else {
        QCOMPARE(w.ask->messages.size(), 1);
    }
    QCOMPARE(contentOf(w.keys), w.key);
    QVERIFY(!QFileInfo::exists(w.keys + QLatin1Char('~')));
    QVERIFY(w.view.state().Changed);
    QCOMPARE(w.ask->beeps, 0);
}

void TestSharedFolderWindow::noFileThroughALink_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("notWritten");
    QTest::newRow("Сохранить как") << "mSaveAs" << "Карв не сохранён.";
    QTest::newRow("Краткий список") << "mShortList" << "Вывод не сделан.";
}

// A name the other user made a link to the user's .bash_profile, which does not exist yet:
// nothing is made there, and the message says why.
void TestSharedFolderWindow::noFileThroughALink()
{
    QFETCH(QString, command);
    QFETCH(QString, notWritten);
    Window w;
    const QString profile = w.home.filePath(QStringLiteral(".bash_profile"));
    const QString list = w.shared.path(QStringLiteral("list.txt"));
    QVERIFY(otherLink(profile, list));
    w.ask->files.enqueue(list);
    w.view.menuItem(command.toLatin1().constData())->trigger();
    QVERIFY(!QFileInfo::exists(profile));
    QVERIFY(QFileInfo(list).isSymLink());
    QVERIFY(!w.ask->texts().isEmpty());
    QCOMPARE(w.ask->texts().last(),
             QStringLiteral("Не удалось записать файл «%1»: имя ведёт по ссылке, которую мог "
                            "сделать другой пользователь, а по такой ссылке программа не пишет. %2")
                 .arg(list, notWritten));
}

QTEST_MAIN(TestSharedFolderWindow)
#include "tst_sharedfolder_widget.moc"
