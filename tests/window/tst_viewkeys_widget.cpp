// The keys the window takes before its controls: box popups by the Menu key and Shift+F10,
// Alt letters in a Latin layout, Alt letters that never type, the entry keys, and boxes
// moved with Alt and the arrows.

#include <QAction>
#include <QClipboard>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include "databox/databox.h"
#include "databox/twips.h"
#include "karv/karvstate.h"
#include "layout/boxrules.h"
#include "window/statusline.h"
#include "window/view.h"
#include "support/viewfixture.h"

namespace {

struct Window : viewtest::Window {
    Window()
    {
        view.activateWindow();
        [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(&view);
    }

    // Adds a box of `kind` (the word kind through a retype of a phrase box) and returns the
    // control that takes its focus: the value control, or the box itself for a word or a
    // picture box.
    QWidget* addBox(int kind)
    {
        const int slot = view.state().BoxCount;
        switch (kind) {
        case karv::KindWord:
            view.AddFrase_Click();
            view.state().MenuBox = std::int16_t(slot);
            view.mTyp_Click(karv::KindWord);
            break;
        case karv::KindPhrase: view.AddFrase_Click(); break;
        case karv::KindText: view.AddText_Click(); break;
        case karv::KindPicture: view.AddPic_Click(); break;
        case karv::KindList: view.AddList_Click(); break;
        case karv::KindNumber: view.AddNum_Click(); break;
        }
        DataBox* b = box(slot);
        b->setFocus(Qt::TabFocusReason);
        QWidget* focused = QApplication::focusWidget();
        return focused && (focused == b || b->isAncestorOf(focused)) ? focused : nullptr;
    }

    // The popup last asked for, with the visibility and check of every item under it.
    QStringList lastPopup() const
    {
        if (ask->popups.isEmpty())
            return {};
        QStringList out{ask->popups.last()->objectName()};
        describe(ask->popups.last(), out);
        return out;
    }

    static void describe(const QMenu* m, QStringList& out)
    {
        for (const QAction* a : m->actions()) {
            if (a->isSeparator())
                continue;
            out << QStringLiteral("%1 %2 %3").arg(a->objectName(), a->isVisible() ? "shown" : "hidden",
                                                  a->isChecked() ? "checked" : "-");
            if (a->menu())
                describe(a->menu(), out);
        }
    }
};

void altKey(QWidget* w, Qt::Key key, const QString& text)
{
    QTest::sendKeyEvent(QTest::Click, w, key, text, Qt::AltModifier);
}

} // namespace

class TestViewKeys : public QObject {
    Q_OBJECT
private slots:
    void editingKeysInABox();
    void initTestCase() { QGuiApplication::setQuitOnLastWindowClosed(false); }
    void popupByKeyAsByRightClick_data();
    void popupByKeyAsByRightClick();
    void popupByKeyWhileAnEntryIsShown_data();
    void popupByKeyWhileAnEntryIsShown();
    void noPopupFromTheEntryList();
    void menuKeyRaisingAContextMenuEventOpensOnePopup();
    void ctrlTabReachesEveryBox();
    void latinAltLettersOpenTheMenus_data();
    void latinAltLettersOpenTheMenus();
    void latinLetterChoosesAMenuItem();
    void latinAltLetterClicksAButton();
    void removalByAltLetterIsTold_data();
    void removalByAltLetterIsTold();
    void altLetterNeverTypes_data();
    void altLetterNeverTypes();
    void everyMenuHasDistinctLetters();
    void entryKeys_data();
    void entryKeys();
    void plainDeleteAndInsertStayInTheBox();
    void entryKeysNamedInTheTooltips();
    void altArrowsMoveTheBoxAsADrop();
    void altArrowsStopAtTheBorder();
    void altArrowsOnlyOnTheFormRow();
};

void TestViewKeys::popupByKeyAsByRightClick_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("menuKey");
    for (int kind = 0; kind <= 5; ++kind)
        for (bool menuKey : {false, true})
            QTest::addRow("kind %d, %s", kind, menuKey ? "Menu" : "Shift+F10") << kind << menuKey;
}

// On the form row: the same menu with the same items shown and checked as a right click.
void TestViewKeys::popupByKeyAsByRightClick()
{
    QFETCH(int, kind);
    QFETCH(bool, menuKey);
    Window w;
    w.addBox(karv::KindPhrase);
    QWidget* focused = w.addBox(kind);
    QVERIFY(focused);
    w.view.Box_MouseUp(1, 2, 0, 30, 30);
    const QStringList byMouse = w.lastPopup();
    QCOMPARE(byMouse.first(), QStringLiteral("mBox"));
    w.ask->popups.clear();
    w.view.state().MenuBox = 0;
    if (menuKey)
        QTest::keyClick(focused, Qt::Key_Menu);
    else
        QTest::keyClick(focused, Qt::Key_F10, Qt::ShiftModifier);
    QCOMPARE(w.ask->popups.size(), 1);
    QCOMPARE(w.lastPopup(), byMouse);
    QCOMPARE(w.view.state().MenuBox, std::int16_t(1));
}

void TestViewKeys::popupByKeyWhileAnEntryIsShown_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("menu");
    QTest::newRow("list") << int(karv::KindList) << "mList";
    QTest::newRow("phrase") << int(karv::KindPhrase) << "mMisk";
    QTest::newRow("text") << int(karv::KindText) << "mMisk";
}

// While an entry is shown: the list menu for a list box, the title menu for another.
void TestViewKeys::popupByKeyWhileAnEntryIsShown()
{
    QFETCH(int, kind);
    QFETCH(QString, menu);
    Window w;
    w.addBox(kind);
    w.view.AddKarv_Click();
    w.box(0)->setFocus(Qt::TabFocusReason);
    QWidget* focused = QApplication::focusWidget();
    QVERIFY(w.box(0)->isAncestorOf(focused));
    QTest::keyClick(focused, Qt::Key_F10, Qt::ShiftModifier);
    QCOMPARE(w.ask->popups.size(), 1);
    QCOMPARE(w.ask->popups.last()->objectName(), menu);
    // A command chosen from it acts on that box.
    w.ask->choices.enqueue(menu == QLatin1String("mList") ? QStringLiteral("mCopyList")
                                                          : QStringLiteral("mFront2"));
    QTest::keyClick(focused, Qt::Key_Menu);
    QCOMPARE(w.ask->popups.size(), 2);
    if (menu == QLatin1String("mMisk"))
        QCOMPARE(w.view.state().TitleBox, std::int16_t(1));
}

void TestViewKeys::noPopupFromTheEntryList()
{
    Window w;
    w.addBox(karv::KindPhrase);
    w.list()->setFocus();
    QTest::keyClick(w.list(), Qt::Key_F10, Qt::ShiftModifier);
    QTest::keyClick(w.list(), Qt::Key_Menu);
    QVERIFY(w.ask->popups.isEmpty());
}

// On X11 the Menu key raises a keyboard context-menu event before its press: one popup.
void TestViewKeys::menuKeyRaisingAContextMenuEventOpensOnePopup()
{
    Window w;
    QWidget* focused = w.addBox(karv::KindPhrase);
    QContextMenuEvent byKey(QContextMenuEvent::Keyboard, QPoint(2, 2), focused->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(focused, &byKey);
    QCOMPARE(w.ask->popups.size(), 1);
    QTest::keyClick(focused, Qt::Key_Menu);
    QCOMPARE(w.ask->popups.size(), 1);
    // A press of its own, as where no such event comes first, opens it again.
    QTest::keyClick(focused, Qt::Key_Menu);
    QCOMPARE(w.ask->popups.size(), 2);
    // A context-menu event of the mouse is the right click's business, not the key's.
    QContextMenuEvent byMouse(QContextMenuEvent::Mouse, QPoint(2, 2), focused->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(focused, &byMouse);
    QCOMPARE(w.ask->popups.size(), 2);
}

// Ctrl+Tab walks every box in output order, a picture and a word box too, which Tab passes
// over; Ctrl+Shift+Tab walks back, both round the ends.
void TestViewKeys::ctrlTabReachesEveryBox()
{
    Window w;
    w.addBox(karv::KindPhrase);
    w.addBox(karv::KindPicture);
    w.addBox(karv::KindWord);
    w.addBox(karv::KindText);
    auto walk = [&w](Qt::KeyboardModifiers mods) {
        QList<QWidget*> seen;
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, mods);
            seen << QApplication::focusWidget();
        }
        return seen;
    };
    w.list()->setFocus();
    QCOMPARE(walk(Qt::ControlModifier), (QList<QWidget*>{w.fras(0), w.box(1), w.box(2),
                                                        w.box(3)->focusProxy(), w.fras(0)}));
    QCOMPARE(walk(Qt::ControlModifier | Qt::ShiftModifier),
             (QList<QWidget*>{w.box(3)->focusProxy(), w.box(2), w.box(1), w.fras(0),
                              w.box(3)->focusProxy()}));
    // On the picture box the popup and the moves work as on any box.
    w.box(1)->setFocus();
    w.ask->popups.clear();
    QTest::keyClick(w.box(1), Qt::Key_F10, Qt::ShiftModifier);
    QCOMPARE(w.ask->popups.size(), 1);
    QCOMPARE(w.view.state().MenuBox, std::int16_t(1));
    const QPointF before = w.view.boxPlace(1);
    altKey(w.box(1), Qt::Key_Down, QString());
    QCOMPARE(w.view.boxPlace(1), before + QPointF(0, 120));
    // Tab from the picture box goes on by output order, Shift+Tab back.
    w.box(1)->setFocus();
    QTest::keyClick(w.box(1), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w.box(3)->focusProxy());
    w.box(2)->setFocus();
    QTest::keyClick(w.box(2), Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.fras(0)));
    // Plain Tab still passes over them.
    w.list()->setFocus();
    QTest::keyClick(w.list(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w.box(3)->focusProxy());
}

void TestViewKeys::latinAltLettersOpenTheMenus_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("menu");
    QTest::newRow("Alt+R is Alt+К") << int(Qt::Key_R) << "r" << "mKarv";
    QTest::newRow("Alt+G is Alt+П") << int(Qt::Key_G) << "g" << "mCounting";
    QTest::newRow("Alt+V is Alt+М") << int(Qt::Key_V) << "v" << "mHelp";
}

// With a US layout the key that carries К in the Russian one opens "Карв", and the box keeps
// its value.
void TestViewKeys::latinAltLettersOpenTheMenus()
{
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(QString, menu);
    Window w;
    w.addBox(karv::KindPhrase);
    QLineEdit* line = w.fras(0);
    line->setFocus();
    line->setText(QStringLiteral("Окрошка"));
    line->selectAll();
    altKey(line, Qt::Key(key), text);
    QTRY_COMPARE(QApplication::activePopupWidget(), w.view.menu(qPrintable(menu)));
    w.view.menu(qPrintable(menu))->hide();
    QCOMPARE(line->text(), QStringLiteral("Окрошка"));
    QCOMPARE(w.view.state().Format(1).FormValue, QStringLiteral("Окрошка"));
}

// In an open menu the US letter on the key of a marked Russian letter chooses that item:
// "y" is the key of Н, "Новый".
void TestViewKeys::latinLetterChoosesAMenuItem()
{
    Window w;
    w.list()->setFocus();
    altKey(w.list(), Qt::Key_R, QStringLiteral("r"));
    QMenu* karv = w.view.menu("mKarv");
    QTRY_COMPARE(QApplication::activePopupWidget(), karv);
    QTest::keyClick(karv, Qt::Key_Y);
    QTRY_VERIFY(w.ask->texts().contains(QStringLiteral("Как назвать карв?")));
}

// Alt+L is the key of Д, the letter of "Добавить".
void TestViewKeys::latinAltLetterClicksAButton()
{
    Window w;
    w.list()->setFocus();
    altKey(w.list(), Qt::Key_L, QStringLiteral("l"));
    QTRY_COMPARE(w.view.state().EntryCount, std::int16_t(1));
}

// Alt+E in a Latin layout (the key of У) and Alt+У remove the entry without a question, and
// the status bar says what went and how it comes back.
void TestViewKeys::removalByAltLetterIsTold_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::newRow("Alt+E") << int(Qt::Key_E) << "e";
    QTest::newRow("Alt+У") << 0x423 << "у";
}

void TestViewKeys::removalByAltLetterIsTold()
{
    QFETCH(int, key);
    QFETCH(QString, text);
    Window w;
    w.addBox(karv::KindPhrase);
    w.view.AddKarv_Click();
    w.fras(0)->setFocus();
    viewtest::typeText(w.fras(0), QStringLiteral("Щи"));
    w.view.AddKarv_Click();
    w.view.selectPosition(1);
    w.list()->setFocus();
    altKey(w.list(), Qt::Key(key), text);
    QTRY_COMPARE(w.view.state().EntryCount, std::int16_t(1));
    QVERIFY(w.ask->messages.isEmpty());
    QCOMPARE(w.view.statusLine()->shown(), QStringLiteral("Запись «Щи» убрана. Ctrl+Z вернёт её."));
    // An entry without a title is named by its number.
    altKey(w.list(), Qt::Key(key), text);
    QTRY_COMPARE(w.view.state().EntryCount, std::int16_t(0));
    QCOMPARE(w.view.statusLine()->shown(), QStringLiteral("Запись «001» убрана. Ctrl+Z вернёт её."));
}

void TestViewKeys::altLetterNeverTypes_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::newRow("phrase, Latin q") << int(karv::KindPhrase) << int(Qt::Key_Q) << "q";
    QTest::newRow("phrase, Cyrillic й") << int(karv::KindPhrase) << int(0x419) << "й";
    QTest::newRow("phrase, digit") << int(karv::KindPhrase) << int(Qt::Key_7) << "7";
    QTest::newRow("text, Latin z") << int(karv::KindText) << int(Qt::Key_Z) << "z";
}

// A letter with Alt that no command takes leaves the selected value as it was.
void TestViewKeys::altLetterNeverTypes()
{
    QFETCH(int, kind);
    QFETCH(int, key);
    QFETCH(QString, text);
    Window w;
    QWidget* focused = w.addBox(kind);
    w.view.AddKarv_Click();
    w.view.selectPosition(0);
    w.box(0)->setData(QStringLiteral("Окрошка"));
    w.view.selectPosition(1);
    w.box(0)->setData(QStringLiteral("Окрошка"));
    focused->setFocus();
    if (auto* line = qobject_cast<QLineEdit*>(focused))
        line->selectAll();
    else if (auto* area = qobject_cast<QPlainTextEdit*>(focused))
        area->selectAll();
    altKey(focused, Qt::Key(key), text);
    QCOMPARE(w.box(0)->Data(), QStringLiteral("Окрошка"));
    QCOMPARE(w.view.state().Values(w.view.state().EntryOrder(1), 1), QStringLiteral("Окрошка"));
    QCOMPARE(w.items().at(1), QStringLiteral("001 Окрошка"));
    QCOMPARE(w.view.state().EntryCount, std::int16_t(1));
}

// Within each menu, and across the menu bar and the buttons, no letter is marked twice.
void TestViewKeys::everyMenuHasDistinctLetters()
{
    Window w;
    auto letter = [](const QString& caption) {
        for (qsizetype i = 0; i + 1 < caption.size(); ++i)
            if (caption.at(i) == QLatin1Char('&'))
                return caption.at(i + 1).toLower();
        return QChar();
    };
    for (QMenu* m : w.view.findChildren<QMenu*>()) {
        QList<QChar> seen;
        for (QAction* a : m->actions()) {
            if (a->isSeparator() || !a->isVisible())
                continue;
            const QChar c = letter(a->text());
            QVERIFY2(!c.isNull(), qPrintable(a->objectName()));
            QVERIFY2(!seen.contains(c), qPrintable(a->objectName()));
            seen << c;
        }
    }
    QList<QChar> window;
    for (QAction* a : w.view.menuBar()->actions())
        if (a->isVisible())
            window << letter(a->text());
    for (QPushButton* b : w.view.centralWidget()->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly)) {
        const QChar c = letter(b->text());
        QVERIFY2(!c.isNull(), qPrintable(b->objectName()));
        QVERIFY2(!window.contains(c), qPrintable(b->objectName()));
        window << c;
    }
    // "Правка" takes Р.
    QCOMPARE(letter(w.view.menu("mEdit")->title()), QChar(u'р'));
}

void TestViewKeys::entryKeys_data()
{
    QTest::addColumn<bool>("fromBox");
    QTest::addColumn<Qt::KeyboardModifiers>("mods");
    QTest::addColumn<Qt::KeyboardModifiers>("moveMods");
    QTest::newRow("from the entry list") << false << Qt::KeyboardModifiers(Qt::ControlModifier)
                                         << Qt::KeyboardModifiers(Qt::ControlModifier);
    QTest::newRow("from a box") << true << Qt::KeyboardModifiers(Qt::AltModifier)
                                << Qt::KeyboardModifiers(Qt::AltModifier | Qt::ShiftModifier);
}

// From the list Ctrl+Insert adds, Ctrl+Up and Ctrl+Down move, Ctrl+Delete removes, Shift+F3
// counts, as the buttons do; in a box's edit line, which keeps the Ctrl keys, Alt+Insert,
// Alt+Shift+Up, Alt+Shift+Down and Alt+Delete do the same.
void TestViewKeys::entryKeys()
{
    QFETCH(bool, fromBox);
    QFETCH(Qt::KeyboardModifiers, mods);
    QFETCH(Qt::KeyboardModifiers, moveMods);
    Window w;
    w.addBox(karv::KindPhrase);
    const karv::KarvState& s = w.view.state();
    auto focused = [&]() -> QWidget* {
        if (fromBox) {
            w.fras(0)->setFocus();
            return w.fras(0);
        }
        w.list()->setFocus();
        return w.list();
    };
    for (const char* title : {"a", "b", "c"}) {
        QTest::keyClick(focused(), Qt::Key_Insert, mods);
        w.box(0)->setData(QString::fromLatin1(title));
    }
    QCOMPARE(s.EntryCount, std::int16_t(3));
    QCOMPARE(w.items(), (QStringList{"000 Форма", "001 a", "002 b", "003 c"}));
    QCOMPARE(w.view.currentPosition(), 3);

    QTest::keyClick(focused(), Qt::Key_Up, moveMods);
    QCOMPARE(w.items(), (QStringList{"000 Форма", "001 a", "002 c", "003 b"}));
    QCOMPARE(w.view.currentPosition(), 2);
    QTest::keyClick(focused(), Qt::Key_Down, moveMods);
    QCOMPARE(w.items(), (QStringList{"000 Форма", "001 a", "002 b", "003 c"}));
    QCOMPARE(w.view.currentPosition(), 3);

    w.view.state().SearchWord = QStringLiteral("0");
    QTest::keyClick(focused(), Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(w.ask->texts(), QStringList{QStringLiteral("Найдено 3 случаев.")});

    QTest::keyClick(focused(), Qt::Key_Delete, mods);
    QCOMPARE(w.items(), (QStringList{"000 Форма", "001 a", "002 b"}));
    QCOMPARE(fromBox ? w.fras(0)->text() : QString(), fromBox ? QStringLiteral("b") : QString());

    // In a fixed karv they do nothing and say why.
    w.view.Locker_Click();
    QTest::keyClick(focused(), Qt::Key_Insert, mods);
    QCOMPARE(s.EntryCount, std::int16_t(2));
    QCOMPARE(w.view.lastTold(), QStringLiteral("Карв зафиксирован"));
}

// In a box's edit line and text area the Ctrl keys edit, as in any edit control: the entry
// list and the focus stay where they are.
void TestViewKeys::editingKeysInABox()
{
    Window w;
    w.addBox(karv::KindPhrase);
    w.addBox(karv::KindText);
    w.view.AddKarv_Click();
    w.view.AddKarv_Click();
    w.view.selectPosition(1);
    const karv::KarvState& s = w.view.state();
    QLineEdit* line = w.fras(0);
    line->setFocus();
    line->setText(QStringLiteral("один два"));

    QTest::keyClick(line, Qt::Key_Home);
    QTest::keyClick(line, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(line->text(), QStringLiteral("два"));
    QCOMPARE(s.EntryCount, std::int16_t(2));
    QCOMPARE(s.Values(s.EntryOrder(1), 1), QStringLiteral("два"));

    // Ctrl+Insert copies the selected word, Shift+Insert pastes it.
    line->setSelection(0, 3);
    QTest::keyClick(line, Qt::Key_Insert, Qt::ControlModifier);
    QCOMPARE(s.EntryCount, std::int16_t(2));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("два"));
    QTest::keyClick(line, Qt::Key_End);
    QTest::keyClick(line, Qt::Key_Insert, Qt::ShiftModifier);
    QCOMPARE(line->text(), QStringLiteral("двадва"));
    QTest::keyClick(line, Qt::Key_Up, Qt::ControlModifier);
    QTest::keyClick(line, Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(w.view.currentPosition(), 1);
    QCOMPARE(w.items(), (QStringList{"000 Форма", "001 двадва", "002 "}));

    // Ctrl+Up and Ctrl+Down move by paragraph in the text area, which keeps the focus: a
    // Shift+Delete after them cuts from the note, not from the title.
    auto* area = w.box(1)->findChild<QPlainTextEdit*>();
    area->setFocus();
    area->setPlainText(QStringLiteral("первый\nвторой"));
    area->moveCursor(QTextCursor::End);
    QTest::keyClick(area, Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(area->textCursor().position(), 7);
    QTest::keyClick(area, Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(area->textCursor().position(), 0);
    QTest::keyClick(area, Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(area->textCursor().position(), 0);
    QCOMPARE(w.view.currentPosition(), 1);
    QCOMPARE(w.items(), (QStringList{"000 Форма", "001 двадва", "002 "}));
    QCOMPARE(QApplication::focusWidget(), area);
    QTest::keyClick(area, Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(area->textCursor().selectedText().size(), 7);
    QTest::keyClick(area, Qt::Key_Delete, Qt::ShiftModifier);
    QCOMPARE(area->toPlainText(), QStringLiteral("второй"));
    QTest::keyClick(area, Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(area->textCursor().position(), 6);
    QCOMPARE(line->text(), QStringLiteral("двадва"));
    QCOMPARE(s.EntryCount, std::int16_t(2));
    QCOMPARE(w.view.currentPosition(), 1);
}

void TestViewKeys::plainDeleteAndInsertStayInTheBox()
{
    Window w;
    w.addBox(karv::KindPhrase);
    w.view.AddKarv_Click();
    QLineEdit* line = w.fras(0);
    line->setFocus();
    line->setText(QStringLiteral("abc"));
    line->setCursorPosition(0);
    QTest::keyClick(line, Qt::Key_Delete);
    QCOMPARE(line->text(), QStringLiteral("bc"));
    QTest::keyClick(line, Qt::Key_Insert);
    QCOMPARE(w.view.state().EntryCount, std::int16_t(1));
}

void TestViewKeys::entryKeysNamedInTheTooltips()
{
    Window w;
    const QList<QPair<QString, QKeySequence>> named{
        {"AddKarv", QKeySequence(Qt::CTRL | Qt::Key_Insert)},
        {"DelKarv", QKeySequence(Qt::CTRL | Qt::Key_Delete)},
        {"Lift", QKeySequence(Qt::CTRL | Qt::Key_Up)},
        {"Low", QKeySequence(Qt::CTRL | Qt::Key_Down)},
        {"AddKarv", QKeySequence(Qt::ALT | Qt::Key_Insert)},
        {"DelKarv", QKeySequence(Qt::ALT | Qt::Key_Delete)},
        {"Lift", QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_Up)},
        {"Low", QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_Down)},
        {"Next", QKeySequence(Qt::SHIFT | Qt::Key_F3)},
        {"Next", QKeySequence(Qt::Key_F3)},
    };
    for (const auto& [name, key] : named)
        QVERIFY2(w.button(name)->toolTip().contains(key.toString(QKeySequence::NativeText)),
                 qPrintable(w.button(name)->toolTip()));
}

// Alt+arrow moves the focused box a step, Alt+Shift+arrow a pixel; the box table takes the place
// as it takes a dropped box's, and the karv is changed.
void TestViewKeys::altArrowsMoveTheBoxAsADrop()
{
    Window w;
    QWidget* focused = w.addBox(karv::KindPhrase);
    w.view.moveBox(0, 3000.5, 1500);
    w.view.state().Changed = false;
    altKey(focused, Qt::Key_Right, QString());
    altKey(focused, Qt::Key_Up, QString());
    QTest::sendKeyEvent(QTest::Click, focused, Qt::Key_Down, QString(),
                        Qt::AltModifier | Qt::ShiftModifier);
    const double pixel = twips::fromPixels(1, &w.view);
    const QPointF expected = layout::dropPlace(3000.5 + 120, 1500 - 120 + pixel, 0, 0);
    QCOMPARE(w.view.boxPlace(0), expected);
    QCOMPARE(w.box(0)->pos(), QPoint(twips::toPixels(expected.x(), &w.view),
                                     twips::toPixels(expected.y(), &w.view)));
    QVERIFY(w.view.state().Changed);
    QCOMPARE(QApplication::focusWidget(), focused);
    w.view.GetFormat();
    QCOMPARE(w.view.state().Format(1).Left, std::int16_t(std::lround(expected.x())));
    QCOMPARE(w.view.state().Format(1).Top, std::int16_t(std::lround(expected.y())));
    // The value is untouched and nothing was typed.
    QCOMPARE(w.box(0)->Data(), QString());
}

void TestViewKeys::altArrowsStopAtTheBorder()
{
    Window w;
    QWidget* focused = w.addBox(karv::KindText);
    w.view.moveBox(0, 2250, 950);
    altKey(focused, Qt::Key_Left, QString());
    altKey(focused, Qt::Key_Up, QString());
    QCOMPARE(w.view.boxPlace(0), QPointF(layout::FreeLeft, layout::FreeTop));
    w.view.state().Changed = false;
    altKey(focused, Qt::Key_Left, QString());
    QCOMPARE(w.view.boxPlace(0), QPointF(layout::FreeLeft, layout::FreeTop));
    QVERIFY(!w.view.state().Changed);
    QVERIFY(!w.view.lastTold().isEmpty());
}

// While an entry is shown the boxes stay and the user is told where they move; the title
// box's arrows still walk the entries.
void TestViewKeys::altArrowsOnlyOnTheFormRow()
{
    Window w;
    w.addBox(karv::KindPhrase);
    w.addBox(karv::KindPhrase);
    w.view.AddKarv_Click();
    w.view.AddKarv_Click();
    const QPointF before = w.view.boxPlace(1);
    w.fras(1)->setFocus();
    altKey(w.fras(1), Qt::Key_Right, QString());
    QCOMPARE(w.view.boxPlace(1), before);
    QCOMPARE(w.view.lastTold(), QStringLiteral("Поля двигаются на строке «000 Форма»"));
    w.fras(0)->setFocus();
    altKey(w.fras(0), Qt::Key_Up, QString());
    QCOMPARE(w.view.currentPosition(), 1);
    w.view.Locker_Click();
    w.fras(1)->setFocus();
    altKey(w.fras(1), Qt::Key_Right, QString());
    QCOMPARE(w.view.boxPlace(1), before);
    QCOMPARE(w.view.lastTold(), QStringLiteral("Карв зафиксирован"));
}

QTEST_MAIN(TestViewKeys)
#include "tst_viewkeys_widget.moc"
