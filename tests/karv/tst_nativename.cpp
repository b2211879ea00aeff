// File names that are not valid UTF-8 (an old Windows-1251 name on a UTF-8 system): carried
// in a QString with their bytes, opened and written under those bytes, and shown readable.

#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include "karv/karvinput.h"
#include "karv/karvreplace.h"
#include "karv/nativename.h"

class TestNativeName : public QObject {
    Q_OBJECT
private slots:
    void bytesGoBackAsTheyCame_data();
    void bytesGoBackAsTheyCame();
    void nameOfAnotherCodePageIsOpenedAndWritten();
};

void TestNativeName::bytesGoBackAsTheyCame_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ASCII") << QByteArray("/tmp/k.karv") << QStringLiteral("/tmp/k.karv");
    QTest::newRow("UTF-8 Cyrillic") << QByteArray("/tmp/\xD0\xBA\xD0\xB0\xD1\x80\xD0\xB2.karv")
                                    << QStringLiteral("/tmp/карв.karv");
    QTest::newRow("Windows-1251") << QByteArray("/tmp/\xEA\xE0\xF0\xE2.karv")
                                  << QStringLiteral("/tmp/карв.karv");
    QTest::newRow("a cut sequence at the end") << QByteArray("k\xD0") << QStringLiteral("kР");
    QTest::newRow("overlong slash") << QByteArray("a\xC0\xAF" "b") << QStringLiteral("aАЇb");
    QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80") << QStringLiteral("н\u00A0Ђ");
    QTest::newRow("four-byte") << QByteArray("\xF0\x9F\x93\x81") << QStringLiteral("📁");
}

// Any bytes survive the trip through the QString; valid UTF-8 reads as Qt reads it.
void TestNativeName::bytesGoBackAsTheyCame()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, shown);
    const QString carried = nativename::decode(name);
    QCOMPARE(nativename::encode(carried), name);
    QCOMPARE(nativename::shown(carried), shown);
    if (QString::fromUtf8(name).toUtf8() == name)
        QCOMPARE(carried, QString::fromUtf8(name));
}

// A karv under a Windows-1251 name is read and written under its own bytes, and a refusal
// names it readably.
void TestNativeName::nameOfAnotherCodePageIsOpenedAndWritten()
{
    QTemporaryDir dir;
    const QByteArray name = QFile::encodeName(dir.path()) + "/\xEA\xE0\xF0\xE2.karv";
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, "old", 3), 3);
    ::close(fd);

    const QString path = nativename::decode(name);
    const karvinput::FileBytes read = karvinput::readFileBytes(path);
    QVERIFY(!read.refusal);
    QCOMPARE(read.bytes, QByteArray("old"));

    QVERIFY(karvreplace::replaceFile(path, "new").written);
    QCOMPARE(karvinput::readFileBytes(path).bytes, QByteArray("new"));
    QCOMPARE(nativename::shown(path), dir.path() + QStringLiteral("/карв.karv"));
    // The folder holds the two names with their own bytes, nothing else.
    QList<QByteArray> names;
    DIR* folder = ::opendir(QFile::encodeName(dir.path()).constData());
    QVERIFY(folder);
    while (const dirent* e = ::readdir(folder))
        if (qstrcmp(e->d_name, ".") != 0 && qstrcmp(e->d_name, "..") != 0)
            names << QByteArray(e->d_name);
    ::closedir(folder);
    std::sort(names.begin(), names.end());
    QCOMPARE(names, (QList<QByteArray>{"\xEA\xE0\xF0\xE2.karv", "\xEA\xE0\xF0\xE2.karv~"}));
    ::unlink(name.constData());
    ::unlink((name + '~').constData());
}

QTEST_APPLESS_MAIN(TestNativeName)
#include "tst_nativename.moc"
