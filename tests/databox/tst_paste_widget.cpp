// Pasting into every edit control of the window when the clipboard offers no text: the
// clipboard's data without any format (its owner gone, an empty selection), no data at all,
// data of no text kind, and an empty text. By Ctrl+V, Shift+Insert and the middle button,
// into a phrase box, a text box and a list box on the real window, into "Заглавие:", the
// filter line and the prompt Inp: the program keeps running and nothing changes. With text
// on the clipboard each way pastes it.
//
// Run offscreen, and again on a virtual X screen, where the middle button pastes the X
// selection and a clipboard whose owner was killed is what the clipboard offers.

#include <QClipboard>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QUndoStack>
#include <QtTest>
#include <functional>

#include "databox/databox.h"
#include "window/inp.h"
#include "window/view.h"
#include "support/viewfixture.h"

namespace {

// The way a paste comes.
enum class Way { CtrlV, ShiftInsert, Middle };

// What the clipboard offers when the paste comes.
enum class Offer { NoFormat, Nothing, NoText, EmptyText, OwnerGone };

QClipboard* clipboard() { return QGuiApplication::clipboard(); }

bool x11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// Another client owns the clipboard and the selection, then is killed: the X server then
// says that nobody owns them.
void killedOwner(const QString& self)
{
    QProcess owner;
    owner.start(self, {QStringLiteral("--own-clipboard")});
    QVERIFY(owner.waitForStarted());
    QVERIFY(owner.waitForReadyRead(10000));
    QTRY_COMPARE(clipboard()->text(), QStringLiteral("чужой текст"));
    owner.kill();
    owner.waitForFinished();
}

void offer(Offer what, const QString& self)
{
    const QList<QClipboard::Mode> modes =
        clipboard()->supportsSelection()
            ? QList<QClipboard::Mode>{QClipboard::Clipboard, QClipboard::Selection}
            : QList<QClipboard::Mode>{QClipboard::Clipboard};
    if (what == Offer::OwnerGone) {
        if (x11())
            killedOwner(self);
        else
            for (QClipboard::Mode m : modes)
                clipboard()->setMimeData(new QMimeData, m);
        return;
    }
    for (QClipboard::Mode m : modes) {
        if (what == Offer::Nothing) {
            clipboard()->clear(m);
            continue;
        }
        auto* data = new QMimeData;
        switch (what) {
        case Offer::NoFormat: break;
        case Offer::Nothing: break;
        case Offer::NoText: data->setData(QStringLiteral("application/octet-stream"), "\x01\x02"); break;
        case Offer::EmptyText: data->setText(QString()); break;
        case Offer::OwnerGone: break;
        }
        clipboard()->setMimeData(data, m);
    }
}

void offerText(const QString& text)
{
    clipboard()->setText(text, QClipboard::Clipboard);
    if (clipboard()->supportsSelection())
        clipboard()->setText(text, QClipboard::Selection);
}

// Pastes into `w` (an edit line, or a text area through its viewport for the mouse).
void paste(QWidget* w, Way way)
{
    w->setFocus();
    switch (way) {
    case Way::CtrlV: QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier); break;
    case Way::ShiftInsert: QTest::keyClick(w, Qt::Key_Insert, Qt::ShiftModifier); break;
    case Way::Middle: {
        auto* area = qobject_cast<QPlainTextEdit*>(w);
        QWidget* target = area ? area->viewport() : w;
        QTest::mouseClick(target, Qt::MiddleButton, Qt::NoModifier, QPoint(4, 4));
        break;
    }
    }
}

QString textOf(QWidget* w)
{
    if (auto* line = qobject_cast<QLineEdit*>(w))
        return line->text();
    return static_cast<QPlainTextEdit*>(w)->toPlainText();
}

// The window with a phrase box, a text box and a list box, one entry shown.
struct Window : viewtest::Window {
    Window()
    {
        for (const char* add : {"AddFrase", "AddText", "AddList"})
            click(QString::fromLatin1(add));
        click(QStringLiteral("AddKarv"));
        view.selectPosition(1);
        fras(0)->setText(QStringLiteral("один два"));
        box(1)->findChild<QPlainTextEdit*>()->setPlainText(QStringLiteral("строка"));
        box(2)->AddItem(QStringLiteral("пункт"), -1);
        box(2)->findChild<QListWidget*>()->setCurrentRow(0);
    }

    // The control a paste goes into.
    QWidget* target(const QString& where)
    {
        if (where == QLatin1String("phrase"))
            return fras(0);
        if (where == QLatin1String("text"))
            return box(1)->findChild<QPlainTextEdit*>();
        if (where == QLatin1String("list"))
            return fras(2);
        if (where == QLatin1String("HeadNam"))
            return view.HeadNam();
        return view.Filter();
    }
};

} // namespace

Q_DECLARE_METATYPE(Way)
Q_DECLARE_METATYPE(Offer)

class TestPaste : public QObject {
    Q_OBJECT
private slots:
    void init() { QGuiApplication::clipboard()->clear(); }
    void nothingToPaste_data();
    void nothingToPaste();
    void promptTakesNothing_data();
    void promptTakesNothing();
    void textIsPasted_data();
    void textIsPasted();
};

namespace {

// Every way to paste, into every kind of place that takes text.
const struct {
    const char* name;
    Way way;
} Ways[] = {{"Ctrl+V", Way::CtrlV}, {"Shift+Insert", Way::ShiftInsert}, {"middle", Way::Middle}};
const char* const Places[] = {"phrase", "text", "list", "HeadNam", "Filter"};

void ways()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<Way>("way");
    for (const char* where : Places)
        for (const auto& w : Ways)
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(where, w.name)))
                << QString::fromLatin1(where) << w.way;
}

} // namespace

void TestPaste::nothingToPaste_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<Way>("way");
    QTest::addColumn<Offer>("offered");
    const struct {
        const char* name;
        Offer offer;
    } offers[] = {{"no format", Offer::NoFormat}, {"nothing", Offer::Nothing},
                  {"no text", Offer::NoText},     {"empty text", Offer::EmptyText},
                  {"owner gone", Offer::OwnerGone}};
    for (const char* where : Places)
        for (const auto& w : Ways)
            for (const auto& o : offers)
                QTest::newRow(qPrintable(QStringLiteral("%1 %2 %3").arg(where, w.name, o.name)))
                    << QString::fromLatin1(where) << w.way << o.offer;
}

// The whole value is selected, as a box selects it when it takes the focus: a paste of
// nothing must not replace it by nothing.
void TestPaste::nothingToPaste()
{
    QFETCH(QString, where);
    QFETCH(Way, way);
    QFETCH(Offer, offered);
    Window w;
    QWidget* control = w.target(where);
    const QString before = textOf(control);
    const karv::KarvState saved = w.view.state();
    const int steps = w.view.history()->count();
    offer(offered, QCoreApplication::applicationFilePath());
    if (QTest::currentTestFailed())
        return;
    control->setFocus();
    if (auto* line = qobject_cast<QLineEdit*>(control))
        line->selectAll();
    else
        static_cast<QPlainTextEdit*>(control)->selectAll();

    paste(control, way);
    QCOMPARE(textOf(control), before);
    QCOMPARE(w.view.history()->count(), steps);
    QVERIFY(w.view.state().Values == saved.Values);
    QVERIFY(w.view.state().Format == saved.Format);
    // The window still answers.
    w.click(QStringLiteral("AddKarv"));
    QCOMPARE(w.view.state().EntryCount, 2);
}

void TestPaste::promptTakesNothing_data()
{
    QTest::addColumn<Way>("way");
    QTest::addColumn<bool>("masked");
    QTest::newRow("Ctrl+V") << Way::CtrlV << false;
    QTest::newRow("Shift+Insert") << Way::ShiftInsert << false;
    QTest::newRow("middle") << Way::Middle << false;
    QTest::newRow("password, Ctrl+V") << Way::CtrlV << true;
    QTest::newRow("password, middle") << Way::Middle << true;
}

void TestPaste::promptTakesNothing()
{
    QFETCH(Way, way);
    QFETCH(bool, masked);
    Inp inp;
    inp.Text()->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    inp.show();
    inp.Text()->setText(QStringLiteral("ответ"));
    inp.Text()->selectAll();
    offer(Offer::NoFormat, QString());
    paste(inp.Text(), way);
    QCOMPARE(inp.Text()->text(), QStringLiteral("ответ"));
    offerText(QStringLiteral("!"));
    inp.Text()->end(false);
    paste(inp.Text(), Way::CtrlV);
    QCOMPARE(inp.Text()->text(), QStringLiteral("ответ!"));
}

void TestPaste::textIsPasted_data()
{
    ways();
}

// Text on the clipboard (and in the selection, where there is one) goes in at the cursor.
void TestPaste::textIsPasted()
{
    QFETCH(QString, where);
    QFETCH(Way, way);
    if (way == Way::Middle && !clipboard()->supportsSelection())
        QSKIP("this platform has no selection for the middle button");
    Window w;
    QWidget* control = w.target(where);
    const QString before = textOf(control);
    offerText(QStringLiteral("слово"));
    control->setFocus();
    if (auto* line = qobject_cast<QLineEdit*>(control)) {
        line->end(false);
    } else {
        auto* area = static_cast<QPlainTextEdit*>(control);
        area->moveCursor(QTextCursor::End);
    }
    if (way == Way::Middle) {
        // The middle button pastes where it is released: at the start of the text here.
        paste(control, way);
        QVERIFY2(textOf(control).contains(QStringLiteral("слово")), qPrintable(textOf(control)));
        QCOMPARE(textOf(control).size(), before.size() + 5);
    } else {
        paste(control, way);
        QCOMPARE(textOf(control), before + QStringLiteral("слово"));
    }
    if (where == QLatin1String("phrase"))
        QCOMPARE(w.view.state().Values(w.view.state().EntryOrder(1), 1), textOf(control));
    if (where == QLatin1String("text"))
        QCOMPARE(w.view.state().Values(w.view.state().EntryOrder(1), 2), textOf(control));
}

// The test is its own clipboard owner for the case of an owner that goes: started with
// --own-clipboard it takes the clipboard and the selection, says so, and waits to be killed.
int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--own-clipboard") == 0) {
        QGuiApplication app(argc, argv);
        QGuiApplication::clipboard()->setText(QStringLiteral("чужой текст"), QClipboard::Clipboard);
        if (QGuiApplication::clipboard()->supportsSelection())
            QGuiApplication::clipboard()->setText(QStringLiteral("чужой текст"),
                                                  QClipboard::Selection);
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
        return app.exec();
    }
    QApplication app(argc, argv);
    TestPaste test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_paste_widget.moc"
