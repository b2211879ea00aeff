// The program's Russian: Qt's standard texts come from its Russian catalogue, the texts that
// catalogue lacks from the program's supplement, and the file dialog lists in Russian.

#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "window/russian.h"

// Checks translations at two depths after a single setup. initTestCase runs before the tests and
// applies speakRussian to the application object, so both tests depend on it. The table test asks
// the translator directly, one context and source text per row, while the dialog test checks that
// such a text reaches what a real file model displays.
class TestRussian : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void qtTexts_data();
    void qtTexts();
    void fileDialogNamesFolders();
};

void TestRussian::initTestCase()
{
    speakRussian(*QCoreApplication::instance());
}

void TestRussian::qtTexts_data()
{
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("disambiguation");
    QTest::addColumn<QString>("russian");
    // From Qt's catalogue.
    QTest::newRow("cancel") << "QPlatformTheme" << "Cancel" << "" << "Отмена";
    QTest::newRow("look in") << "QFileDialog" << "Look in:" << "" << "Перейти к:";
    // From the supplement.
    QTest::newRow("folder") << "QAbstractFileIconProvider" << "Folder" << "All other platforms"
                            << "Папка";
    QTest::newRow("drive") << "QAbstractFileIconProvider" << "Drive" << "" << "Диск";
    // A text nobody translates stays as it is.
    QTest::newRow("unknown") << "Ordolin" << "Ordolin" << "" << "Ordolin";
}

void TestRussian::qtTexts()
{
    QFETCH(QString, context);
    QFETCH(QString, source);
    QFETCH(QString, disambiguation);
    QFETCH(QString, russian);
    const QByteArray c = context.toUtf8(), s = source.toUtf8(), d = disambiguation.toUtf8();
    // An empty disambiguation cell goes in as null, meaning none; the "folder" row passes "All
    // other platforms", which is part of the lookup key.
    QCOMPARE(QCoreApplication::translate(c.constData(), s.constData(),
                                         d.isEmpty() ? nullptr : d.constData()),
             russian);
}

void TestRussian::fileDialogNamesFolders()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("New")));

    QFileDialog dialog;
    // Qt's own dialog holds the QFileSystemModel looked up below; a native one would not offer it.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto* model = dialog.findChild<QFileSystemModel*>();
    QVERIFY(model);
    // The spy is attached before setDirectory so that an early directoryLoaded is still counted.
    QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
    dialog.setDirectory(dir.path());
    dialog.show();
    // wait() sees only signals that arrive during the wait, so the count covers one that came
    // before it.
    QVERIFY(loaded.wait(5000) || loaded.count() > 0);
    const QModelIndex folder = model->index(QDir(dir.path()).filePath(QStringLiteral("New")));
    QVERIFY(folder.isValid());
    // Column 2 is the model's type column; the check retries because file details are gathered in
    // the background.
    QTRY_COMPARE(model->data(folder.siblingAtColumn(2)).toString(), QStringLiteral("Папка"));
}

QTEST_MAIN(TestRussian)
#include "tst_russian_widget.moc"
