// The status bar: what a command found or did, told for a few seconds, and the state of the
// karv shown always; the window keeps its specified size above it; "Фиксировать" shows its
// state; and one mark shows where the focus is.

#include <QAccessible>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QAccessible>
#include <QtTest>

#include "databox/databox.h"
#include "databox/twips.h"
#include "window/focusmark.h"
#include "window/statusline.h"
#include "window/lockerbutton.h"
#include "window/view.h"
#include "support/caption.h"
#include "support/folderwindow.h"
#include "support/viewfixture.h"

namespace {

// The window started in a folder of its own.
struct Window : foldertest::InFolder, viewtest::Window {
    StatusLine* line() { return view.statusLine(); }
    // Two titled entries, Анна and Борис.
    void twoEntries()
    {
        view.AddFrase_Click();
        for (const char* title : {"Анна", "Борис"}) {
            view.AddKarv_Click();
            box(0)->setData(QString::fromUtf8(title));
        }
    }
};

} // namespace

class TestStatusLine : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QGuiApplication::setQuitOnLastWindowClosed(false); }
    void searchWithoutAMatch();
    void searchWithAMatchSaysNothing();
    void screenReaderReadsTheBar();
    void saved_data();
    void saved();
    void reportSaved();
    void stateFields();
    void lockerShowsItsState();
    void reasonsOfCommandsThatDoNothing();
    void windowSizeLeavesTheBarOut();
    void focusMarkIsTheFocusedControlsAlone();
};

void TestStatusLine::searchWithoutAMatch()
{
    Window w;
    w.twoEntries();
    w.ask->strings.enqueue(QStringLiteral("Вера"));
    w.view.Find_Click();
    QCOMPARE(w.ask->beeps, 1);
    QCOMPARE(w.line()->shown(), QStringLiteral("Не найдено: «Вера»"));
    QCOMPARE(w.view.currentPosition(), 2);
    // "далее..." without a match says it again.
    w.line()->clear();
    w.view.Next_Click();
    QCOMPARE(w.ask->beeps, 2);
    QCOMPARE(w.line()->shown(), QStringLiteral("Не найдено: «Вера»"));
}

void TestStatusLine::searchWithAMatchSaysNothing()
{
    Window w;
    w.twoEntries();
    w.ask->strings.enqueue(QStringLiteral("анна"));
    w.view.Find_Click();
    QCOMPARE(w.view.currentPosition(), 1);
    QCOMPARE(w.line()->shown(), QString());
    QCOMPARE(w.ask->beeps, 0);
}

// Each field reads as its text under its fixed name; a message is a label named by its text,
// the same message told again shown again (the real window's check hears the bus).
void TestStatusLine::screenReaderReadsTheBar()
{
    Window w;
    w.twoEntries();
    w.view.selectPosition(0);
    auto* entries = w.view.statusBar()->findChild<QLabel*>(QStringLiteral("StatusEntries"));
    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(entries);
    QVERIFY(field && field->textInterface());
    QTRY_COMPARE(field->textInterface()->text(0, field->textInterface()->characterCount()),
                 QStringLiteral("Записей: 2"));
    QCOMPARE(field->text(QAccessible::Name), QStringLiteral("Число записей"));
    QAccessibleInterface* form = QAccessible::queryAccessibleInterface(
        w.view.statusBar()->findChild<QLabel*>(QStringLiteral("StatusForm")));
    QCOMPARE(form->textInterface()->text(0, form->textInterface()->characterCount()), QStringLiteral("Форма"));

    QLabel* message = w.line()->message();
    QAccessibleInterface* said = QAccessible::queryAccessibleInterface(message);
    QCOMPARE(said->role(), QAccessible::StaticText);
    QCOMPARE(said->text(QAccessible::Name), QString());
    w.ask->strings.enqueue(QStringLiteral("Вера"));
    w.view.Find_Click();
    QVERIFY(message->isVisible());
    QCOMPARE(said->text(QAccessible::Name), QStringLiteral("Не найдено: «Вера»"));
    QCOMPARE(said->textInterface()->text(0, said->textInterface()->characterCount()),
             QStringLiteral("Не найдено: «Вера»"));
    w.view.Next_Click();
    QCOMPARE(said->text(QAccessible::Name), QStringLiteral("Не найдено: «Вера»"));
    w.line()->clear();
    QCOMPARE(said->text(QAccessible::Name), QString());
}

void TestStatusLine::saved_data()
{
    QTest::addColumn<bool>("asked");
    QTest::newRow("Сохранить как") << true;
    QTest::newRow("Сохранить") << false;
}

void TestStatusLine::saved()
{
    QFETCH(bool, asked);
    Window w;
    w.twoEntries();
    const QString path = w.dir.filePath(QStringLiteral("Обеды.karv"));
    if (asked) {
        w.ask->files.enqueue(path);
        w.view.mSaveAs_Click();
        QCOMPARE(w.ask->beeps, 1);
    } else {
        w.view.state().KarvPath = path;
        w.view.mSave_Click();
        QCOMPARE(w.ask->texts(), QStringList{QStringLiteral("Сохранено успешно.")});
    }
    QVERIFY(QFileInfo::exists(path));
    QCOMPARE(w.line()->shown(), QStringLiteral("Сохранено: Обеды.karv"));
}

void TestStatusLine::reportSaved()
{
    Window w;
    w.twoEntries();
    w.ask->answers.enqueue(Prompter::Answer::Yes);
    w.ask->files.enqueue(w.dir.filePath(QStringLiteral("report.txt")));
    w.view.mStats_Click();
    QVERIFY(QFileInfo::exists(w.dir.filePath(QStringLiteral("report.txt"))));
    QCOMPARE(w.line()->shown(), QStringLiteral("Отчёт сохранён"));

    // Not saved: nothing is told.
    w.line()->clear();
    w.view.mStats_Click();
    QCOMPARE(w.line()->shown(), QString());
}

// Fixed or editing, the number of entries and the form row, whatever changed them.
void TestStatusLine::stateFields()
{
    Window w;
    QTRY_COMPARE(w.line()->editText(), QStringLiteral("Редактирование"));
    QTRY_COMPARE(w.line()->entriesText(), QStringLiteral("Записей: 0"));
    QTRY_COMPARE(w.line()->formText(), QStringLiteral("Форма"));
    w.twoEntries();
    QTRY_COMPARE(w.line()->entriesText(), QStringLiteral("Записей: 2"));
    QTRY_COMPARE(w.line()->formText(), QString());
    w.view.Locker_Click();
    QTRY_COMPARE(w.line()->editText(), QStringLiteral("Зафиксирован"));
    w.view.selectPosition(0);
    QTRY_COMPARE(w.line()->formText(), QStringLiteral("Форма"));
    w.view.Reset();
    QTRY_COMPARE(w.line()->entriesText(), QStringLiteral("Записей: 0"));
    QTRY_COMPARE(w.line()->editText(), QStringLiteral("Редактирование"));
}

// A button that fixes and unfixes, for a screen reader too: its role is a button and its
// press runs the command. It looks pressed while the karv is fixed, also after a wrong
// password; the caption stays.
void TestStatusLine::lockerShowsItsState()
{
    Window w;
    auto* locker = static_cast<LockerButton*>(w.button(QStringLiteral("Locker")));
    QVERIFY(!locker->isCheckable());
    QVERIFY(!locker->fixedLook());
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(locker);
    QVERIFY(reader);
    QCOMPARE(reader->role(), QAccessible::Button);
    QVERIFY(reader->actionInterface());
    const QStringList actions = reader->actionInterface()->actionNames();
    QVERIFY(actions.contains(QAccessibleActionInterface::pressAction()));
    QVERIFY(!actions.contains(QAccessibleActionInterface::toggleAction()));
    reader->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_VERIFY(!w.view.state().Editable);
    QTRY_VERIFY(locker->fixedLook());
    QCOMPARE(locker->accessibleDescription(), QStringLiteral("Карв зафиксирован"));
    reader->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_VERIFY(w.view.state().Editable);
    QTRY_VERIFY(!locker->fixedLook());
    w.click(QStringLiteral("Locker"));
    QVERIFY(locker->fixedLook());
    w.click(QStringLiteral("Locker"));
    QVERIFY(!locker->fixedLook());

    w.ask->strings.enqueue(QStringLiteral("tiger7"));
    w.ask->strings.enqueue(QStringLiteral("tiger7"));
    w.view.SetPass_Click();
    w.click(QStringLiteral("Locker"));
    w.ask->strings.enqueue(QStringLiteral("wrong"));
    w.click(QStringLiteral("Locker"));
    QVERIFY(!w.view.state().Editable);
    QVERIFY(locker->fixedLook());
    QCOMPARE(viewtest::shown(locker->text()), QStringLiteral("Фиксировать"));
}

void TestStatusLine::reasonsOfCommandsThatDoNothing()
{
    Window w;
    w.twoEntries();
    w.click(QStringLiteral("AddText"));
    QCOMPARE(w.view.state().BoxCount, std::int16_t(1));
    QCOMPARE(w.line()->shown(), QStringLiteral("Поля добавляются на строке «000 Форма»"));
    w.view.Locker_Click();
    for (const char* name : {"AddKarv", "DelKarv", "Lift", "Low"}) {
        w.line()->clear();
        w.click(QString::fromLatin1(name));
        QCOMPARE(w.line()->shown(), QStringLiteral("Карв зафиксирован"));
    }
    QCOMPARE(w.view.state().EntryCount, std::int16_t(2));
}

// The karv keeps its card size: 8880 x 7725 for a new one, the client area 8760 x 7035 above
// the bar.
void TestStatusLine::windowSizeLeavesTheBarOut()
{
    Window w;
    QVERIFY(w.view.statusBar()->isVisible());
    QVERIFY(w.view.statusBar()->height() > 0);
    w.view.GetFormat();
    QCOMPARE(w.view.state().FormWidth, std::int16_t(8880));
    QCOMPARE(w.view.state().FormHeight, std::int16_t(7725));
    QCOMPARE(w.view.centralWidget()->size(),
             QSize(twips::toPixels(8760, &w.view), twips::toPixels(7035, &w.view)));
    QVERIFY(w.view.statusBar()->geometry().top() >= w.view.centralWidget()->geometry().bottom());

    w.view.setOuterSize(10500, 9000);
    w.view.GetFormat();
    QCOMPARE(w.view.state().FormHeight, std::int16_t(9000));
    w.view.Reset();
    w.view.GetFormat();
    QCOMPARE(w.view.state().FormHeight, std::int16_t(7725));
}

// The default button wears its own frame; the mark stands only around the focused control.
void TestStatusLine::focusMarkIsTheFocusedControlsAlone()
{
    Window w;
    w.view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.view));
    w.view.AddFrase_Click();
    QLineEdit* line = w.fras(0);
    line->setFocus();
    FocusMark* mark = w.view.focusMark();
    QTRY_COMPARE(mark->marked(), static_cast<QWidget*>(line));
    QVERIFY(mark->isVisible());
    const QRect around(line->mapTo(w.view.centralWidget(), QPoint()), line->size());
    QCOMPARE(mark->geometry(), around.adjusted(-FocusMark::Margin, -FocusMark::Margin,
                                               FocusMark::Margin, FocusMark::Margin));
    // It takes no mouse: a drop on the free surface beside the control is still one.
    QVERIFY(w.view.centralWidget()->childAt(mark->geometry().topLeft() + QPoint(1, 1)) != mark);
    QCOMPARE(w.view.defaultButton(), w.button(QStringLiteral("AddKarv")));
    QVERIFY(!mark->geometry().intersects(w.button(QStringLiteral("AddKarv"))->geometry()));

    // It follows the focus, and a box moved with the focus in it.
    w.button(QStringLiteral("Find"))->setFocus();
    QTRY_COMPARE(mark->marked(), static_cast<QWidget*>(w.button(QStringLiteral("Find"))));
    line->setFocus();
    w.view.nudgeBox(0, 600, 0);
    QTRY_COMPARE(mark->geometry().topLeft(),
                 line->mapTo(w.view.centralWidget(), QPoint()) - QPoint(FocusMark::Margin, FocusMark::Margin));
    // The one mark there is.
    QCOMPARE(w.view.findChildren<FocusMark*>().size(), 1);
}

QTEST_MAIN(TestStatusLine)
#include "tst_statusline_widget.moc"
