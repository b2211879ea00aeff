// A karv file named at start (the desktop passes a double-clicked file): it loads as the
// open dialog's choice would; a file that cannot be read leaves the fresh karv and says so.

#include <QDir>
#include <QListWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "window/view.h"
#include "support/caption.h"
#include "support/boxfixture.h"
#include "support/folderwindow.h"
#include "support/scriptedprompter.h"

namespace {

// A window started in a folder of its own, as the program starts in the caller's folder.
struct Window : foldertest::FolderWindow<> {
    explicit Window(const QString& folder) : FolderWindow(folder) {}

    QStringList items() const { return boxtest::itemsOf(view->KarvList()); }
};

// Saves a karv named "Звери" with a phrase box and two entries into `path`.
void saveSample(const QString& folder, const QString& path)
{
    Window w(folder);
    w.view->Reset();
    w.view->open(karvtest::KarvBuilder()
                     .name(QStringLiteral("Звери"))
                     .box(karv::KindPhrase, QStringLiteral("Имя"), 200, 1200)
                     .title(1)
                     .entry({QStringLiteral("Ёж")})
                     .entry({QStringLiteral("Лис")}));
    w.ask->files.enqueue(path);
    w.view->mSaveAs_Click();
    QVERIFY(QFile::exists(path));
}

} // namespace

class TestOpenAtStart : public QObject {
    Q_OBJECT
private slots:
    void namedFileLoadsFixed();
    void unreadableFileLeavesTheFreshKarv_data();
    void unreadableFileLeavesTheFreshKarv();
};

void TestOpenAtStart::namedFileLoadsFixed()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("звери.karv"));
    saveSample(dir.path(), file);

    // A name relative to the folder the program was started in.
    Window w(dir.path());
    w.view->openAtStart(QStringLiteral("звери.karv"));
    QVERIFY(w.ask->messages.isEmpty());
    QVERIFY(w.ask->fileRequests.isEmpty());
    QCOMPARE(w.s().KarvName, QStringLiteral("Звери"));
    QCOMPARE(viewtest::captionOf(*w.view), QStringLiteral("Карв \"Звери\""));
    QCOMPARE(w.items(), (QStringList{QStringLiteral("000 Форма"), QStringLiteral("001 Ёж"),
                                     QStringLiteral("002 Лис")}));
    QCOMPARE(w.view->currentPosition(), 0);
    QVERIFY(!w.s().Editable);
    QVERIFY(!w.s().Changed);
    QVERIFY(w.s().KarvPath.isEmpty());
    QCOMPARE(w.s().StartDir, QDir(dir.path()).absolutePath());

    // As after "Загрузить": the first save asks where, offering the loaded file.
    w.view->document().markUnsaved();
    w.view->mSave_Click();
    QCOMPARE(w.ask->fileRequests.size(), 1);
    QVERIFY(w.ask->fileRequests.at(0).save);
    QCOMPARE(w.ask->fileRequests.at(0).name, file);
}

void TestOpenAtStart::unreadableFileLeavesTheFreshKarv_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << "missing.karv"
                             << QStringLiteral("Не удалось открыть файл «%1». Карв остался прежним.");
    QTest::newRow("a folder") << "folder.karv"
                              << QStringLiteral("«%1» — не обычный файл, его нельзя загрузить "
                                                "как карв. Карв остался прежним.");
}

void TestOpenAtStart::unreadableFileLeavesTheFreshKarv()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.karv")));
    Window w(dir.path());
    w.view->openAtStart(name);
    QCOMPARE(w.ask->texts(),
             QStringList{message.arg(QDir::toNativeSeparators(dir.filePath(name)))});
    QCOMPARE(w.s().KarvName, QStringLiteral("New"));
    QCOMPARE(w.s().BoxCount, 0);
    QCOMPARE(w.s().EntryCount, 0);
    QCOMPARE(w.items(), QStringList{QStringLiteral("000 Форма")});
    QVERIFY(w.s().Editable);
    QVERIFY(!w.s().Changed);
}

QTEST_MAIN(TestOpenAtStart)
#include "tst_openatstart_widget.moc"
