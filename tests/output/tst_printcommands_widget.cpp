// "Печать…" and "Экспорт в PDF…" on the real window: where they stand, what they ask, and
// that what reaches the printer or the file holds the entries chosen (read back by pdftotext).

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "karv/karvfile.h"
#include "support/viewfixture.h"

namespace {

using Choice = Prompter::PrintChoice;

QString textOf(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Three entries titled Ёж, Уж and Кот; the second is shown.
void makeKarv(viewtest::Window& w)
{
    w.click(QStringLiteral("AddFrase"));
    for (const QString& title : {QStringLiteral("Кот"), QStringLiteral("Уж"), QStringLiteral("Ёж")}) {
        w.view.selectPosition(0);
        w.click(QStringLiteral("AddKarv"));
        viewtest::typeText(w.fras(0), title);
    }
    w.view.selectPosition(2);
}

} // namespace

class TestPrintCommands : public QObject {
    Q_OBJECT
private slots:
    void itemsInTheKarvMenu();
    void printPreviewsTheChosenEntries_data();
    void printPreviewsTheChosenEntries();
    void pdfIsWrittenWhereChosen();
    void closedQuestionsChangeNothing();
};

void TestPrintCommands::itemsInTheKarvMenu()
{
    viewtest::Window w;
    QMenu* karv = w.view.menu("mKarv");
    QStringList names;
    for (QAction* a : karv->actions())
        if (!a->isSeparator())
            names << a->objectName();
    // After every item the menu had.
    QCOMPARE(names.mid(names.indexOf(QStringLiteral("mExit"))),
             (QStringList{QStringLiteral("mExit"), QStringLiteral("mPrint"), QStringLiteral("mPdf")}));
    QCOMPARE(w.view.menuItem("mPrint")->text().remove(QLatin1Char('&')), QStringLiteral("Печать…"));
    QCOMPARE(w.view.menuItem("mPdf")->text().remove(QLatin1Char('&')), QStringLiteral("Экспорт в PDF…"));
    QCOMPARE(w.view.menuItem("mPrint")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
}

void TestPrintCommands::printPreviewsTheChosenEntries_data()
{
    QTest::addColumn<int>("what");
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("printed");
    QTest::newRow("this entry as a card") << int(printlayout::What::ThisEntry) << int(printlayout::Form::Cards)
                                          << QString() << QStringList{QStringLiteral("Уж")};
    QTest::newRow("all as a table") << int(printlayout::What::All) << int(printlayout::Form::Table)
                                    << QString() << QStringList{QStringLiteral("Ёж"), QStringLiteral("Уж"), QStringLiteral("Кот")};
    QTest::newRow("the filtered as cards") << int(printlayout::What::Shown) << int(printlayout::Form::Cards)
                                           << QStringLiteral("ж")
                                           << QStringList{QStringLiteral("Ёж"), QStringLiteral("Уж")};
}

void TestPrintCommands::printPreviewsTheChosenEntries()
{
    QFETCH(int, what);
    QFETCH(int, form);
    QFETCH(QString, filter);
    QFETCH(QStringList, printed);
    QTemporaryDir dir;
    viewtest::Window w;
    makeKarv(w);
    w.view.Filter()->setText(filter);
    w.ask->printChoices.enqueue(Choice{printlayout::What(what), printlayout::Form(form)});
    w.ask->previewFile = dir.filePath(QStringLiteral("preview.pdf"));
    w.view.menuItem("mPrint")->trigger();
    QCOMPARE(w.ask->printRequests.size(), 1);
    QCOMPARE(w.ask->printRequests[0].title, QStringLiteral("Печать"));
    QVERIFY(w.ask->printRequests[0].entry);
    QCOMPARE(w.ask->printRequests[0].filtered, !filter.isEmpty());
    QCOMPARE(w.ask->previews, 1);
    const QString text = textOf(w.ask->previewFile);
    qsizetype at = 0;
    for (const QString& title : {QStringLiteral("Ёж"), QStringLiteral("Уж"), QStringLiteral("Кот")}) {
        const qsizetype found = text.indexOf(title);
        QCOMPARE(found >= 0, printed.contains(title));
        if (found >= 0) {
            QVERIFY2(found >= at, qPrintable(text));
            at = found;
        }
    }
}

void TestPrintCommands::pdfIsWrittenWhereChosen()
{
    QTemporaryDir dir;
    viewtest::Window w;
    makeKarv(w);
    const QByteArray before = [&] {
        w.view.GetFormat();
        return *karvfile::writeKarv(w.view.state(), Coder());
    }();
    const QString pdf = dir.filePath(QStringLiteral("звери.pdf"));
    w.ask->printChoices.enqueue(Choice{printlayout::What::All, printlayout::Form::Cards});
    w.ask->files.enqueue(pdf);
    w.view.menuItem("mPdf")->trigger();
    QCOMPARE(w.ask->fileRequests.size(), 1);
    QVERIFY(w.ask->fileRequests[0].save);
    QCOMPARE(w.ask->fileRequests[0].name, QStringLiteral("*.pdf"));
    QVERIFY(QFile(pdf).size() > 0);
    const QString text = textOf(pdf);
    QVERIFY(text.indexOf(QStringLiteral("Ёж")) >= 0);
    QVERIFY(text.indexOf(QStringLiteral("Ёж")) < text.indexOf(QStringLiteral("Уж")));
    QVERIFY(text.indexOf(QStringLiteral("Уж")) < text.indexOf(QStringLiteral("Кот")));
    QCOMPARE(w.view.lastTold(), QStringLiteral("PDF записан: звери.pdf"));
    // Writing it out changed nothing of the karv.
    w.view.GetFormat();
    QCOMPARE(*karvfile::writeKarv(w.view.state(), Coder()), before);
    // Into a folder that is not there: the user is told, nothing is written.
    w.ask->printChoices.enqueue(Choice{printlayout::What::All, printlayout::Form::Table});
    w.ask->files.enqueue(dir.filePath(QStringLiteral("нет/звери.pdf")));
    w.view.menuItem("mPdf")->trigger();
    QVERIFY2(w.ask->texts().last().contains(QStringLiteral("PDF не записан.")), qPrintable(w.ask->texts().last()));
}

void TestPrintCommands::closedQuestionsChangeNothing()
{
    viewtest::Window w;
    makeKarv(w);
    // The choice closed: no preview, no file dialog.
    w.view.menuItem("mPrint")->trigger();
    w.view.menuItem("mPdf")->trigger();
    QCOMPARE(w.ask->printRequests.size(), 2);
    QCOMPARE(w.ask->previews, 0);
    QVERIFY(w.ask->fileRequests.isEmpty());
    // The file dialog closed: nothing written, nothing said.
    w.ask->printChoices.enqueue(Choice{});
    w.view.menuItem("mPdf")->trigger();
    QCOMPARE(w.ask->fileRequests.size(), 1);
    QVERIFY(w.ask->messages.isEmpty());
    // On the form row, "this entry" cannot be chosen.
    w.view.selectPosition(0);
    w.view.menuItem("mPrint")->trigger();
    QVERIFY(!w.ask->printRequests.last().entry);
}

QTEST_MAIN(TestPrintCommands)
#include "tst_printcommands_widget.moc"
