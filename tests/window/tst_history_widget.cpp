// Undo and redo on the real window: every command is one step; undone, the karv and the file
// it saves are as before, byte for byte, the window shows it so and Changed is false again;
// done again, as after. Typing merges, the clean state follows saving, a fixed karv undoes
// nothing, a new or loaded karv starts a new history, and the history stays bounded.

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QListWidget>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QUndoStack>
#include <QtTest>
#include <functional>

#include "bench/fullkarv.h"
#include "databox/databox.h"
#include "karv/karvchange.h"
#include "layout/boxrules.h"
#include "window/view.h"
#include "support/caption.h"
#include "support/folderwindow.h"
#include "support/viewfixture.h"

namespace {

using Answer = Prompter::Answer;
const QString AskToSave = QStringLiteral("Карв был изменён. Сохранить?");
const QChar Sep = DataBox::ItemSep;

struct Window : foldertest::FolderWindow<> {
    Window() { view->seedRandom(7); }

    // Four boxes (a phrase titling the entries, a text, a list and a picture) and three
    // entries, saved as saved.karv: the history starts clean.
    void makeKarv()
    {
        view->Reset();
        s().KarvName = QStringLiteral("Звери");
        s().BoxCount = 4;
        s().Format(1) = {karv::KindPhrase, QStringLiteral("Имя"), 1, QString(), 2400, 1000};
        s().Format(2) = {karv::KindText, QStringLiteral("Заметки"), 1, QString(), 5000, 1000};
        s().Format(3) = {karv::KindList, QStringLiteral("Корм"), 1, QString(Sep), 2400, 2600};
        s().Format(4) = {karv::KindPicture, QStringLiteral(".\\Звери\\Фото"), 11, QString(), 5000,
                         3400};
        s().TitleBox = 1;
        const QStringList names = {QStringLiteral("Кот"), QStringLiteral("Пёс"),
                                   QStringLiteral("Ёж")};
        for (int p = 1; p <= names.size(); ++p) {
            karv::insertEntryAfter(s(), p - 1);
            s().Values(p, 1) = names[p - 1];
            s().Values(p, 2) = QStringLiteral("строка 1\r\nстрока 2");
            s().Values(p, 3) = Sep + QStringLiteral("мясо") + Sep + QStringLiteral("рыба");
            s().Values(p, 4) = QStringLiteral(".\\Звери\\%1.png").arg(p);
        }
        view->Organize();
        view->rebuildList();
        view->selectPosition(0);
        ask->files.enqueue(path(QStringLiteral("saved.karv")));
        view->mSaveAs_Click();
        QVERIFY(!s().Changed);
    }

    // The file a save would write now; the clean state is left alone.
    QByteArray written(const QString& name)
    {
        if (!view->SaveTo(path(name)))
            return {};
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    DataBox* box(int slot) { return view->Box(slot); }
    void click(const char* name) { QTest::mouseClick(view->button(name), Qt::LeftButton); }
    void show(int p) { view->selectPosition(p); }

    // A right click on the box choosing the popup item `choice`.
    void choose(int slot, const QString& choice)
    {
        ask->choices.enqueue(choice);
        DataBox* b = box(slot);
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, QPointF(2, 2), QPointF(b->mapToGlobal(QPoint(2, 2))),
                          Qt::RightButton,
                          type == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton,
                          Qt::NoModifier);
            QApplication::sendEvent(b, &e);
        }
    }

    void type(int slot, const QString& text)
    {
        QLineEdit* line = box(slot)->findChild<QLineEdit*>();
        line->setFocus();
        line->end(false);
        viewtest::typeText(line, text);
    }

    // The window shows the state: the boxes with their records, and the entry list.
    void compareWindowWithState()
    {
        for (int b = 1; b <= karv::MaxBoxes; ++b) {
            DataBox* control = box(b - 1);
            QCOMPARE(control->isVisible(), b <= s().BoxCount);
            if (b > s().BoxCount)
                continue;
            const karv::BoxFormat& f = s().Format(b);
            QCOMPARE(control->Header(), f.Header);
            QCOMPARE(control->HeadPose(), int(f.HeadPose));
            QCOMPARE(qRound(view->boxPlace(b - 1).x()), int(f.Left));
            QCOMPARE(qRound(view->boxPlace(b - 1).y()), int(f.Top));
            QCOMPARE(control->Font().Bold(), b == s().TitleBox);
        }
        QCOMPARE(view->KarvList()->count(), s().EntryCount + 1);
        for (int p = 1; p <= s().EntryCount; ++p)
            QVERIFY(view->KarvList()->item(p)->text().startsWith(karv::Zeroes(p, 3)));
    }

    // Closing now asks about unsaved changes (answered Cancel) or asks nothing.
    bool asksToSave()
    {
        const qsizetype before = ask->messages.size();
        ask->answers.enqueue(Answer::Cancel);
        view->askToSave();
        const bool asked = ask->messages.size() > before;
        if (asked)
            return ask->messages.last().text == AskToSave;
        ask->answers.clear();
        return false;
    }
};

using Act = std::function<void(Window&)>;

} // namespace

Q_DECLARE_METATYPE(Act)

class TestHistory : public QObject {
    Q_OBJECT
private slots:
    void menuBetweenKarvAndCounting();
    void everyCommand_data();
    void everyCommand();
    void edgeMovesAreNoSteps_data();
    void edgeMovesAreNoSteps();
    void pictureDoubleClickWalksBackExactly();
    void undoShowsWhereTheStepWasMade_data();
    void undoShowsWhereTheStepWasMade();
    void typingMergesInOneBox();
    void typingOverASelectionIsAStepOfItsOwn_data();
    void typingOverASelectionIsAStepOfItsOwn();
    void cleanFollowsSaveAndUndo();
    void fixedKarvUndoesNothing();
    void newAndLoadStartAnew();
    void cancelledLoadKeepsTheKarv();
    void undoKeysInABox();
    void boundOnAFullKarv();
    void newestStepKeptBeyondTheBudget();
};

void TestHistory::menuBetweenKarvAndCounting()
{
    Window w;
    QStringList titles;
    for (QAction* a : w.view->menuBar()->actions())
        if (a->isVisible())
            titles << a->text().remove(QLatin1Char('&'));
    QCOMPARE(titles, (QStringList{"Карв", "Правка", "Посчитать", "Поиск", "Помощь"}));
    QAction* undo = w.view->menuItem("mUndo");
    QAction* redo = w.view->menuItem("mRedo");
    QCOMPARE(undo->text().remove(QLatin1Char('&')), QStringLiteral("Отменить"));
    QCOMPARE(redo->text().remove(QLatin1Char('&')), QStringLiteral("Повторить"));
    QVERIFY(!undo->isEnabled());
    QVERIFY(!redo->isEnabled());
    QCOMPARE(undo->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(redo->shortcuts(), (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
                                                     QKeySequence(Qt::CTRL | Qt::Key_Y)}));
}

void TestHistory::everyCommand_data()
{
    QTest::addColumn<Act>("act");
    QTest::addColumn<QString>("what");
    auto row = [](const char* name, const char* what, Act act) {
        QTest::newRow(name) << act << QString::fromUtf8(what);
    };
    row("add an entry", "добавление записи", [](Window& w) { w.show(2); w.click("AddKarv"); });
    row("add an entry after the form row", "добавление записи",
        [](Window& w) { w.click("AddKarv"); });
    row("remove an entry", "удаление записи", [](Window& w) { w.show(2); w.click("DelKarv"); });
    row("remove the last entry", "удаление записи",
        [](Window& w) { w.show(3); w.click("DelKarv"); });
    row("move an entry up", "перемещение записи", [](Window& w) { w.show(3); w.click("Lift"); });
    row("move an entry down", "перемещение записи", [](Window& w) { w.show(1); w.click("Low"); });
    row("type into an entry", "ввод в поле «Имя»",
        [](Window& w) { w.show(2); w.type(0, QStringLiteral("ик")); });
    row("type into the form row", "ввод в поле «Имя»",
        [](Window& w) { w.type(0, QStringLiteral("?")); });
    row("add a phrase box", "добавление поля", [](Window& w) { w.click("AddFrase"); });
    row("add a number box", "добавление поля", [](Window& w) { w.click("AddNum"); });
    row("add a list box", "добавление поля", [](Window& w) { w.click("AddList"); });
    row("add a picture box", "добавление поля", [](Window& w) { w.click("AddPic"); });
    row("drag a box", "перемещение поля", [](Window& w) {
        w.s().GrabX = 10;
        w.s().GrabY = 10;
        w.view->Form_DragDrop(1, 6010.4, 4010.6);
    });
    row("retype a phrase box to text", "смену типа поля",
        [](Window& w) { w.choose(0, QStringLiteral("mTyp(2)")); });
    row("retype the list box to a phrase", "смену типа поля", [](Window& w) {
        w.ask->answers.enqueue(Answer::Yes);
        w.choose(2, QStringLiteral("mTyp(1)"));
    });
    row("header position", "перемещение заголовка",
        [](Window& w) { w.choose(1, QStringLiteral("mPos(9)")); });
    row("refresh the header", "смену заголовка", [](Window& w) {
        w.view->HeadNam()->setText(QStringLiteral("Кличка"));
        w.choose(0, QStringLiteral("mRenew"));
    });
    row("title box", "выбор заглавного поля",
        [](Window& w) { w.choose(1, QStringLiteral("mFront")); });
    row("title box from an entry", "выбор заглавного поля", [](Window& w) {
        w.show(1);
        w.choose(1, QStringLiteral("mFront2"));
    });
    row("remove the title box", "удаление поля",
        [](Window& w) { w.choose(0, QStringLiteral("mDelBox")); });
    row("remove a middle box", "удаление поля",
        [](Window& w) { w.choose(2, QStringLiteral("mDelBox")); });
    row("insert a list item", "вставку элемента", [](Window& w) {
        w.show(1);
        w.choose(2, QStringLiteral("mInsert"));
    });
    row("add list items", "добавление элементов", [](Window& w) {
        w.show(2);
        w.ask->strings.enqueue(QStringLiteral("3"));
        w.choose(2, QStringLiteral("mAddN"));
    });
    row("delete list items", "удаление элементов", [](Window& w) {
        w.show(1);
        w.box(2)->findChild<QListWidget*>()->item(0)->setSelected(true);
        w.choose(2, QStringLiteral("mDelItems"));
    });
    row("paste list items", "вставку списка", [](Window& w) {
        w.s().ListBuffer = Sep + QStringLiteral("трава");
        w.show(3);
        w.choose(2, QStringLiteral("mPasteList"));
    });
    row("output order", "порядок для вывода", [](Window& w) {
        w.ask->orders.enqueue({3, 2, 1, 0});
        w.view->mBoxOrder_Click();
    });
    row("name", "переименование карва", [](Window& w) {
        w.ask->strings.enqueue(QStringLiteral("Зоопарк"));
        w.view->mNaming_Click();
    });
    row("sort the entries by a box", "упорядочение записей", [](Window& w) {
        w.ask->choices.enqueue(QStringLiteral("mSortUp(1)"));
        w.view->mSortBy_Click();
    });
    row("move a box by keys", "перемещение поля", [](Window& w) { w.view->nudgeBox(0, 120, 0); });
    row("choose a picture file", "выбор картинки", [](Window& w) {
        QImage cover(4, 3, QImage::Format_RGB32);
        cover.fill(Qt::blue);
        QVERIFY(cover.save(w.path(QStringLiteral("обложка.png"))));
        w.ask->files.enqueue(w.path(QStringLiteral("обложка.png")));
        w.show(2);
        w.choose(3, QStringLiteral("mPicture2"));
        QCOMPARE(w.s().Values(w.s().EntryOrder(2), 4), QStringLiteral(".\\Звери\\обложка.png"));
    });
    row("choose a picture", "выбор картинки", [](Window& w) {
        w.show(2);
        w.view->HeadNam()->setText(QStringLiteral("ёж.png"));
        w.view->Box_DblClick(3);
    });
}

void TestHistory::everyCommand()
{
    QFETCH(Act, act);
    QFETCH(QString, what);
    Window w;
    w.makeKarv();
    const QByteArray saved = w.written(QStringLiteral("saved.karv"));
    QVERIFY(!saved.isEmpty());
    QVERIFY(!w.asksToSave());

    act(w);
    QCOMPARE(w.view->history()->count(), 1);
    QVERIFY(w.s().Changed);
    QVERIFY(viewtest::captionOf(*w.view).endsWith(QLatin1Char('*')));
    QVERIFY(w.asksToSave());
    QCOMPARE(w.view->menuItem("mUndo")->text().remove(QLatin1Char('&')), QStringLiteral("Отменить ") + what);
    QVERIFY(w.view->menuItem("mUndo")->isEnabled());
    QVERIFY(!w.view->menuItem("mRedo")->isEnabled());
    w.compareWindowWithState();
    const QByteArray after = w.written(QStringLiteral("after.karv"));
    QVERIFY(after != saved);
    const int shownAfter = w.view->currentPosition();

    w.view->mUndo_Click();
    QVERIFY(!w.s().Changed);
    QVERIFY(!viewtest::captionOf(*w.view).endsWith(QLatin1Char('*')));
    QVERIFY(!w.asksToSave());
    QCOMPARE(w.view->menuItem("mRedo")->text().remove(QLatin1Char('&')), QStringLiteral("Повторить ") + what);
    QVERIFY(!w.view->menuItem("mUndo")->isEnabled());
    w.compareWindowWithState();
    QCOMPARE(w.written(QStringLiteral("undone.karv")), saved);

    w.view->mRedo_Click();
    QVERIFY(w.s().Changed);
    QVERIFY(w.asksToSave());
    w.compareWindowWithState();
    QCOMPARE(w.view->currentPosition(), shownAfter);
    QCOMPARE(w.written(QStringLiteral("redone.karv")), after);
}

void TestHistory::edgeMovesAreNoSteps_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("shown");
    QTest::newRow("Вверх on the first entry") << QStringLiteral("Lift") << 1;
    QTest::newRow("Вниз on the last entry") << QStringLiteral("Low") << 3;
    QTest::newRow("Вверх on the form row") << QStringLiteral("Lift") << 0;
    QTest::newRow("Вниз on the form row") << QStringLiteral("Low") << 0;
}

// A move that cannot move is no step and changes nothing, as the other commands that alter
// nothing are.
void TestHistory::edgeMovesAreNoSteps()
{
    QFETCH(QString, how);
    QFETCH(int, shown);
    Window w;
    w.makeKarv();
    const QByteArray saved = w.written(QStringLiteral("saved.karv"));
    w.show(shown);
    w.click(how.toLatin1().constData());
    QCOMPARE(w.view->history()->count(), 0);
    QVERIFY(!w.s().Changed);
    QVERIFY(!w.view->menuItem("mUndo")->isEnabled());
    QCOMPARE(w.view->currentPosition(), shown);
    QCOMPARE(w.written(QStringLiteral("after.karv")), saved);
}

// Picture double clicks on the form row and on entries, with a file there and without,
// between moves and typing; walked back to the start and forward again, every place of the
// history has the state and the bytes it had when its step was made, and the boxes show the
// state there.
void TestHistory::pictureDoubleClickWalksBackExactly()
{
    Window w;
    w.makeKarv();
    QDir(w.path(QString())).mkpath(QStringLiteral("Звери"));
    QImage cover(6, 4, QImage::Format_RGB32);
    cover.fill(Qt::green);
    QVERIFY(cover.save(w.path(QStringLiteral("Звери/ёж.png"))));
    auto dbl = [&w](int p, const QString& name) {
        w.show(p);
        w.view->HeadNam()->setText(name);
        w.view->Box_DblClick(3);
    };
    const std::function<void()> steps[] = {
        [&] { dbl(0, QStringLiteral("ёж.png")); },
        [&] { dbl(2, QStringLiteral("нет.png")); },
        [&] { w.show(2); w.click("Lift"); },
        [&] { dbl(1, QStringLiteral("ёж.png")); },
        [&] { w.show(3); w.type(0, QStringLiteral("!")); },
        [&] { dbl(3, QString()); },
        [&] { w.click("AddKarv"); },
        [&] { dbl(0, QStringLiteral("нет.png")); },
        [&] { dbl(4, QStringLiteral("нет.png")); },
    };
    struct Place {
        karv::KarvState state;
        QByteArray bytes;
    };
    auto same = [](const karv::KarvState& a, const karv::KarvState& b) {
        return a.Values == b.Values && a.EntryCount == b.EntryCount && a.EntryOrder == b.EntryOrder
               && a.Format == b.Format && a.TitleBox == b.TitleBox;
    };
    auto boxesShowState = [&w] {
        const int p = w.view->currentPosition();
        for (int b = 1; b <= w.s().BoxCount; ++b) {
            if (w.s().Format(b).Kind == karv::KindList)
                continue;
            const QString& value = p < 1 ? w.s().Format(b).FormValue : w.s().Values(w.s().EntryOrder(p), b);
            if (w.box(b - 1)->Data() != value)
                return false;
        }
        return true;
    };
    QList<Place> places{{w.s(), w.written(QStringLiteral("0.karv"))}};
    for (const auto& step : steps) {
        step();
        QVERIFY(boxesShowState());
        QCOMPARE(w.view->history()->index(), places.size());
        places.append({w.s(), w.written(QStringLiteral("step.karv"))});
    }
    for (int i = int(places.size()) - 2; i >= 0; --i) {
        w.view->mUndo_Click();
        QVERIFY2(boxesShowState(), qPrintable(QString::number(i)));
        QVERIFY2(same(w.s(), places[i].state), qPrintable(QString::number(i)));
        QCOMPARE(w.written(QStringLiteral("undone.karv")), places[i].bytes);
    }
    QVERIFY(!w.s().Changed);
    for (int i = 1; i < places.size(); ++i) {
        w.view->mRedo_Click();
        QVERIFY2(boxesShowState(), qPrintable(QString::number(i)));
        QVERIFY2(same(w.s(), places[i].state), qPrintable(QString::number(i)));
        QCOMPARE(w.written(QStringLiteral("redone.karv")), places[i].bytes);
    }
}

// Undone, a step shows the entry that was shown when it was made, with its values; done
// again, the one shown after it.
void TestHistory::undoShowsWhereTheStepWasMade_data()
{
    QTest::addColumn<int>("shown");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("shownAfter");
    QTest::newRow("remove the last entry") << 3 << "DelKarv" << 2;
    QTest::newRow("remove a middle entry") << 2 << "DelKarv" << 2;
    QTest::newRow("move the last entry up") << 3 << "Lift" << 2;
    QTest::newRow("move the first entry down") << 1 << "Low" << 2;
    QTest::newRow("add after the first entry") << 1 << "AddKarv" << 2;
}

void TestHistory::undoShowsWhereTheStepWasMade()
{
    QFETCH(int, shown);
    QFETCH(QString, button);
    QFETCH(int, shownAfter);
    Window w;
    w.makeKarv();
    w.show(shown);
    const QString title = w.box(0)->Data();
    w.click(button.toLatin1().constData());
    QCOMPARE(w.view->currentPosition(), shownAfter);
    const QString titleAfter = w.box(0)->Data();

    w.view->mUndo_Click();
    QCOMPARE(w.view->currentPosition(), shown);
    QCOMPARE(w.view->KarvList()->currentRow(), shown);
    QCOMPARE(w.box(0)->Data(), title);
    w.view->mRedo_Click();
    QCOMPARE(w.view->currentPosition(), shownAfter);
    QCOMPARE(w.box(0)->Data(), titleAfter);
}

void TestHistory::typingMergesInOneBox()
{
    Window w;
    w.makeKarv();
    const QByteArray saved = w.written(QStringLiteral("saved.karv"));
    w.show(1);
    w.type(0, QStringLiteral("ик"));
    w.type(0, QStringLiteral("!"));
    QCOMPARE(w.view->history()->count(), 1);
    QCOMPARE(w.s().Values(1, 1), QStringLiteral("Котик!"));
    QCOMPARE(w.view->KarvList()->item(1)->text(), QStringLiteral("001 Котик!"));
    // Another entry, then another box: steps of their own.
    w.show(2);
    w.type(0, QStringLiteral("ик"));
    QCOMPARE(w.view->history()->count(), 2);
    w.view->mUndo_Click();
    QCOMPARE(w.s().Values(2, 1), QStringLiteral("Пёс"));
    QCOMPARE(w.box(0)->Data(), QStringLiteral("Пёс"));
    QCOMPARE(w.view->KarvList()->item(2)->text(), QStringLiteral("002 Пёс"));
    w.view->mUndo_Click();
    QCOMPARE(w.view->currentPosition(), 1);
    QCOMPARE(w.box(0)->Data(), QStringLiteral("Кот"));
    QCOMPARE(w.written(QStringLiteral("undone.karv")), saved);
    QVERIFY(!w.s().Changed);

    // Typed back to what it was, the step is gone and the karv is as saved.
    w.type(0, QStringLiteral("ы"));
    QTest::keyClick(w.box(0)->findChild<QLineEdit*>(), Qt::Key_Backspace);
    QCOMPARE(w.view->history()->index(), 0);
    QVERIFY(!w.s().Changed);
}

// Typing that replaces selected text starts a step: one Ctrl+Z gives back exactly what was
// replaced, the typing before it in the same visit included; a second one takes that back.
void TestHistory::typingOverASelectionIsAStepOfItsOwn_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("before");
    QTest::newRow("phrase") << 0 << QStringLiteral("Кот");
    QTest::newRow("text") << 1 << QStringLiteral("строка 1\r\nстрока 2");
}

void TestHistory::typingOverASelectionIsAStepOfItsOwn()
{
    QFETCH(int, slot);
    QFETCH(QString, before);
    Window w;
    w.makeKarv();
    w.show(1);
    auto* line = w.box(slot)->findChild<QLineEdit*>(QStringLiteral("Fras"));
    auto* area = w.box(slot)->findChild<QPlainTextEdit*>(QStringLiteral("Tex"));
    QWidget* control = slot == 0 ? static_cast<QWidget*>(line) : static_cast<QWidget*>(area);
    control->setFocus();
    if (line)
        line->end(false);
    else
        area->moveCursor(QTextCursor::End);
    viewtest::typeText(control, QStringLiteral(" и"));
    QCOMPARE(w.s().Values(1, slot + 1), before + QStringLiteral(" и"));
    if (line)
        line->selectAll();
    else
        area->selectAll();
    viewtest::typeText(control, QStringLiteral("Мурка"));
    QCOMPARE(w.s().Values(1, slot + 1), QStringLiteral("Мурка"));
    w.view->mUndo_Click();
    QCOMPARE(w.s().Values(1, slot + 1), before + QStringLiteral(" и"));
    QCOMPARE(w.box(slot)->Data(), before + QStringLiteral(" и"));
    w.view->mUndo_Click();
    QCOMPARE(w.s().Values(1, slot + 1), before);
    // Typing with nothing selected goes on merging.
    w.view->mRedo_Click();
    w.view->mRedo_Click();
    QCOMPARE(w.s().Values(1, slot + 1), QStringLiteral("Мурка"));
}

void TestHistory::cleanFollowsSaveAndUndo()
{
    Window w;
    w.makeKarv();
    w.show(1);
    w.click("DelKarv");
    w.view->mSave_Click();
    QCOMPARE(w.ask->messages.last().text, QStringLiteral("Сохранено успешно."));
    QVERIFY(!w.s().Changed);
    const QByteArray saved = w.written(QStringLiteral("saved2.karv"));
    w.view->mUndo_Click();
    QVERIFY(w.s().Changed);
    QVERIFY(w.asksToSave());
    QCOMPARE(w.s().EntryCount, 3);
    w.view->mRedo_Click();
    QVERIFY(!w.s().Changed);
    QCOMPARE(w.written(QStringLiteral("redone.karv")), saved);

    // The lock password is no step, but after it no state of the history is the saved one.
    w.ask->strings.enqueue(QStringLiteral("секрет"));
    w.ask->strings.enqueue(QStringLiteral("секрет"));
    w.click("SetPass");
    QVERIFY(w.s().Changed);
    w.view->mUndo_Click();
    w.view->mRedo_Click();
    QVERIFY(w.s().Changed);
    QVERIFY(!w.s().LockPass.isEmpty());
}

void TestHistory::fixedKarvUndoesNothing()
{
    Window w;
    w.makeKarv();
    w.show(1);
    w.click("DelKarv");
    w.click("Locker");
    QVERIFY(!w.s().Editable);
    QVERIFY(!w.view->menuItem("mUndo")->isEnabled());
    w.view->mUndo_Click();
    QCOMPARE(w.s().EntryCount, 2);
    // Fixing is no step.
    QCOMPARE(w.view->history()->count(), 1);
    w.click("Locker");
    QVERIFY(w.view->menuItem("mUndo")->isEnabled());
    w.view->mUndo_Click();
    QCOMPARE(w.s().EntryCount, 3);
}

void TestHistory::newAndLoadStartAnew()
{
    Window w;
    w.makeKarv();
    w.click("AddKarv");
    w.ask->answers.enqueue(Answer::No);
    w.ask->strings.enqueue(QStringLiteral("Пустой"));
    w.view->mNew_Click();
    QCOMPARE(w.view->history()->count(), 0);
    QVERIFY(!w.view->menuItem("mUndo")->isEnabled());
    QVERIFY(!w.s().Changed);
    QCOMPARE(w.s().KarvName, QStringLiteral("Пустой"));

    w.click("AddFrase");
    QCOMPARE(w.view->history()->count(), 1);
    w.ask->answers.enqueue(Answer::No);
    w.ask->files.enqueue(w.path(QStringLiteral("saved.karv")));
    w.view->mLoad_Click();
    QCOMPARE(w.s().KarvName, QStringLiteral("Звери"));
    QCOMPARE(w.view->history()->count(), 0);
    QVERIFY(!w.s().Changed);

    // An import replaces the karv as a load does, but what it made is saved nowhere yet.
    w.click("AddFrase");
    {
        QFile table(w.path(QStringLiteral("table.csv")));
        QVERIFY(table.open(QIODevice::WriteOnly));
        table.write("\xD0\x98\xD0\xBC\xD1\x8F,Year\r\nCat,2001\r\n");
    }
    w.ask->answers.enqueue(Answer::No);
    w.ask->files.enqueue(w.path(QStringLiteral("table.csv")));
    w.view->mImport_Click();
    QCOMPARE(w.s().EntryCount, 1);
    QCOMPARE(w.view->history()->count(), 0);
    QVERIFY(!w.view->menuItem("mUndo")->isEnabled());
    QVERIFY(w.s().Changed);
    QVERIFY(w.asksToSave());
}

// Cancelling the open dialog leaves the karv and its history as they were.
void TestHistory::cancelledLoadKeepsTheKarv()
{
    Window w;
    w.makeKarv();
    w.show(1);
    w.click("DelKarv");
    w.ask->answers.enqueue(Answer::No);
    w.view->mLoad_Click();
    QCOMPARE(w.s().EntryCount, 2);
    QCOMPARE(w.s().BoxCount, 4);
    QVERIFY(w.s().Changed);
    QCOMPARE(w.view->history()->count(), 1);
}

// Ctrl+Z in a box's edit line undoes the karv's step, not the line's own typing.
void TestHistory::undoKeysInABox()
{
    Window w;
    w.makeKarv();
    w.view->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.view.get()));
    w.show(1);
    w.click("DelKarv");
    w.show(1);
    w.type(0, QStringLiteral("ы"));
    QLineEdit* line = w.box(0)->findChild<QLineEdit*>();
    QTest::keyClick(line, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w.s().Values(w.s().EntryOrder(1), 1), QStringLiteral("Пёс"));
    QTest::keyClick(line, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w.s().EntryCount, 3);
    QTest::keyClick(line, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(w.s().EntryCount, 2);
    QTest::keyClick(line, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(w.s().Values(w.s().EntryOrder(1), 1), QStringLiteral("Пёсы"));
    // Nothing left to redo: the key does not reach the line's own undo either.
    QTest::keyClick(line, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(line->text(), QStringLiteral("Пёсы"));
}

// 1,000 steps on a karv of 500 entries and 50 boxes: typing into entries, adding, removing
// and moving entries. Then steps that each move 49 columns of values, which the budget lets
// go of from the oldest on.
void TestHistory::boundOnAFullKarv()
{
    Window w;
    benchkarv::fill(*w.view, karv::MaxEntries - 10, 20);
    std::size_t karvBytes = sizeof(karv::KarvState);
    for (int r = 1; r <= karv::MaxEntries; ++r)
        for (int b = 1; b <= karv::MaxBoxes; ++b)
            karvBytes += sizeof(QString) + std::size_t(w.s().Values(r, b).size()) * sizeof(QChar);
    w.view->clearHistory();
    QRandomGenerator random(5);
    for (int i = 0; i < 1000; ++i) {
        const int p = 1 + random.bounded(w.s().EntryCount);
        switch (i % 4) {
        case 0:
            w.view->runCommand(QStringLiteral("ввод"), [&](karv::KarvState& s) {
                return karv::storeValue(s, p, 2, QStringLiteral("текст %1").arg(i));
            });
            break;
        case 1: w.show(p); w.click("AddKarv"); break;
        case 2: w.show(p); w.click("DelKarv"); break;
        default: w.show(std::min<int>(p, w.s().EntryCount - 1)); w.click("Low"); break;
        }
    }
    QCOMPARE(w.view->history()->count(), 1000);
    const std::size_t steps = w.view->historyBytes();
    qInfo("A full karv holds %zu bytes; 1,000 steps on it hold %zu bytes (%.2f times).",
          karvBytes, steps, double(steps) / double(karvBytes));
    QVERIFY(steps < 2 * karvBytes);

    // Each removal of box 1 moves 49 columns of 490 entries.
    w.show(0);
    for (int i = 0; i < 20; ++i)
        w.view->runCommand(QStringLiteral("удаление поля"), [](karv::KarvState& s) {
            return layout::removeBox(s, 1).has_value();
        });
    const std::size_t held = w.view->historyBytes();
    qInfo("After 20 removals of a box the history holds %zu bytes (budget %zu).", held,
          w.view->historyBudget());
    // The newest step is kept whole beside the budget; it moved 48 columns of 490 values.
    QVERIFY(held <= w.view->historyBudget() + std::size_t(48 * 490) * (sizeof(karvchange::Cell) + 100));
    int undone = 0;
    while (w.view->canUndo()) {
        w.view->mUndo_Click();
        ++undone;
    }
    QVERIFY(undone >= 1);
    QVERIFY(undone < 20);
    QVERIFY(w.s().BoxCount < 50);
    QVERIFY(!w.view->menuItem("mUndo")->isEnabled());
}

// A single step larger than the whole budget (a note of some 12 MB emptied, on a karv that is
// small again after it) is still the one Ctrl+Z takes back; only older steps make room.
void TestHistory::newestStepKeptBeyondTheBudget()
{
    Window w;
    w.makeKarv();
    const QString huge(qsizetype(6'000'000), QLatin1Char('x'));
    w.show(1);
    for (const QString& note : {huge, QString()})
        w.view->runCommand(QStringLiteral("ввод"), [&](karv::KarvState& s) {
            return karv::storeValue(s, 1, 2, note);
        });
    QCOMPARE(w.view->history()->count(), 2);
    QVERIFY(w.view->canUndo());
    QVERIFY(w.view->historyBytes() > w.view->historyBudget());
    w.view->mUndo_Click();
    QCOMPARE(w.s().Values(w.s().EntryOrder(1), 2).size(), huge.size());
    w.view->mRedo_Click();
    QVERIFY(w.s().Values(w.s().EntryOrder(1), 2).isEmpty());
}

QTEST_MAIN(TestHistory)
#include "tst_history_widget.moc"
