// The main window's entry list on the real window: start state, list texts, adding,
// removing and moving entries, showing them, searching and resetting.

#include <QMenu>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QRandomGenerator>
#include <QtTest>

#include "databox/databox.h"
#include "window/view.h"
#include "support/caption.h"
#include "support/viewfixture.h"

namespace {

struct Window : viewtest::Window {
    // A phrase box made from the form row becomes the title box.
    void addTitleBox()
    {
        list()->setCurrentRow(0);
        click("AddFrase");
    }

    // Adds an entry after the current one and types its title.
    void addEntry(const QString& title)
    {
        click("AddKarv");
        fras(0)->clear();
        viewtest::typeText(fras(0), title);
    }

    void addEntries(const QStringList& titles)
    {
        for (const QString& t : titles)
            addEntry(t);
    }
};

// The positions hold distinct rows 1..EntryCount, in the order of `titles`, and the list
// shows the form row and one numbered item per entry.
void checkEntries(View& view, const QStringList& titles)
{
    const karv::KarvState& s = view.state();
    QCOMPARE(s.EntryCount, titles.size());
    QList<int> rows;
    for (int p = 1; p <= s.EntryCount; ++p)
        rows << s.EntryOrder(p);
    std::sort(rows.begin(), rows.end());
    for (int i = 0; i < rows.size(); ++i)
        QCOMPARE(rows[i], i + 1);
    QListWidget* list = view.KarvList();
    QCOMPARE(list->count(), s.EntryCount + 1);
    QCOMPARE(list->item(0)->text(), QStringLiteral("000 Форма"));
    for (int p = 1; p <= s.EntryCount; ++p) {
        QCOMPARE(s.Values(s.EntryOrder(p), 1), titles[p - 1]);
        QCOMPARE(list->item(p)->text(), karv::Zeroes(p, 3) + QLatin1Char(' ') + titles[p - 1]);
    }
}

} // namespace

class TestView : public QObject {
    Q_OBJECT
private slots:
    void startState();
    void listTextsWithoutTitleBox();
    void listTextsWithTitleBox();
    void longTitlesStayWholeAndReachable();
    void titlesLookAsQtDrawsThem();
    void addWithFormRowPutsEntryFirst();
    void listClickStepsRunOnce_data();
    void listClickStepsRunOnce();
    void removeSelects_data();
    void removeSelects();
    void removedRowIsReusedEmpty();
    void moveUpTwice();
    void moveAtTheEdgesDoesNothing();
    void entryCommandsDoNothingWhenFixed();
    void randomSequenceKeepsInvariants();
    void addRefusedAtFiveHundred();
    void next_data();
    void next();
    void rightPressOnNextCounts();
    void resetEmptiesTheKarv();
    void listTooLongToShowIsKept();
};

void TestView::startState()
{
    Window w;
    const karv::KarvState& s = w.view.state();
    QCOMPARE(w.items(), QStringList{QStringLiteral("000 Форма")});
    QCOMPARE(w.view.currentPosition(), 0);
    QCOMPARE(s.TitleBox, karv::NoTitleBox);
    QCOMPARE(s.BoxCount, 0);
    QVERIFY(s.Editable);
    QVERIFY(s.FormEdit);
    QVERIFY(!s.Changed);
    QCOMPARE(viewtest::captionOf(w.view), QStringLiteral("Карв \"New\""));
    // Every box control, up to Box(49), exists from the start, hidden.
    QVERIFY(w.box(49));
    for (int slot = 0; slot < karv::MaxBoxes; ++slot) {
        QVERIFY(w.box(slot));
        QVERIFY(!w.box(slot)->isVisible());
    }
    QVERIFY(w.button("Locker")->font().bold());
    QVERIFY(w.view.windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(w.view.windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(w.view.HeadNam()->text(), QStringLiteral("Новое поле"));
    // The box popup menus are built when first asked for, not at start, with what the
    // picture commands add to them.
    QVERIFY(!w.view.findChild<QMenu*>(QStringLiteral("mBox")));
    QVERIFY(w.view.menuItem("mTyp(5)"));
    QVERIFY(w.view.findChild<QAction*>(QStringLiteral("mPicture")));
    QVERIFY(w.view.menuItem("mPos(12)"));
    QVERIFY(w.view.menuItem("mFront2"));
    QVERIFY(w.view.findChild<QAction*>(QStringLiteral("mPos(12)")));
}

void TestView::listTextsWithoutTitleBox()
{
    Window w;
    w.click("AddKarv");
    w.click("AddKarv");
    QCOMPARE(w.items(), (QStringList{"000 Форма", "001", "002"}));
}

void TestView::listTextsWithTitleBox()
{
    Window w;
    w.addTitleBox();
    w.addEntry(QStringLiteral("Иванов"));
    w.click("AddKarv");
    QCOMPARE(w.items(), (QStringList{"000 Форма", "001 Иванов", "002 "}));
}

// A title far wider than the list is neither cut nor elided: its item is as wide as its
// laid-out text, and the horizontal scroll bar reaches its end.
void TestView::longTitlesStayWholeAndReachable()
{
    Window w;
    w.addTitleBox();
    const QString title = QStringLiteral("AVAWAY Ёжик «Тётя Wally» fi ffl ").repeated(8) + QStringLiteral("конец");
    w.addEntry(QStringLiteral("a"));
    w.addEntry(title);
    w.addEntry(QStringLiteral("b"));
    QListWidget* list = w.list();
    list->setCurrentRow(2);
    QCoreApplication::processEvents();
    const QString text = list->item(2)->text();
    const int laidOut = QFontMetrics(list->font()).horizontalAdvance(text);
    QVERIFY(list->visualItemRect(list->item(2)).width() >= laidOut);
    QScrollBar* bar = list->horizontalScrollBar();
    QVERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
    const QRect item = list->visualItemRect(list->item(2));
    QVERIFY(item.left() + laidOut <= list->viewport()->width() + 4);
    // Short titles keep the height of every row.
    QCOMPARE(list->visualItemRect(list->item(1)).height(), item.height());
}

// The list's own delegate draws only the visible part of a long title; what it shows is what
// Qt's delegate shows, pixel for pixel.
void TestView::titlesLookAsQtDrawsThem()
{
    Window w;
    w.addTitleBox();
    w.addEntry(QStringLiteral("Анна"));
    w.addEntry(QStringLiteral("AVAWAY Ёжик «Тётя Wally» fi ffl ").repeated(10));
    w.addEntry(QString());
    QListWidget* list = w.list();
    list->setCurrentRow(2);
    QCoreApplication::processEvents();
    const QImage ours = list->viewport()->grab().toImage();
    QStyledItemDelegate qt;
    QAbstractItemDelegate* own = list->itemDelegate();
    list->setItemDelegate(&qt);
    QCoreApplication::processEvents();
    const QImage theirs = list->viewport()->grab().toImage();
    list->setItemDelegate(own);
    QCOMPARE(ours, theirs);
}

void TestView::addWithFormRowPutsEntryFirst()
{
    Window w;
    w.addTitleBox();
    w.addEntry("a");
    w.addEntry("b");
    w.list()->setCurrentRow(0);
    w.addEntry("c");
    QCOMPARE(w.view.currentPosition(), 1);
    checkEntries(w.view, {"c", "a", "b"});
    QVERIFY(w.view.state().Changed);
}

void TestView::listClickStepsRunOnce_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("selected");
    QTest::newRow("mouse") << "mouse" << 3;
    QTest::newRow("key in the list") << "key" << 3;
    QTest::newRow("set by the program") << "program" << 1;
    QTest::newRow("AddKarv") << "AddKarv" << 3;
    QTest::newRow("DelKarv") << "DelKarv" << 2;
    QTest::newRow("Lift") << "Lift" << 1;
    QTest::newRow("Low") << "Low" << 3;
    QTest::newRow("Next") << "Next" << 3;
    QTest::newRow("arrow in the title box") << "arrow" << 1;
}

// Each selection change shows the position once. A picture box reports each value put into
// it exactly once, where an edit line reports a changed value a second time.
void TestView::listClickStepsRunOnce()
{
    QFETCH(QString, action);
    QFETCH(int, selected);
    Window w;
    w.addTitleBox();
    w.click("AddPic");
    w.addEntries({"a", "b", "c"});
    w.list()->setCurrentRow(2);
    QSignalSpy shown(w.box(1), &DataBox::Change);
    if (action == QLatin1String("mouse")) {
        QWidget* port = w.list()->viewport();
        QTest::mouseClick(port, Qt::LeftButton, {}, w.list()->visualItemRect(w.list()->item(3)).center());
    } else if (action == QLatin1String("key")) {
        QTest::keyClick(w.list(), Qt::Key_Down);
    } else if (action == QLatin1String("program")) {
        w.list()->setCurrentRow(1);
    } else if (action == QLatin1String("arrow")) {
        QTest::keyClick(w.fras(0), Qt::Key_Up);
    } else {
        w.click(action);
    }
    QCOMPARE(w.view.currentPosition(), selected);
    QCOMPARE(shown.count(), 1);
    QVERIFY(!w.view.state().FormEdit);
}

void TestView::removeSelects_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("removed");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("last of three") << 3 << 3 << 2 << QStringList{"e1", "e2"};
    QTest::newRow("middle of three") << 3 << 2 << 2 << QStringList{"e1", "e3"};
    QTest::newRow("first of three") << 3 << 1 << 1 << QStringList{"e2", "e3"};
    QTest::newRow("the only one") << 1 << 1 << 0 << QStringList{};
}

void TestView::removeSelects()
{
    QFETCH(int, entries);
    QFETCH(int, removed);
    QFETCH(int, selected);
    QFETCH(QStringList, left);
    Window w;
    w.addTitleBox();
    for (int i = 1; i <= entries; ++i)
        w.addEntry(QStringLiteral("e%1").arg(i));
    w.list()->setCurrentRow(removed);
    w.click("DelKarv");
    QCOMPARE(w.view.currentPosition(), selected);
    checkEntries(w.view, left);
    // The boxes show the selected position.
    const QString shown = w.view.Box(0)->Data();
    QCOMPARE(shown, selected == 0 ? QString() : left[selected - 1]);
}

void TestView::removedRowIsReusedEmpty()
{
    Window w;
    w.addTitleBox();
    w.view.HeadNam()->setText(QStringLiteral("Второе"));
    w.click("AddFrase");
    w.view.Box(1)->setData(QStringLiteral("по форме"));
    for (const char* t : {"a", "b", "c"}) {
        w.addEntry(QString::fromLatin1(t));
        w.view.Box(1)->setData(QStringLiteral("своё ") + QString::fromLatin1(t));
    }
    w.list()->setCurrentRow(1);
    w.click("DelKarv");
    w.list()->setCurrentRow(2);
    w.click("AddKarv");
    const karv::KarvState& s = w.view.state();
    QCOMPARE(s.EntryOrder(3), 3);
    QCOMPARE(s.Values(s.EntryOrder(3), 1), QString());
    QCOMPARE(s.Values(s.EntryOrder(3), 2), QStringLiteral("по форме"));
    QCOMPARE(s.Values(s.EntryOrder(1), 2), QStringLiteral("своё b"));
    QCOMPARE(s.Values(s.EntryOrder(2), 2), QStringLiteral("своё c"));
}

void TestView::moveUpTwice()
{
    Window w;
    w.addTitleBox();
    w.addEntries({"a", "b", "c"});
    w.list()->setCurrentRow(3);
    w.click("Lift");
    w.click("Lift");
    const karv::KarvState& s = w.view.state();
    QCOMPARE((QList<int>{s.EntryOrder(1), s.EntryOrder(2), s.EntryOrder(3)}), (QList<int>{3, 1, 2}));
    QCOMPARE(w.view.currentPosition(), 1);
    checkEntries(w.view, {"c", "a", "b"});
    w.click("Low");
    QCOMPARE(w.view.currentPosition(), 2);
    checkEntries(w.view, {"a", "c", "b"});
}

void TestView::moveAtTheEdgesDoesNothing()
{
    Window w;
    w.addTitleBox();
    w.addEntries({"a", "b"});
    const struct { int at; const char* button; } cases[] = {
        {1, "Lift"}, {2, "Low"}, {0, "Lift"}, {0, "Low"}, {0, "DelKarv"}};
    for (const auto& c : cases) {
        w.list()->setCurrentRow(c.at);
        w.view.document().markSaved();
        w.click(c.button);
        QCOMPARE(w.view.currentPosition(), c.at);
        QVERIFY2(!w.view.state().Changed, c.button);
        checkEntries(w.view, {"a", "b"});
    }
}

void TestView::entryCommandsDoNothingWhenFixed()
{
    Window w;
    w.addTitleBox();
    w.addEntries({"a", "b", "c"});
    w.list()->setCurrentRow(2);
    w.click("Locker");
    QVERIFY(!w.view.state().Editable);
    for (const char* name : {"AddKarv", "DelKarv", "Lift", "Low"}) {
        QVERIFY(w.button(name)->isEnabled());
        w.click(name);
        QCOMPARE(w.view.currentPosition(), 2);
    }
    checkEntries(w.view, {"a", "b", "c"});
}

void TestView::randomSequenceKeepsInvariants()
{
    Window w;
    w.addTitleBox();
    QStringList titles;
    QRandomGenerator rng(20240611);
    int made = 0;
    for (int step = 0; step < 120; ++step) {
        const int p = rng.bounded(titles.size() + 1);
        w.list()->setCurrentRow(p);
        switch (rng.bounded(4)) {
        case 0:
        case 1: {
            const QString t = QStringLiteral("e%1").arg(++made);
            w.addEntry(t);
            titles.insert(p, t);
            break;
        }
        case 2:
            w.click("DelKarv");
            if (p >= 1)
                titles.removeAt(p - 1);
            break;
        case 3:
            if (rng.bounded(2)) {
                w.click("Lift");
                if (p > 1)
                    titles.swapItemsAt(p - 2, p - 1);
            } else {
                w.click("Low");
                if (p >= 1 && p < titles.size())
                    titles.swapItemsAt(p - 1, p);
            }
            break;
        }
        checkEntries(w.view, titles);
        const int current = w.view.currentPosition();
        QVERIFY(current >= 0 && current <= titles.size());
        QCOMPARE(w.view.Box(0)->Data(), current == 0 ? QString() : titles[current - 1]);
    }
    QVERIFY(made > 20);
}

void TestView::addRefusedAtFiveHundred()
{
    Window w;
    for (int i = 0; i < karv::MaxEntries; ++i)
        w.view.AddKarv_Click();
    QCOMPARE(w.view.state().EntryCount, karv::MaxEntries);
    QCOMPARE(w.list()->count(), karv::MaxEntries + 1);
    QCOMPARE(w.list()->item(500)->text(), QStringLiteral("500"));
    w.click("AddKarv");
    QCOMPARE(w.view.state().EntryCount, karv::MaxEntries);
    QCOMPARE(w.list()->count(), karv::MaxEntries + 1);
}

void TestView::next_data()
{
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("found");
    QTest::addColumn<int>("beeps");
    const QStringList four{"Кошка", "собака", "кот", "мышь"};
    QTest::newRow("forward") << four << 0 << "ко" << 1 << 0;
    QTest::newRow("case-insensitive") << four << 1 << "КОТ" << 3 << 0;
    QTest::newRow("wraps around") << four << 4 << "соб" << 2 << 0;
    QTest::newRow("only match is current") << four << 3 << "кот" << 3 << 0;
    QTest::newRow("no match beeps") << four << 2 << "слон" << 2 << 1;
    QTest::newRow("number is searched") << four << 0 << "003" << 3 << 0;
    QTest::newRow("empty word matches the next") << four << 2 << "" << 3 << 0;
    QTest::newRow("no entries beeps") << QStringList{} << 0 << "" << 0 << 1;
}

void TestView::next()
{
    QFETCH(QStringList, titles);
    QFETCH(int, current);
    QFETCH(QString, word);
    QFETCH(int, found);
    QFETCH(int, beeps);
    Window w;
    w.addTitleBox();
    w.addEntries(titles);
    w.list()->setCurrentRow(current);
    w.view.document().setSearchWord(word);
    w.click("Next");
    QCOMPARE(w.view.currentPosition(), found);
    QCOMPARE(w.ask->beeps, beeps);
    QCOMPARE(w.view.Box(0)->Data(), found == 0 ? QString() : titles[found - 1]);
}

void TestView::rightPressOnNextCounts()
{
    Window w;
    w.addTitleBox();
    w.addEntries({"кот", "Котёл", "собака", "скот"});
    w.list()->setCurrentRow(3);
    w.click("Locker");
    w.view.document().setSearchWord(QStringLiteral("кот"));
    QTest::mousePress(w.button("Next"), Qt::RightButton);
    QTest::mouseRelease(w.button("Next"), Qt::RightButton);
    QCOMPARE(w.ask->texts(), QStringList{QStringLiteral("Найдено 3 случаев.")});
    QCOMPARE(w.ask->messages.first().buttons, Prompter::Buttons::Ok);
    QCOMPARE(w.view.currentPosition(), 3);
}

void TestView::resetEmptiesTheKarv()
{
    Window w;
    w.addTitleBox();
    w.addEntry("a");
    w.view.document().setSearchWord(QStringLiteral("кот"));
    w.view.document().setListBuffer(QStringLiteral("буфер"));
    w.view.runCommand(QStringLiteral("порядок и имя"), [](karv::KarvState& s) {
        s.OutOrder(1) = 7;
        s.KarvName = QStringLiteral("Картотека");
        return true;
    });
    w.click("Locker");
    w.view.Reset();
    const karv::KarvState& s = w.view.state();
    QCOMPARE(w.items(), QStringList{QStringLiteral("000 Форма")});
    QCOMPARE(w.view.currentPosition(), 0);
    QVERIFY(!w.view.Box(0)->isVisible());
    QVERIFY(!s.Changed);
    QVERIFY(s.Editable);
    QVERIFY(s.FormEdit);
    QCOMPARE(s.TitleBox, karv::NoTitleBox);
    QCOMPARE(s.FormWidth, 8880);
    QCOMPARE(s.FormHeight, 7725);
    QVERIFY(w.button("AddFrase")->isEnabled());
    QCOMPARE(s.SearchWord, QStringLiteral("кот"));
    QCOMPARE(s.ListBuffer, QStringLiteral("буфер"));
    QCOMPARE(s.OutOrder(1), 7);
    QCOMPARE(s.KarvName, QStringLiteral("Картотека"));
}

// Only a damaged file brings a list longer than a box can hold: showing it must neither
// end the program nor lose the value, and the other boxes still show theirs.
void TestView::listTooLongToShowIsKept()
{
    Window w;
    const karv::KarvState& s = w.view.state();
    const QString tooLong = QString(40000, DataBox::ItemSep);
    const QString fine = QString(DataBox::ItemSep) + QStringLiteral("Маша");
    karvtest::KarvBuilder k;
    k.box(karv::KindList, QStringLiteral("Дети"), 2300, 1000, 1, tooLong)
        .box(karv::KindPhrase, QStringLiteral("Имя"), 4400, 1000, 1, QStringLiteral("по форме"));
    for (int p = 1; p <= 2; ++p)
        k.entry({p == 1 ? fine : tooLong, QStringLiteral("запись %1").arg(p)});
    w.view.open(k);
    QCOMPARE(w.view.Box(1)->Data(), QStringLiteral("по форме"));
    // The form row shown at the opening told of its long list already.
    w.ask->messages.clear();
    w.list()->setCurrentRow(1);
    QCOMPARE(w.view.Box(0)->ListCount(), 1);
    QVERIFY(w.ask->messages.isEmpty());

    // Nothing of the entry shown before stays on show, and the karv keeps the long list.
    w.list()->setCurrentRow(2);
    QCOMPARE(w.view.Box(1)->Data(), QStringLiteral("запись 2"));
    QVERIFY(!w.view.Box(0)->findChild<QListWidget*>()->findItems(QStringLiteral("Маша"),
                                                                 Qt::MatchExactly).size());
    QCOMPARE(s.Values(2, 1), tooLong);
    QCOMPARE(s.Values(1, 1), fine);
    QCOMPARE(w.ask->texts(), QStringList{QStringLiteral(
        "В поле «Дети» список длиннее 32767 элементов. Он сохранён в карве, но показать его нельзя.")});
    QCOMPARE(w.ask->messages.first().buttons, Prompter::Buttons::Ok);

    // The form row: fixing takes the shown values as the form values, the long list whole.
    w.list()->setCurrentRow(0);
    w.click("Locker");
    QCOMPARE(s.Format(1).FormValue, tooLong);
    QCOMPARE(s.Format(2).FormValue, QStringLiteral("по форме"));
}

QTEST_MAIN(TestView)
#include "tst_view_widget.moc"
