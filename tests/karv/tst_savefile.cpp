// Writing a file whole: a write that cannot finish leaves the old file as it was and is
// reported as failed, however small it is.

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

#include "karv/savefile.h"
#include "support/filelines.h"
#include "support/filesizelimit.h"

class TestSaveFile : public QObject {
    Q_OBJECT

private slots:
    void replacesTheOldFile();
    void failedWriteKeepsTheOldFile_data();
    void failedWriteKeepsTheOldFile();
    void outputKeepsTheFileRules();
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

    bool written = true;
    {
        const filetest::FileSizeLimit limit(4096);
        QVERIFY(limit.set());
        written = savefile::writeWhole(path, QByteArray(size, 'x'));
    }

    QVERIFY(!written);
    QCOMPARE(filetest::contentOf(path), QByteArray("old"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"out.txt"});
}

// A text output keeps no backup, but the karv's rules for the file: a read-only one is refused
// with its reason, a second name of the file sees the new text, a link stays a link.
void TestSaveFile::outputKeepsTheFileRules()
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.txt"));
    const QString second = dir.filePath(QStringLiteral("second name.txt"));
    const QString link = dir.filePath(QStringLiteral("link.txt"));
    QVERIFY(savefile::writeWhole(out, "old"));
    QCOMPARE(::link(QFile::encodeName(out).constData(), QFile::encodeName(second).constData()), 0);
    QVERIFY(QFile::link(out, link));

    QVERIFY(savefile::writeWhole(link, "new"));
    QCOMPARE(filetest::contentOf(second), QByteArray("new"));
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             (QStringList{"link.txt", "out.txt", "second name.txt"}));

    QVERIFY(QFile::setPermissions(out, QFileDevice::ReadOwner));
    const karvreplace::Outcome o = savefile::writeOutput(out, "newer");
    QVERIFY(!o.written);
    QCOMPARE(o.reason, karvreplace::Reason::ReadOnlyFile);
    QCOMPARE(filetest::contentOf(second), QByteArray("new"));
}

QTEST_APPLESS_MAIN(TestSaveFile)
#include "tst_savefile.moc"
