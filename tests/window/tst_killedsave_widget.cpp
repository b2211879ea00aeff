// Saves killed outright. A child process, the real window offscreen, saves a large karv over
// an existing one again and again, two contents in turn, and is killed with SIGKILL at a
// random moment. The file is then one of the two whole, and nothing else is left beside it
// but the copy of the previous save, whole as well, and at most a work file of the names
// ".k.karv.XXXXXX.save" or ".k.karv~.XXXXXX.save"; the next save takes it back. ORDOLIN_KILLS sets the number of kills (12 by default) on each way.

#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>

#include "karv/karvfile.h"
#include "karv/karvreplace.h"
#include "window/view.h"
#include "support/filelines.h"
#include "support/scriptedprompter.h"

namespace {

using filetest::contentOf;

const char* const ChildFlag = "--save-until-killed";
const char* const NamedFlag = "--named";

// A karv of about a megabyte; `variant` tells the two contents apart.
void makeLarge(View& view, int variant)
{
    karv::KarvState& s = view.state();
    view.Reset();
    s.KarvName = QStringLiteral("Большой");
    s.BoxCount = 3;
    s.Format(1) = {karv::KindPhrase, QStringLiteral("Имя"), 1, QString(), 200, 1200};
    s.Format(2) = {karv::KindText, QStringLiteral("Заметки"), 1, QString(), 3000, 1200};
    s.Format(3) = {karv::KindList, QStringLiteral("Список"), 1, QString(), 200, 3000};
    s.TitleBox = 1;
    view.Organize();
    for (int p = 1; p <= karv::MaxEntries; ++p) {
        karv::insertEntryAfter(s, p - 1);
        s.Values(p, 1) = QStringLiteral("запись %1, вариант %2").arg(p).arg(variant);
        s.Values(p, 2) = QString(1500, QChar(u'а' + (p + variant) % 32)) + QStringLiteral("\r\n.");
        s.Values(p, 3) = QStringLiteral("\vодин\vдва\v%1").arg(variant);
    }
    view.rebuildList();
    view.selectPosition(0);
}

QByteArray contentFor(int variant)
{
    View view;
    view.setPrompter(std::make_unique<ScriptedPrompter>());
    makeLarge(view, variant);
    view.GetFormat();
    return *karvfile::writeKarv(view.state(), Coder());
}

// The child: saves the two contents in turn until it is killed. It says "ready" and how long
// one save takes once the first save is done.
int saveUntilKilled(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString path = QString::fromLocal8Bit(argv[2]);
    karvreplace::forceNamedWay(argc > 3 && qstrcmp(argv[3], NamedFlag) == 0);
    View view;
    view.setPrompter(std::make_unique<ScriptedPrompter>());
    View other;
    other.setPrompter(std::make_unique<ScriptedPrompter>());
    makeLarge(view, 1);
    makeLarge(other, 0);
    QElapsedTimer clock;
    clock.start();
    if (!view.SaveTo(path))
        return 1;
    std::printf("ready %lld\n", static_cast<long long>(clock.elapsed()));
    std::fflush(stdout);
    for (int round = 0;; ++round)
        if (!(round % 2 ? view : other).SaveTo(path))
            return 1;
}

} // namespace

class TestKilledSave : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QGuiApplication::setQuitOnLastWindowClosed(false); }
    void killedSaveLeavesAWholeFile_data();
    void killedSaveLeavesAWholeFile();
};

void TestKilledSave::killedSaveLeavesAWholeFile_data()
{
    QTest::addColumn<bool>("named");
    QTest::newRow("exchanging") << false;
    QTest::newRow("named work file") << true;
}

void TestKilledSave::killedSaveLeavesAWholeFile()
{
    QFETCH(bool, named);
    const int kills = qEnvironmentVariableIsSet("ORDOLIN_KILLS")
                          ? qEnvironmentVariableIntValue("ORDOLIN_KILLS")
                          : 12;
    const QByteArray older = contentFor(0);
    const QByteArray newer = contentFor(1);
    QVERIFY(older.size() > 500'000 && older != newer);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("k.karv"));
    const QString backup = file + QLatin1Char('~');
    // The moments of the kills follow a fixed seed, printed, so that a failure can be run
    // again as it was; ORDOLIN_KILL_SEED sets another.
    const quint32 seed = qEnvironmentVariableIsSet("ORDOLIN_KILL_SEED")
                             ? quint32(qEnvironmentVariableIntValue("ORDOLIN_KILL_SEED"))
                             : 20261225u;
    qInfo("kill moments from seed %u (ORDOLIN_KILL_SEED)", seed);
    QRandomGenerator random(seed);
    int sawOlder = 0;
    int sawNewer = 0;
    int sawWork = 0;
    const QRegularExpression workName(QStringLiteral("^\\.k\\.karv~?\\.[A-Za-z0-9]{6}\\.save$"));
    for (int kill = 0; kill < kills; ++kill) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(older), older.size());
        f.close();
        QFile::remove(backup);

        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList args{QString::fromLatin1(ChildFlag), file};
        if (named)
            args << QString::fromLatin1(NamedFlag);
        child.start(QCoreApplication::applicationFilePath(), args);
        QVERIFY(child.waitForStarted());
        // Killed at any moment of the saves that follow the first, spread over three of them.
        QVERIFY2(child.waitForReadyRead(60000), "the child did not start saving");
        const QByteArray ready = child.readLine().trimmed();
        QVERIFY2(ready.startsWith("ready "), ready.constData());
        const qint64 oneSave = std::max<qint64>(ready.mid(6).toLongLong(), 1);
        QThread::usleep(random.bounded(static_cast<quint32>(3000 * oneSave)));
        child.kill();
        QVERIFY(child.waitForFinished(10000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        const QString at = QStringLiteral("kill %1").arg(kill + 1);
        const QByteArray now = contentOf(file);
        QVERIFY2(now == older || now == newer, qPrintable(at + QStringLiteral(": a torn file")));
        (now == older ? sawOlder : sawNewer)++;
        QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        left.removeAll(QStringLiteral("k.karv~"));
        const qsizetype before = left.size();
        left.removeIf([&](const QString& name) { return workName.match(name).hasMatch(); });
        sawWork += left.size() < before;
        QVERIFY2(left == QStringList{QStringLiteral("k.karv")},
                 qPrintable(at + QStringLiteral(": left beside it: ") + left.join(u' ')));
        if (QFile::exists(backup)) {
            const QByteArray copy = contentOf(backup);
            QVERIFY2(copy == older || copy == newer, qPrintable(at + QStringLiteral(": a torn copy")));
        }
        // The next save on the same way takes back what the kill left.
        karvreplace::forceNamedWay(named);
        QVERIFY(karvreplace::replaceFile(file, now).written);
        karvreplace::forceNamedWay(false);
        const QStringList after = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        QVERIFY2(after == (QStringList{QStringLiteral("k.karv"), QStringLiteral("k.karv~")}),
                 qPrintable(at + QStringLiteral(": after the next save: ") + after.join(u' ')));
    }
    qInfo("%d kills: %d left the older content, %d the newer, %d the work file", kills, sawOlder,
          sawNewer, sawWork);
}

int main(int argc, char** argv)
{
    if (argc >= 3 && qstrcmp(argv[1], ChildFlag) == 0)
        return saveUntilKilled(argc, argv);
    QApplication app(argc, argv);
    TestKilledSave test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_killedsave_widget.moc"
