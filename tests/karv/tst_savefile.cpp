// Writing a file whole: a write that cannot finish leaves the old file as it was and is
// reported as failed, however small it is.

#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/resource.h>

#include "karv/savefile.h"
#include "support/filelines.h"

class TestSaveFile : public QObject {
    Q_OBJECT

private slots:
    void replacesTheOldFile();
    void failedWriteKeepsTheOldFile_data();
    void failedWriteKeepsTheOldFile();
};

void TestSaveFile::replacesTheOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    QVERIFY(savefile::writeWhole(path, "old content, longer"));
    QVERIFY(savefile::writeWhole(path, "new"));
    QCOMPARE(filetest::contentOf(path), QByteArray("new"));
    QVERIFY(savefile::writeWhole(path, QByteArray()));
    QCOMPARE(filetest::contentOf(path), QByteArray());
}

void TestSaveFile::failedWriteKeepsTheOldFile_data()
{
    QTest::addColumn<int>("size");
    // Below and above the size that QSaveFile keeps in its buffer until it closes.
    QTest::newRow("small, buffered") << 6000;
    QTest::newRow("large, written at once") << 40000;
}

// A file size limit binds root too, so the test holds wherever it runs.
void TestSaveFile::failedWriteKeepsTheOldFile()
{
    QFETCH(int, size);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    QVERIFY(savefile::writeWhole(path, "old"));

    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 4096;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = savefile::writeWhole(path, QByteArray(size, 'x'));
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, SIG_DFL);

    QVERIFY(!written);
    QCOMPARE(filetest::contentOf(path), QByteArray("old"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"out.txt"});
}

QTEST_APPLESS_MAIN(TestSaveFile)
#include "tst_savefile.moc"
