// The tools over the entries on the real window: the search in every box and F3, the filter
// line (only hiding rows, every command on real positions), ordering by a box as one
// command, and the import of a CSV table with its question and refusals.

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>

#include "databox/databox.h"
#include "databox/twips.h"
#include "window/statusline.h"
#include "window/view.h"
#include "karv/textborder.h"
#include "support/viewfixture.h"

namespace {

using Answer = Prompter::Answer;

// Title, author, year (a number box), notes (a text box): five books, position = row.
const QByteArray Books =
    "Название,Автор,Год,Заметки\r\n"
    "Война и мир,Толстой,1869,\"эпопея\nчетыре тома\"\r\n"
    "Онегин,Пушкин,1833,роман в стихах\r\n"
    "Анна Каренина,Толстой,1877,\r\n"
    "Ёлка,Зощенко,,рассказ\r\n"
    "Вий,Гоголь,1835,повесть\r\n";

struct Window : viewtest::Window {
    QTemporaryDir dir;

    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return QString();
        return path;
    }

    // Imports the table through the menu command, the dialog answered with its path.
    void import(const QByteArray& bytes, const QString& name = QStringLiteral("полка.csv"))
    {
        ask->files.enqueue(write(name, bytes));
        view.mImport_Click();
    }

    QLineEdit* filter() { return view.findChild<QLineEdit*>(QStringLiteral("Filter")); }
    int current() { return view.currentPosition(); }
    // The list texts of the rows the filter leaves in sight.
    QStringList visible()
    {
        QStringList out;
        for (int i = 0; i < list()->count(); ++i)
            if (!list()->item(i)->isHidden())
                out << list()->item(i)->text();
        return out;
    }
    QString title(int p) { return view.state().Values(view.state().EntryOrder(p), 1); }
    void press(const char* action) { view.findChild<QAction*>(QString::fromLatin1(action))->trigger(); }
};

} // namespace

class TestEntryTools : public QObject {
    Q_OBJECT
private slots:
    void findAllNamesTheBox();
    void f3RepeatsTheLastSearch();
    void findAllFocusesTheMatch_data();
    void findAllFocusesTheMatch();
    void shiftF3CountsTheLastSearch();
    void filterHidesOnlyRows();
    void filterKeepsRealPositions_data();
    void filterKeepsRealPositions();
    void filterCountsAndNumbersTheWholeKarv();
    void filterPlacedInsideTheList();
    void filterKeys();
    void filterListsOnlyMatches_data();
    void filterListsOnlyMatches();
    void filterReachedByTab();
    void undoInTheFilterLineGoesToTheKarv();
    void sortByNumberAndText();
    void sortRefusedWhenFixed();
    void sortFieldsOpenWhereAsked();
    void importAsksFirstAndShows();
    void importRefusedKeepsTheKarv();
    void importOverAFixedKarvIsEditable();
    void anotherKarvEmptiesTheFilter_data();
    void anotherKarvEmptiesTheFilter();
    void importOfATableNamedInWindows1251();
};

void TestEntryTools::findAllNamesTheBox()
{
    Window w;
    w.import(Books);
    w.ask->strings.enqueue(QStringLiteral("ТОЛСТОЙ"));
    w.press("mFindAll");
    QCOMPARE(w.current(), 1);
    QCOMPARE(w.view.lastTold(), QStringLiteral("Найдено в поле «Автор», запись 001"));
    QCOMPARE(w.ask->requests.last().label, QStringLiteral("Искать во всех полях:"));
    // The second line of a text box, е for ё and ё for е.
    w.ask->strings.enqueue(QStringLiteral("четыре"));
    w.view.mFindAll_Click();
    QCOMPARE(w.current(), 1);
    QCOMPARE(w.view.lastTold(), QStringLiteral("Найдено в поле «Заметки», запись 001"));
    w.ask->strings.enqueue(QStringLiteral("елка"));
    w.view.mFindAll_Click();
    QCOMPARE(w.current(), 4);
    QCOMPARE(w.view.lastTold(), QStringLiteral("Найдено в поле «Название», запись 004"));
    w.ask->strings.enqueue(QStringLiteral("1835"));
    w.view.mFindAll_Click();
    QCOMPARE(w.current(), 5);
    QCOMPARE(w.view.lastTold(), QStringLiteral("Найдено в поле «Год», запись 005"));
    // Not found: the selection stays and the user is told; no beep, no message box.
    const int messages = w.ask->messages.size();
    w.ask->strings.enqueue(QStringLiteral("Чехов"));
    w.view.mFindAll_Click();
    QCOMPARE(w.current(), 5);
    QCOMPARE(w.view.lastTold(), QStringLiteral("Не найдено: «Чехов»"));
    QCOMPARE(w.ask->messages.size(), messages);
    // A closed prompt searches nothing.
    w.view.mFindAll_Click();
    QCOMPARE(w.current(), 5);
}

// The box that holds the match takes the focus, the match selected in it.
void TestEntryTools::findAllFocusesTheMatch_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("selected");
    QTest::newRow("phrase") << "ТОЛСТОЙ" << 1 << "Толстой";
    QTest::newRow("text, second line") << "тома" << 3 << "тома";
    QTest::newRow("number") << "83" << 2 << "83";
    QTest::newRow("title, ё for е") << "елк" << 0 << "Ёлк";
}

void TestEntryTools::findAllFocusesTheMatch()
{
    QFETCH(QString, word);
    QFETCH(int, slot);
    QFETCH(QString, selected);
    Window w;
    w.import(Books);
    w.view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.view));
    w.list()->setFocus();
    w.ask->strings.enqueue(word);
    w.press("mFindAll");
    QWidget* focused = QApplication::focusWidget();
    QVERIFY(focused && w.box(slot)->isAncestorOf(focused));
    if (auto* area = qobject_cast<QPlainTextEdit*>(focused))
        QCOMPARE(area->textCursor().selectedText(), selected);
    else
        QCOMPARE(qobject_cast<QLineEdit*>(focused)->selectedText(), selected);
}

// Shift+F3 counts for the search that ran last: after the search in every box the entries
// holding its text in any box, after the title search the titles.
void TestEntryTools::shiftF3CountsTheLastSearch()
{
    Window w;
    w.import(Books);
    w.ask->strings.enqueue(QStringLiteral("толстой"));
    w.view.mFindAll_Click();
    w.press("NextEntryKey");
    QCOMPARE(w.ask->messages.last().text, QStringLiteral("Найдено 2 случаев."));
    // No title holds "толстой": the count above is that of the authors.
    w.ask->strings.enqueue(QStringLiteral("он"));
    w.view.Find_Click();
    w.press("NextEntryKey");
    QCOMPARE(w.ask->messages.last().text, QStringLiteral("Найдено 1 случаев."));   // Онегин
}

void TestEntryTools::f3RepeatsTheLastSearch()
{
    Window w;
    w.import(Books);
    w.ask->strings.enqueue(QStringLiteral("толстой"));
    w.view.mFindAll_Click();
    QCOMPARE(w.current(), 1);
    w.press("NextKey");
    QCOMPARE(w.current(), 3);
    w.press("NextKey");
    QCOMPARE(w.current(), 1);
    // After Find the key repeats the title search: "о" in the titles of 2 ("Онегин"), not in
    // the author of 3.
    w.ask->strings.enqueue(QStringLiteral("он"));
    QTest::mouseClick(w.button(QStringLiteral("Find")), Qt::LeftButton);
    QCOMPARE(w.current(), 2);
    w.press("NextKey");
    QCOMPARE(w.current(), 2);   // the only title holding it
    QCOMPARE(w.ask->beeps, 0);
    // The Next button keeps searching titles after a search in every box.
    w.ask->strings.enqueue(QStringLiteral("Гоголь"));
    w.view.mFindAll_Click();
    QCOMPARE(w.current(), 5);
    QTest::mouseClick(w.button(QStringLiteral("Next")), Qt::LeftButton);
    QCOMPARE(w.current(), 2);
}

void TestEntryTools::filterHidesOnlyRows()
{
    Window w;
    w.import(Books);
    const QStringList all = w.items();
    viewtest::typeText(w.filter(), QStringLiteral("толс"));
    QCOMPARE(w.visible(), (QStringList{"000 Форма", "001 Война и мир", "003 Анна Каренина"}));
    QCOMPARE(w.items(), all);
    viewtest::typeText(w.filter(), QStringLiteral("той 18"));
    QCOMPARE(w.visible(), (QStringList{"000 Форма"}));
    w.filter()->clear();
    QCOMPARE(w.visible(), all);
    // A new text narrows afresh.
    viewtest::typeText(w.filter(), QStringLiteral("стихах"));
    QCOMPARE(w.visible(), (QStringList{"000 Форма", "002 Онегин"}));
    // A value typed in the narrowed list goes to the entry shown, by its real row.
    QTest::mouseClick(w.list()->viewport(), Qt::LeftButton, {},
                      w.list()->visualItemRect(w.list()->item(2)).center());
    QCOMPARE(w.current(), 2);
    w.fras(1)->selectAll();
    viewtest::typeText(w.fras(1), QStringLiteral("А. С. Пушкин"));
    QCOMPARE(w.view.state().Values(w.view.state().EntryOrder(2), 2), QStringLiteral("А. С. Пушкин"));
    QCOMPARE(w.view.state().Values(w.view.state().EntryOrder(1), 2), QStringLiteral("Толстой"));
}

void TestEntryTools::filterKeepsRealPositions_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("titles");   // the whole karv's titles after it
    QTest::addColumn<int>("selected");
    // The filter "толстой" shows 1 and 3; position 3 is selected. After the removal the
    // entry at 3 (Ёлка) does not match: the first match is shown.
    QTest::newRow("DelKarv") << "DelKarv"
                             << QStringList{"Война и мир", "Онегин", "Ёлка", "Вий"} << 1;
    QTest::newRow("Lift") << "Lift"
                          << QStringList{"Война и мир", "Анна Каренина", "Онегин", "Ёлка", "Вий"} << 2;
    QTest::newRow("Low") << "Low"
                         << QStringList{"Война и мир", "Онегин", "Ёлка", "Анна Каренина", "Вий"} << 4;
    QTest::newRow("AddKarv") << "AddKarv"
                             << QStringList{"Война и мир", "Онегин", "Анна Каренина", "", "Ёлка", "Вий"} << 4;
}

// Every entry command acts on the entry selected in the narrowed list by its real place.
void TestEntryTools::filterKeepsRealPositions()
{
    QFETCH(QString, command);
    QFETCH(QStringList, titles);
    QFETCH(int, selected);
    Window w;
    w.import(Books);
    viewtest::typeText(w.filter(), QStringLiteral("толстой"));
    QTest::mouseClick(w.list()->viewport(), Qt::LeftButton, {},
                      w.list()->visualItemRect(w.list()->item(3)).center());
    QCOMPARE(w.current(), 3);
    QCOMPARE(w.box(0)->Data(), QStringLiteral("Анна Каренина"));
    w.click(command);
    QStringList now;
    for (int p = 1; p <= w.view.state().EntryCount; ++p)
        now << w.title(p);
    QCOMPARE(now, titles);
    QCOMPARE(w.current(), selected);
    QVERIFY(!w.list()->item(selected)->isHidden());
    QCOMPARE(w.box(0)->Data(), w.title(selected));
    QVERIFY(w.view.state().Changed);
}

// Hidden rows still count: the numbers, the count of Next's right button and the short list
// cover the whole karv.
void TestEntryTools::filterCountsAndNumbersTheWholeKarv()
{
    Window w;
    w.import(Books);
    viewtest::typeText(w.filter(), QStringLiteral("Пушкин"));
    QCOMPARE(w.visible(), (QStringList{"000 Форма", "002 Онегин"}));
    w.ask->strings.enqueue(QStringLiteral("и"));
    w.click(QStringLiteral("Find"));
    QCOMPARE(w.current(), 1);   // a hidden entry found by the title search is shown
    QVERIFY(!w.list()->item(1)->isHidden());
    w.ask->messages.clear();
    w.view.Next_RightPress();
    QCOMPARE(w.ask->messages.last().text, QStringLiteral("Найдено 4 случаев."));
}

// The line stands inside the list's frame, above its rows: the list, the buttons and the
// window keep their places and size. It is a control of the window beside the list (a
// screen reader finds no control inside a list), named «Фильтр».
void TestEntryTools::filterPlacedInsideTheList()
{
    Window w;
    QListWidget* list = w.list();
    const QRect expected(twips::toPixels(120, list), twips::toPixels(840, list),
                         twips::toPixels(1935, list), twips::toPixels(4935, list));
    QCOMPARE(list->geometry(), expected);
    QLineEdit* line = w.filter();
    QVERIFY(line && line->isVisible());
    QCOMPARE(line->parentWidget(), list->parentWidget());
    QCOMPARE(line->accessibleName(), QStringLiteral("Фильтр"));
    QVERIFY(list->geometry().contains(line->geometry()));
    QCOMPARE(list->parentWidget()->childAt(line->geometry().center()), line);
    QVERIFY(list->viewport()->mapTo(list->parentWidget(), QPoint()).y() >= line->geometry().bottom());
    QCOMPARE(line->placeholderText(), QStringLiteral("Фильтр…"));
    const double width = w.view.outerWidth();
    const double height = w.view.outerHeight();
    viewtest::typeText(line, QStringLiteral("x"));
    QCOMPARE(w.view.outerWidth(), width);
    QCOMPARE(w.view.outerHeight(), height);
    // The first entry is not under the line.
    w.import(Books);
    QVERIFY(list->visualItemRect(list->item(0)).top() >= 0);
}

void TestEntryTools::filterKeys()
{
    Window w;
    w.import(Books);
    w.view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.view));
    w.list()->setFocus();
    w.press("mFilter");
    QCOMPARE(QApplication::focusWidget(), w.filter());
    viewtest::typeText(w.filter(), QStringLiteral("вий"));
    const int entries = w.view.state().EntryCount;
    QTest::keyClick(w.filter(), Qt::Key_Return);
    QCOMPARE(int(w.view.state().EntryCount), entries);   // Enter added no entry
    QCOMPARE(QApplication::focusWidget(), w.list());
    w.filter()->setFocus();
    QTest::keyClick(w.filter(), Qt::Key_Escape);
    QVERIFY(w.filter()->text().isEmpty());
    QCOMPARE(w.visible().size(), 6);
}

// Only matching entries are listed: the entry shown gives way to the first match (or to the
// form row when nothing matches) at a new filter text and after every command that moves
// entries; a new entry stays shown to be filled in.
void TestEntryTools::filterListsOnlyMatches_data()
{
    QTest::addColumn<int>("shownFirst");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QStringList>("visible");
    QTest::newRow("the entry shown does not match") << 2 << "толстой" << ""
        << 1 << QStringList{"000 Форма", "001 Война и мир", "003 Анна Каренина"};
    QTest::newRow("nothing matches") << 2 << "Чехов" << "" << 0 << QStringList{"000 Форма"};
    QTest::newRow("the entry shown matches") << 3 << "толстой" << ""
        << 3 << QStringList{"000 Форма", "001 Война и мир", "003 Анна Каренина"};
    QTest::newRow("sorted by the year, backwards") << 3 << "толстой" << "sort"
        << 1 << QStringList{"000 Форма", "001 Анна Каренина", "002 Война и мир"};
    QTest::newRow("removed, then taken back") << 1 << "толстой" << "undo"
        << 1 << QStringList{"000 Форма", "001 Война и мир", "003 Анна Каренина"};
    QTest::newRow("a new entry") << 3 << "толстой" << "AddKarv"
        << 4 << QStringList{"000 Форма", "001 Война и мир", "003 Анна Каренина", "004 "};
}

void TestEntryTools::filterListsOnlyMatches()
{
    QFETCH(int, shownFirst);
    QFETCH(QString, text);
    QFETCH(QString, command);
    QFETCH(int, shown);
    QFETCH(QStringList, visible);
    Window w;
    w.import(Books);
    w.view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.view));
    w.view.selectPosition(shownFirst);
    w.filter()->setFocus();
    viewtest::typeText(w.filter(), text);
    if (command == QLatin1String("sort")) {
        w.ask->choices.enqueue(QStringLiteral("mSortDown(3)"));
        w.press("mSortBy");
    } else if (command == QLatin1String("undo")) {
        w.view.DelKarv_Click();   // Война и мир goes, Онегин (no match) would show
        QCOMPARE(w.title(w.current()), QStringLiteral("Анна Каренина"));
        w.view.mUndo_Click();
    } else if (!command.isEmpty()) {
        w.click(command);
    }
    QCOMPARE(w.current(), shown);
    QCOMPARE(w.visible(), visible);
    if (shown > 0)
        QCOMPARE(w.box(0)->Data(), w.title(shown));
    // Typing in the line goes on there.
    if (command.isEmpty())
        QCOMPARE(QApplication::focusWidget(), w.filter());
}

// The line stands before the list in the tab ring; Ctrl+L takes the focus there as well.
void TestEntryTools::filterReachedByTab()
{
    Window w;
    w.import(Books);
    w.view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.view));
    w.list()->setFocus();
    QTest::keyClick(w.list(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), w.filter());
    QTest::keyClick(w.filter(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w.list());
    QTest::keyClick(w.list(), Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), w.filter());
}

// Ctrl+Z in the filter line takes back the karv's last step, not the filter text.
void TestEntryTools::undoInTheFilterLineGoesToTheKarv()
{
    Window w;
    w.import(Books);
    w.view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.view));
    w.view.selectPosition(2);
    w.fras(0)->setFocus();
    w.fras(0)->end(false);
    viewtest::typeText(w.fras(0), QStringLiteral("!"));
    QCOMPARE(w.title(2), QStringLiteral("Онегин!"));
    w.filter()->setFocus();
    viewtest::typeText(w.filter(), QStringLiteral("о"));
    QTest::keyClick(w.filter(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w.title(2), QStringLiteral("Онегин"));
    QCOMPARE(w.filter()->text(), QStringLiteral("о"));
}

void TestEntryTools::sortByNumberAndText()
{
    Window w;
    w.import(Books);
    w.view.selectPosition(2);   // "Онегин"
    w.view.document().markSaved();
    w.ask->choices.enqueue(QStringLiteral("mSortUp(3)"));
    // The boxes are filled once, with the entry shown at its new place, never with the
    // entry that comes to stand at its old one.
    QSignalSpy filled(w.box(0), &DataBox::Change);
    w.press("mSortBy");
    QCOMPARE(filled.size(), 1);
    QStringList now;
    for (int p = 1; p <= 5; ++p)
        now << w.title(p);
    // 1833, 1835, 1869, 1877, then the empty year.
    QCOMPARE(now, (QStringList{"Онегин", "Вий", "Война и мир", "Анна Каренина", "Ёлка"}));
    QCOMPARE(w.items().mid(1, 2), (QStringList{"001 Онегин", "002 Вий"}));
    QCOMPARE(w.current(), 1);   // the entry shown stays shown
    QCOMPARE(w.box(0)->Data(), QStringLiteral("Онегин"));
    QVERIFY(w.view.state().Changed);
    QCOMPARE(w.view.lastTold(), QStringLiteral("Записи упорядочены по полю «Год»."));

    w.ask->choices.enqueue(QStringLiteral("mSortDown(2)"));
    w.view.mSortBy_Click();
    now.clear();
    for (int p = 1; p <= 5; ++p)
        now << w.title(p);
    // Authors by the Russian alphabet, backwards; the two Толстой keep their order.
    QCOMPARE(now, (QStringList{"Война и мир", "Анна Каренина", "Онегин", "Ёлка", "Вий"}));
    QCOMPARE(w.view.lastTold(), QStringLiteral("Записи упорядочены по полю «Автор», по убыванию."));
    // Again the same way: nothing changes.
    w.view.document().markSaved();
    w.ask->choices.enqueue(QStringLiteral("mSortDown(2)"));
    w.view.mSortBy_Click();
    QVERIFY(!w.view.state().Changed);
    QCOMPARE(w.view.lastTold(), QStringLiteral("Записи уже стоят в этом порядке."));
    // No choice: nothing.
    w.view.mSortBy_Click();
    QVERIFY(!w.view.state().Changed);
}

void TestEntryTools::sortRefusedWhenFixed()
{
    Window w;
    w.import(Books);
    w.click(QStringLiteral("Locker"));
    QVERIFY(!w.view.state().Editable);
    const int popups = w.ask->popups.size();
    w.ask->choices.enqueue(QStringLiteral("mSortUp(1)"));
    w.view.mSortBy_Click();
    QCOMPARE(w.ask->popups.size(), popups);
    QCOMPARE(w.title(1), QStringLiteral("Война и мир"));
    QCOMPARE(w.view.lastTold(), QStringLiteral("Карв зафиксирован: порядок записей не меняется."));
}

// The fields open under the menu item the command was chosen from, or under the control that
// has the focus; not over the entry list at the window's top left.
void TestEntryTools::sortFieldsOpenWhereAsked()
{
    Window w;
    w.import(Books);
    w.view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.view));
    QLineEdit* author = w.fras(1);
    author->setFocus();
    w.view.mSortBy_Click();
    QCOMPARE(w.ask->popupPoints.last(), author->mapToGlobal(author->rect().bottomLeft()));

    QMenu* menu = w.view.menu("mEntries");
    QAction* item = w.view.menuItem("mSortBy");
    menu->popup(w.view.mapToGlobal(QPoint(40, 20)));
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    menu->setActiveAction(item);
    const QPoint under = menu->mapToGlobal(menu->actionGeometry(item).bottomLeft());
    menu->hide();
    item->trigger();
    QCOMPARE(w.ask->popupPoints.last(), under);
    QVERIFY(under != w.list()->mapToGlobal(QPoint(0, 0)));
}

void TestEntryTools::importAsksFirstAndShows()
{
    Window w;
    w.view.AddFrase_Click();
    QVERIFY(w.view.state().Changed);
    // Cancel to the question: no dialog, nothing changes.
    w.ask->answers.enqueue(Answer::Cancel);
    w.press("mImport");
    QCOMPARE(w.ask->messages.last().text, QStringLiteral("Карв был изменён. Сохранить?"));
    QCOMPARE(w.ask->messages.last().buttons, Prompter::Buttons::YesNoCancel);
    QVERIFY(w.ask->fileRequests.isEmpty());
    QCOMPARE(int(w.view.state().BoxCount), 1);

    w.ask->answers.enqueue(Answer::No);
    w.import(Books);
    QCOMPARE(w.ask->fileRequests.last().name, QStringLiteral("*.csv"));
    QCOMPARE(w.ask->fileRequests.last().save, false);
    const karv::KarvState& s = w.view.state();
    QCOMPARE(int(s.BoxCount), 4);
    QCOMPARE(int(s.EntryCount), 5);
    QCOMPARE(s.KarvName, QStringLiteral("полка"));
    QVERIFY(s.Editable);
    QVERIFY(s.Changed);
    QVERIFY(s.KarvPath.isEmpty());
    QCOMPARE(w.items(), (QStringList{"000 Форма", "001 Война и мир", "002 Онегин",
                                     "003 Анна Каренина", "004 Ёлка", "005 Вий"}));
    QCOMPARE(w.box(0)->Header(), QStringLiteral("Название"));
    QCOMPARE(w.box(2)->Length(), 500);   // the year is a number box
    QCOMPARE(w.box(3)->BoxType(), int(karv::KindText));
    for (int slot = 0; slot < 4; ++slot)
        QVERIFY(w.box(slot)->isVisible());
    QVERIFY(!w.box(4)->isVisible());
    QVERIFY(w.view.windowTitle().startsWith(QStringLiteral("Карв \"полка\"")));
    w.view.selectPosition(1);
    QCOMPARE(w.box(3)->Data(), QStringLiteral("эпопея\r\nчетыре тома"));
    QCOMPARE(w.view.lastTold(), QStringLiteral("Импортировано из «полка.csv»: полей 4, записей 5."));
}

// A table imported over a fixed karv comes in editable, as over a new one: the add buttons
// on, its boxes open to typing, the form row shown, no step to undo.
void TestEntryTools::importOverAFixedKarvIsEditable()
{
    Window w;
    w.view.AddFrase_Click();
    w.view.AddText_Click();
    w.view.document().markSaved();
    w.view.TurnEdit(true);
    QVERIFY(!w.view.state().Editable);
    QVERIFY(w.box(0)->Locked());
    w.import(Books);
    const karv::KarvState& s = w.view.state();
    QCOMPARE(int(s.BoxCount), 4);
    QVERIFY(s.Editable);
    QVERIFY(s.FormEdit);
    QCOMPARE(w.view.currentPosition(), 0);
    for (const char* name : {"AddNum", "AddFrase", "AddPic", "AddList", "AddText"})
        QVERIFY2(w.view.findChild<QPushButton*>(QString::fromLatin1(name))->isEnabled(), name);
    for (int slot = 0; slot < 4; ++slot)
        QVERIFY(!w.box(slot)->Locked());
    QVERIFY(!w.view.document().canUndo());
}

void TestEntryTools::importRefusedKeepsTheKarv()
{
    Window w;
    w.import(Books);
    w.view.document().markSaved();
    const karv::KarvState before = w.view.state();
    const QStringList items = w.items();
    w.import("a,b\r\n1,2\r\n3\r\n", QStringLiteral("ragged.csv"));
    QCOMPARE(w.ask->messages.last().text,
             QStringLiteral("Таблица «%1» не импортирована: в строке 3 полей 1, а столбцов в "
                            "заглавии 2. Карв остался прежним.")
                 .arg(QDir::toNativeSeparators(w.dir.filePath(QStringLiteral("ragged.csv")))));
    QCOMPARE(w.items(), items);
    QVERIFY(w.view.state().Values == before.Values);
    QCOMPARE(w.view.state().KarvName, before.KarvName);
    QVERIFY(!w.view.state().Changed);
    // A file that cannot be opened.
    w.ask->files.enqueue(w.dir.filePath(QStringLiteral("нет.csv")));
    w.view.mImport_Click();
    QVERIFY(w.ask->messages.last().text.startsWith(QStringLiteral("Не удалось открыть файл")));
    QCOMPARE(w.items(), items);
}

// The open dialog hands over a file name in Windows-1251 bytes with those bytes replaced: the
// table is found all the same and names the karv as the other file names read; a table in
// UTF-8 with one row in another encoding is refused at that row.
void TestEntryTools::importOfATableNamedInWindows1251()
{
    Window w;
    const QByteArray native = QFile::encodeName(w.dir.path()) + "/\xD2\xE0\xE1.csv";
    QCOMPARE(::rename(QFile::encodeName(w.write(QStringLiteral("plain.csv"), Books)).constData(),
                      native.constData()),
             0);
    w.ask->files.enqueue(QFile::decodeName(native));
    w.view.mImport_Click();
    QCOMPARE(w.ask->texts(), QStringList{});
    QCOMPARE(w.view.state().KarvName, QStringLiteral("Таб"));
    QCOMPARE(w.view.state().EntryCount, 5);
    QVERIFY(w.view.statusLine()->shown().contains(QStringLiteral("«Таб.csv»")));

    QByteArray mixed = "Имя,Город\r\nОля,Тверь\r\n";
    mixed += textborder::toCp1251(QStringLiteral("Петя,Тула\r\n"));
    mixed += "Вера,Омск\r\nИра,Орёл\r\n";
    w.ask->answers.enqueue(Prompter::Answer::No);
    w.import(mixed, QStringLiteral("смесь.csv"));
    QCOMPARE(w.ask->messages.last().text,
             QStringLiteral("Таблица «%1» не импортирована: в строке 3, столбце «Имя» байт 0xcf, "
                            "которого нет в кодировке UTF-8, а в ней записан остальной файл; "
                            "сохраните таблицу в одной кодировке. Карв остался прежним.")
                 .arg(QDir::toNativeSeparators(w.dir.filePath(QStringLiteral("смесь.csv")))));
    QCOMPARE(w.view.state().KarvName, QStringLiteral("Таб"));
}

void TestEntryTools::anotherKarvEmptiesTheFilter_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Новый") << QStringLiteral("new");
    QTest::newRow("Загрузить") << QStringLiteral("load");
    QTest::newRow("import") << QStringLiteral("import");
}

// The filter belongs to the karv shown: when another replaces it, every entry of the new one
// is in sight and the filter line is empty. A refused load keeps both.
void TestEntryTools::anotherKarvEmptiesTheFilter()
{
    QFETCH(QString, how);
    Window w;
    w.import(Books);
    const QString saved = w.dir.filePath(QStringLiteral("полка.karv"));
    QVERIFY(w.view.SaveTo(saved));
    w.filter()->setText(QStringLiteral("Онегин"));
    QCOMPARE(w.visible(), (QStringList{"000 Форма", "002 Онегин"}));
    w.ask->answers.enqueue(Answer::No);
    if (how == QLatin1String("new")) {
        w.ask->strings.enqueue(QStringLiteral("Пустой"));
        w.view.mNew_Click();
        QCOMPARE(w.visible(), QStringList{"000 Форма"});
    } else if (how == QLatin1String("load")) {
        w.ask->files.enqueue(saved);
        w.view.mLoad_Click();
        QCOMPARE(w.visible().size(), 6);
    } else {
        w.import(Books, QStringLiteral("ещё.csv"));
        QCOMPARE(w.visible().size(), 6);
    }
    QCOMPARE(w.filter()->text(), QString());
}

QTEST_MAIN(TestEntryTools)
#include "tst_entrytools_widget.moc"
