// A save killed at each of its steps, on each of the three ways (the unnamed file traded with
// the old one, the named work file, the old file written in place). A dry run names the steps;
// then for each step a child process saves and is killed with SIGKILL right there, no timing
// involved. After every kill the file is the old or the new karv whole (in place: or a cut
// that the check calls damaged, never a karv followed by the old file's end), the backup is
// the earlier one or the old file, whole, what else is left is a work file of the documented
// names, and the next save takes it back.

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "coder/coder.h"
#include "karv/csvimport.h"
#include "karv/karvcheck.h"
#include "karv/karvfile.h"
#include "karv/karvreplace.h"
#include "karv/karvstate.h"

namespace {

QByteArray karvOf(const QByteArray& csv)
{
    const auto read = csvimport::readTable(csv, csvimport::Encoding::Utf8);
    if (!std::holds_alternative<csvimport::Table>(read))
        return {};
    karv::KarvState s;
    s.reset();
    csvimport::fillKarv(std::get<csvimport::Table>(read), QStringLiteral("Книги"), s);
    return karvfile::writeKarv(s, Coder()).value_or(QByteArray());
}

QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

void put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

enum class Path { Exchanging, Named, InPlace };

// The folder a save on `path` starts from: the old karv with its earlier backup, and for the
// in-place way a second name of the file.
void prepare(const QString& folder, Path path, const QByteArray& old, const QByteArray& earlier)
{
    const QString file = folder + QStringLiteral("/k.karv");
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        QFile::remove(folder + QLatin1Char('/') + name);
    put(file, old);
    put(file + QLatin1Char('~'), earlier);
    if (path == Path::InPlace)
        QCOMPARE(::link(QFile::encodeName(file).constData(), QFile::encodeName(folder + QStringLiteral("/second")).constData()), 0);
}

} // namespace

class TestKilledSteps : public QObject {
    Q_OBJECT
private slots:
    void killedAtEveryStep_data();
    void killedAtEveryStep();
};

void TestKilledSteps::killedAtEveryStep_data()
{
    QTest::addColumn<int>("path");
    QTest::addColumn<bool>("shorter");   // the new karv is shorter than the old one
    for (bool shorter : {true, false}) {
        QTest::addRow("exchanging, %s", shorter ? "shorter" : "longer") << int(Path::Exchanging) << shorter;
        QTest::addRow("named, %s", shorter ? "shorter" : "longer") << int(Path::Named) << shorter;
        QTest::addRow("in place, %s", shorter ? "shorter" : "longer") << int(Path::InPlace) << shorter;
    }
}

void TestKilledSteps::killedAtEveryStep()
{
    QFETCH(int, path);
    QFETCH(bool, shorter);
    const Path way = Path(path);
    const QByteArray earlier = karvOf("Название\nПервая\n");
    const QByteArray big = karvOf("Название,Автор\nВойна и мир,Толстой\nАнна Каренина,Толстой\nБесы,Достоевский\n");
    const QByteArray small = karvOf("Название,Автор\nВойна и мир,Толстой\n");
    QVERIFY(!earlier.isEmpty() && !big.isEmpty() && !small.isEmpty());
    const QByteArray old = shorter ? big : small;
    const QByteArray fresh = shorter ? small : big;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("k.karv"));
    const QString backup = file + QLatin1Char('~');
    const QRegularExpression work(QStringLiteral("^\\.k\\.karv~?\\.[A-Za-z0-9]{6}\\.save$"));

    // The dry run: the steps this way takes.
    QStringList steps;
    prepare(dir.path(), way, old, earlier);
    karvreplace::forceNamedWay(way == Path::Named);
    karvreplace::setStepHook([&](const char* step) { steps << QString::fromLatin1(step); });
    QVERIFY(karvreplace::replaceFile(file, fresh).written);
    karvreplace::setStepHook({});
    const char* const prefix = way == Path::Exchanging ? "exchanging" : way == Path::Named ? "named" : "in place";
    QVERIFY2(!steps.filter(QString::fromLatin1(prefix)).isEmpty(), qPrintable(steps.join(u',')));
    if (way == Path::InPlace)
        QCOMPARE(steps.contains(QStringLiteral("in place: cut")), shorter);

    int torn = 0, lostBackups = 0, leftovers = 0;
    const Coder cod;
    for (const QString& step : steps) {
        prepare(dir.path(), way, old, earlier);
        const pid_t child = ::fork();
        if (child == 0) {
            const QByteArray at = step.toLatin1();
            karvreplace::setStepHook([at](const char* s) {
                if (at == s)
                    ::raise(SIGKILL);
            });
            karvreplace::replaceFile(file, fresh);
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL, qPrintable(step));

        const QString at = QStringLiteral("killed at «%1»").arg(step);
        const QByteArray now = contentOf(file);
        if (now != old && now != fresh) {
            ++torn;
            // Only the in-place way, between its cut and its write, and never as a whole karv.
            QVERIFY2(way == Path::InPlace && step == QStringLiteral("in place: cut"), qPrintable(at + ": torn"));
            QVERIFY2(karvfile::findDamage(now, cod).has_value(), qPrintable(at + ": a cut file passes as whole"));
        }
        const QByteArray copy = contentOf(backup);
        QVERIFY2(copy == earlier || copy == old, qPrintable(at + ": the backup is neither"));
        lostBackups += copy != earlier && copy != old;
        QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        for (const QString& known : {QStringLiteral("k.karv"), QStringLiteral("k.karv~"), QStringLiteral("second")})
            left.removeAll(known);
        for (const QString& name : left)
            QVERIFY2(work.match(name).hasMatch(), qPrintable(at + ": left " + name));
        leftovers += !left.isEmpty();

        // The next save takes back what the kill left.
        QVERIFY(karvreplace::replaceFile(file, fresh).written);
        QStringList after = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        after.removeAll(QStringLiteral("second"));
        QVERIFY2(after == (QStringList{QStringLiteral("k.karv"), QStringLiteral("k.karv~")}),
                 qPrintable(at + ": after the next save: " + after.join(u' ')));
    }
    karvreplace::forceNamedWay(false);
    qInfo("%s: %lld kills, %d torn (cut, told as damaged), %d lost backups, %d with a work file left",
          prefix, static_cast<long long>(steps.size()), torn, lostBackups, leftovers);
}

QTEST_APPLESS_MAIN(TestKilledSteps)
#include "tst_killedsteps.moc"
