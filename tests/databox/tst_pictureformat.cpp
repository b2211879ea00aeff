// A PNG or BMP picture is told from its first bytes; anything else is left to the plugins.
#include <QTest>

#include "databox/pictureformat.h"

class TestPictureFormat : public QObject {
    Q_OBJECT

private slots:
    void builtInFormat_data();
    void builtInFormat();
};

void TestPictureFormat::builtInFormat_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("PNG") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << QByteArray("png");
    QTest::newRow("PNG cut short") << QByteArray("\x89PNG\r\n") << QByteArray();
    QTest::newRow("PNG with its line ends turned") << QByteArray("\x89PNG\n\n\x1a\n") << QByteArray();
    QTest::newRow("BMP") << QByteArray("BM\x36\x04\0\0\0\0\0\0", 10) << QByteArray("bmp");
    QTest::newRow("text that begins with BM") << QByteArray("BMW and more") << QByteArray();
    QTest::newRow("JPEG") << QByteArray("\xff\xd8\xff\xe0\0\x10JFIF", 10) << QByteArray();
    QTest::newRow("GIF") << QByteArray("GIF89a\1\0") << QByteArray();
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void TestPictureFormat::builtInFormat()
{
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, format);
    QCOMPARE(pictureformat::builtInFormat(head.left(pictureformat::HeadBytes)), format);
}

QTEST_APPLESS_MAIN(TestPictureFormat)
#include "tst_pictureformat.moc"
