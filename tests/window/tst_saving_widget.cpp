// Saving as a desktop program does it: a typed name gains the karv extension, the file a save
// replaces is kept as NAME.karv~, and the caption marks unsaved changes.

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "databox/databox.h"
#include "window/view.h"
#include "support/caption.h"
#include "support/filelines.h"
#include "support/viewfixture.h"
#include "support/whenmodal.h"

namespace {

using filetest::contentOf;

// Lets the window handle what is pending and come to rest, as between two user actions.
void settle()
{
    QEventLoop loop;
    QTimer::singleShot(10, &loop, &QEventLoop::quit);
    loop.exec();
}

// A window with a phrase box and one entry named "Анна".
struct Window : viewtest::Window {
    QTemporaryDir dir;

    Window()
    {
        view.AddFrase_Click();
        view.AddKarv_Click();
        view.Box(0)->setData(QStringLiteral("Анна"));
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    // The folder's names but the window's lock files.
    QStringList files() const
    {
        QStringList all = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::Dirs
                                                     | QDir::NoDotAndDotDot);
        all.removeIf([](const QString& name) { return name.startsWith(QLatin1String(".~lock.")); });
        return all;
    }
    void saveAs(const QString& name)
    {
        ask->files.enqueue(path(name));
        view.mSaveAs_Click();
    }
};

} // namespace

class TestSaving : public QObject {
    Q_OBJECT
private slots:
    void typedNameGainsTheExtension_data();
    void typedNameGainsTheExtension();
    void saveDialogAddsTheExtension();
    void previousFileIsKept();
    void backupInTheWayStopsNoSave();
    void captionMarksUnsavedChanges();
};

void TestSaving::typedNameGainsTheExtension_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    QTest::newRow("no extension") << "мои книги" << "мои книги.karv";
    QTest::newRow("karv already") << "книги.karv" << "книги.karv";
    QTest::newRow("another extension") << "книги.txt" << "книги.txt";
    QTest::newRow("trailing dot") << "книги." << "книги.karv";
    QTest::newRow("hidden name") << ".книги" << ".книги.karv";
}

// The karv is written under the name with the extension, nothing under the typed one, and
// that name is the karv's file and the one the dialog offers next.
void TestSaving::typedNameGainsTheExtension()
{
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    Window w;
    w.saveAs(typed);
    QCOMPARE(w.files(), QStringList{saved});
    QCOMPARE(w.view.state().KarvPath, w.path(saved));
    QVERIFY(!w.view.state().Changed);
    w.view.mSaveAs_Click();
    QCOMPARE(w.ask->fileRequests.last().name, w.path(saved));
}

// The real save dialog: a name typed without an extension comes back with ".karv".
void TestSaving::saveDialogAddsTheExtension()
{
    QTemporaryDir dir;
    View view;
    view.show();
    QtPrompter prompter(&view);
    whenModal([](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog);
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->setText(QStringLiteral("мои книги"));
        QTest::keyClick(name, Qt::Key_Return);
    });
    const std::optional<QString> chosen = prompter.saveFileName(dir.path(), QStringLiteral("*.karv"));
    QVERIFY(chosen);
    QCOMPARE(*chosen, QDir(dir.path()).filePath(QStringLiteral("мои книги.karv")));
}

// Each save that replaces the file keeps the file as it was as NAME.karv~, one copy only; the
// first save, which replaces nothing, leaves none.
void TestSaving::previousFileIsKept()
{
    Window w;
    w.saveAs(QStringLiteral("k.karv"));
    const QString file = w.path(QStringLiteral("k.karv"));
    const QString backup = w.path(QStringLiteral("k.karv~"));
    QVERIFY(!QFile::exists(backup));
    const QByteArray first = contentOf(file);

    w.view.Box(0)->setData(QStringLiteral("Борис"));
    w.view.mSave_Click();
    const QByteArray second = contentOf(file);
    QVERIFY(second != first);
    QCOMPARE(contentOf(backup), first);

    w.view.Box(0)->setData(QStringLiteral("Вера"));
    w.view.mSave_Click();
    QCOMPARE(contentOf(backup), second);
    QCOMPARE(w.files(), (QStringList{QStringLiteral("k.karv"), QStringLiteral("k.karv~")}));

    // Save as onto the same file keeps it as well.
    w.saveAs(QStringLiteral("k.karv"));
    QCOMPARE(contentOf(backup), contentOf(file));
}

// A folder where the copy would go is left alone, and the karv is saved all the same; the
// user is told once that no copy was kept, not at every save.
void TestSaving::backupInTheWayStopsNoSave()
{
    Window w;
    w.saveAs(QStringLiteral("k.karv"));
    QVERIFY(QDir(w.dir.path()).mkdir(QStringLiteral("k.karv~")));
    w.view.Box(0)->setData(QStringLiteral("Борис"));
    w.view.mSave_Click();
    QVERIFY(!w.view.state().Changed);
    QVERIFY(QFileInfo(w.path(QStringLiteral("k.karv~"))).isDir());
    QVERIFY(contentOf(w.path(QStringLiteral("k.karv"))).size() > 0);
    const QString lost = QStringLiteral("Карв сохранён, но копия прежнего файла («%1») не "
                                        "сохранена: под этим именем не обычный файл.")
                             .arg(w.path(QStringLiteral("k.karv~")));
    QCOMPARE(w.ask->texts(), (QStringList{lost, QStringLiteral("Сохранено успешно.")}));
    w.view.Box(0)->setData(QStringLiteral("Вера"));
    w.view.mSave_Click();
    QCOMPARE(w.ask->texts(), (QStringList{lost, QStringLiteral("Сохранено успешно."),
                                          QStringLiteral("Сохранено успешно.")}));
}

// The mark follows Changed once the window comes to rest; the caption text is as before.
void TestSaving::captionMarksUnsavedChanges()
{
    Window w;
    settle();
    QVERIFY(w.view.isWindowModified());
    QCOMPARE(viewtest::captionOf(w.view), QStringLiteral("Карв \"New\"*"));
    w.saveAs(QStringLiteral("k.karv"));
    settle();
    QVERIFY(!w.view.isWindowModified());
    QCOMPARE(viewtest::captionOf(w.view), QStringLiteral("Карв \"New\""));

    w.view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.view));
    w.fras(0)->setFocus();
    viewtest::typeText(w.fras(0), QStringLiteral("я"));
    settle();
    QCOMPARE(viewtest::captionOf(w.view), QStringLiteral("Карв \"New\"*"));

    // A name that holds the mark's own letters shows them as they are.
    w.ask->strings.enqueue(QStringLiteral("a[*]b"));
    w.view.mNaming_Click();
    w.view.mSave_Click();
    settle();
    QCOMPARE(viewtest::captionOf(w.view), QStringLiteral("Карв \"a[*]b\""));
}

QTEST_MAIN(TestSaving)
#include "tst_saving_widget.moc"
