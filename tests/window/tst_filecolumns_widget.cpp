// The file dialog's size and date columns speak Russian, whatever the desktop's locale.

#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QtTest>

#include "window/filecolumns.h"

class TestFileColumns : public QObject {
    Q_OBJECT
private slots:
    void sizes_data();
    void sizes();
    void times();
    void throughTheModel();
};

void TestFileColumns::sizes_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << qint64(0) << "0 байт";
    QTest::newRow("305") << qint64(305) << "305 байт";
    QTest::newRow("1023") << qint64(1023) << "1023 байт";
    QTest::newRow("4 MB") << qint64(4000000) << "3,8 МБ";
}

void TestFileColumns::sizes()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(FileColumns::sizeText(bytes), text);
    QVERIFY(!FileColumns::sizeText(bytes).contains(QStringLiteral("bytes")));
}

void TestFileColumns::times()
{
    const QDateTime t(QDate(2026, 12, 25), QTime(4, 57));
    QCOMPARE(FileColumns::timeText(t), QStringLiteral("25.12.2026 04:57"));
}

// Laid over the file system model as the dialog lays it: a file's size and time are
// rewritten, a folder keeps its empty size and the other columns stay as they were.
void TestFileColumns::throughTheModel()
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("a.karv")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(305, 'x'));
    file.close();
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Звери")));
    QFileSystemModel files;
    const QModelIndex root = files.setRootPath(dir.path());
    QTRY_COMPARE(files.rowCount(root), 2);
    FileColumns columns;
    columns.setSourceModel(&files);
    const QModelIndex at = columns.mapFromSource(files.index(dir.filePath(QStringLiteral("a.karv")), 1));
    QCOMPARE(at.data().toString(), QStringLiteral("305 байт"));
    QCOMPARE(at.siblingAtColumn(0).data().toString(), QStringLiteral("a.karv"));
    const QModelIndex time = at.siblingAtColumn(3);
    QCOMPARE(time.data().toString(),
             FileColumns::timeText(QFileInfo(file).lastModified()));
    const QModelIndex folder = columns.mapFromSource(files.index(dir.filePath(QStringLiteral("Звери")), 1));
    QCOMPARE(folder.data(), files.index(dir.filePath(QStringLiteral("Звери")), 1).data());
}

QTEST_MAIN(TestFileColumns)
#include "tst_filecolumns_widget.moc"
