// Texts far longer than a screen on the real window: loaded whole, shown, typed into, saved
// and read back whole, with an entry change that stays quick.

#include <QClipboard>
#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextDocument>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>

#include "databox/databox.h"
#include "karv/karvfile.h"
#include "window/view.h"
#include "support/rawkarv.h"
#include "support/scriptedprompter.h"

namespace {

using Answer = Prompter::Answer;

using rawkarv::FileBuilder;

// A note of `length` characters in lines of some forty, CR LF between them.
QString note(qsizetype length)
{
    QString t;
    t.reserve(length + 64);
    while (t.size() < length)
        t += QStringLiteral("строка %1 длинной заметки о книге\r\n").arg(t.size());
    t.truncate(length);
    return t;
}

// One line without a break: the worst case of an edit line and of a wrapped text area.
QString oneLine(qsizetype length)
{
    QString t;
    t.reserve(length + 16);
    while (t.size() < length)
        t += QStringLiteral("слово%1 ").arg(t.size() % 1000);
    t.truncate(length);
    return t;
}

struct Window {
    QTemporaryDir dir;
    QString before = QDir::currentPath();
    std::unique_ptr<View> view;
    ScriptedPrompter* ask = nullptr;

    Window()
    {
        QDir::setCurrent(dir.path());
        view = std::make_unique<View>();
        auto prompter = std::make_unique<ScriptedPrompter>();
        ask = prompter.get();
        view->setPrompter(std::move(prompter));
        view->show();
    }
    ~Window() { QDir::setCurrent(before); }

    karv::KarvState& s() { return view->state(); }
    QString path(const QString& name) const { return dir.filePath(name); }

    // Box 1 a phrase box (the title), box 2 a text box, box 3 a phrase box; three entries,
    // the second holding the long values.
    void loadKarv(const QString& title, const QString& text, const QString& phrase)
    {
        FileBuilder f;
        f.head(QStringLiteral("K"), 3, 3);
        f.box(karv::KindPhrase, 200, 200, 1, QString(), QStringLiteral("Имя"));
        f.box(karv::KindText, 200, 900, 1, QString(), QStringLiteral("Заметки"));
        f.box(karv::KindPhrase, 200, 3000, 1, QString(), QStringLiteral("Цитата"));
        f.num(1).text(QString());
        f.text(QStringLiteral("первая")).text(QStringLiteral("коротко")).text(QStringLiteral("раз"));
        f.text(title).text(text).text(phrase);
        f.text(QStringLiteral("третья")).text(QString()).text(QString());
        f.num(1).num(2).num(3);
        const QString file = path(QStringLiteral("long.karv"));
        QVERIFY(rawkarv::writeFile(file, f.bytes));
        ask->files.enqueue(file);
        view->mLoad_Click();
        view->Locker_Click();
    }

    // What the file at `file` holds, read as the window reads it.
    karv::KarvState readBack(const QString& file)
    {
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly))
            return {};
        karv::KarvState r;
        r.reset();
        karvfile::readKarv(in.readAll(), r, Coder(), [] { return QString(); });
        return r;
    }

    // The slowest of a few changes between the short and the long entry, in ms.
    qint64 slowestEntryChange()
    {
        qint64 slowest = 0;
        for (int round = 0; round < 3; ++round)
            for (int p : {2, 1, 2, 3}) {
                QElapsedTimer clock;
                clock.start();
                view->selectPosition(p);
                QCoreApplication::processEvents();
                slowest = std::max(slowest, clock.elapsed());
            }
        return slowest;
    }
};

} // namespace

class TestLongText : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QGuiApplication::setQuitOnLastWindowClosed(false); }
    void loadedShownSavedWhole_data();
    void loadedShownSavedWhole();
    void typedPastTheOldBoundSaves();
};

void TestLongText::loadedShownSavedWhole_data()
{
    QTest::addColumn<qsizetype>("title");
    QTest::addColumn<qsizetype>("text");
    QTest::addColumn<qsizetype>("phrase");
    QTest::addColumn<bool>("textInLines");
    QTest::newRow("all three 70,000") << qsizetype(70000) << qsizetype(70000) << qsizetype(70000) << true;
    QTest::newRow("text box 1,000,000") << qsizetype(6) << qsizetype(1000000) << qsizetype(3) << true;
    QTest::newRow("text box 1,000,000 in one line") << qsizetype(6) << qsizetype(1000000) << qsizetype(3) << false;
    QTest::newRow("phrase box 1,000,000") << qsizetype(6) << qsizetype(7) << qsizetype(1000000) << true;
    QTest::newRow("title 1,000,000") << qsizetype(1000000) << qsizetype(7) << qsizetype(3) << true;
    QTest::newRow("all three 1,000,000") << qsizetype(1000000) << qsizetype(1000000) << qsizetype(1000000) << true;
}

// The values stay whole through load, show and save; the boxes give back what they were
// given, and an entry change stays quick.
void TestLongText::loadedShownSavedWhole()
{
    QFETCH(qsizetype, title);
    QFETCH(qsizetype, text);
    QFETCH(qsizetype, phrase);
    QFETCH(bool, textInLines);
    Window w;
    const QString titleValue = oneLine(title);
    const QString textValue = textInLines ? note(text) : oneLine(text);
    const QString phraseValue = oneLine(phrase);
    w.loadKarv(titleValue, textValue, phraseValue);
    QCOMPARE(w.ask->texts(), QStringList());
    QCOMPARE(w.s().Values(2, 1), titleValue);
    QCOMPARE(w.s().Values(2, 2), textValue);
    QCOMPARE(w.s().Values(2, 3), phraseValue);

    const qint64 slowest = w.slowestEntryChange();
    qInfo("slowest entry change %lld ms", static_cast<long long>(slowest));

    w.view->selectPosition(2);
    // What keeps an entry change quick, checked in place of a clock: no edit control is given
    // a line longer than an edit line shows.
    for (int b = 0; b < 3; ++b) {
        for (const QLineEdit* line : w.view->Box(b)->findChildren<QLineEdit*>())
            QVERIFY2(line->text().size() <= DataBox::ShownLength + 1, qPrintable(line->objectName()));
        for (const QPlainTextEdit* area : w.view->Box(b)->findChildren<QPlainTextEdit*>())
            for (QTextBlock block = area->document()->begin(); block.isValid(); block = block.next())
                QVERIFY2(block.length() <= DataBox::ShownLength + 2, qPrintable(area->objectName()));
    }
    QCOMPARE(w.view->Box(0)->Data(), titleValue);
    QCOMPARE(w.view->Box(1)->Data(), textValue);
    QCOMPARE(w.view->Box(2)->Data(), phraseValue);
    QCOMPARE(w.view->KarvList()->item(2)->text(), QStringLiteral("002 ") + titleValue);

    const QString file = w.path(QStringLiteral("saved.karv"));
    w.ask->files.enqueue(file);
    w.view->mSaveAs_Click();
    QCOMPARE(w.ask->texts(), QStringList());
    QVERIFY(!w.s().Changed);
    const karv::KarvState r = w.readBack(file);
    QCOMPARE(r.Values(2, 1), titleValue);
    QCOMPARE(r.Values(2, 2), textValue);
    QCOMPARE(r.Values(2, 3), phraseValue);
}

// Typing and pasting past 65,535 characters keeps every character, and the karv saves. A
// note in lines stays editable at any length; a phrase longer than an edit line shows whole
// is shown cut and read-only the next time it is shown, and kept whole.
void TestLongText::typedPastTheOldBoundSaves()
{
    Window w;
    w.loadKarv(QStringLiteral("вторая"), note(70000), QStringLiteral("коротко"));
    w.view->selectPosition(2);
    auto* area = w.view->Box(1)->findChild<QPlainTextEdit*>(QStringLiteral("Tex"));
    QVERIFY(area && !area->isReadOnly());
    area->setFocus();
    QTest::keyClick(area, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(area, QStringLiteral("end"));
    QCOMPARE(w.s().Values(2, 2), note(70000) + QStringLiteral("end"));

    auto* line = w.view->Box(2)->findChild<QLineEdit*>(QStringLiteral("Fras"));
    QVERIFY(line && line->isVisible() && !line->isReadOnly());
    const QString pasted = oneLine(70000);
    QGuiApplication::clipboard()->setText(pasted);
    line->setFocus();
    QTest::keyClick(line, Qt::Key_End);
    QTest::keyClick(line, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(w.s().Values(2, 3), QStringLiteral("коротко") + pasted);

    const QString file = w.path(QStringLiteral("typed.karv"));
    w.ask->files.enqueue(file);
    w.view->mSaveAs_Click();
    QCOMPARE(w.ask->texts(), QStringList());
    const karv::KarvState r = w.readBack(file);
    QCOMPARE(r.Values(2, 2), note(70000) + QStringLiteral("end"));
    QCOMPARE(r.Values(2, 3), QStringLiteral("коротко") + pasted);

    // Shown again: the start of the phrase, "…", read-only, and the value whole.
    w.view->selectPosition(1);
    w.view->selectPosition(2);
    QVERIFY(line->isReadOnly());
    QCOMPARE(line->text(), (QStringLiteral("коротко") + pasted).left(DataBox::ShownLength) + QChar(0x2026));
    QCOMPARE(line->toolTip(), QStringLiteral("70007 знаков: показано только начало, изменить "
                                             "здесь нельзя; в карве хранится всё."));
    QCOMPARE(w.view->Box(2)->Data(), QStringLiteral("коротко") + pasted);
    QVERIFY(!w.s().Changed);
    // A short value in the same box is editable again.
    w.view->selectPosition(1);
    QVERIFY(!line->isReadOnly());
    QVERIFY(line->toolTip().isEmpty());
    QCOMPARE(line->text(), QStringLiteral("раз"));
}

QTEST_MAIN(TestLongText)
#include "tst_longtext_widget.moc"
