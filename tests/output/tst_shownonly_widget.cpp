// The lists and counts of the entries a filter shows, on the real window: the question and
// its three answers, the bytes written for a filtered and an unfiltered karv, the counting
// over the entries shown; and "Посчитать по полю…", the report of any box.

#include <QAction>
#include <QUndoStack>
#include <QtTest>

#include "karv/textborder.h"
#include "output/textoutput.h"
#include "support/filelines.h"
#include "support/folderwindow.h"
#include "support/libraryfixture.h"

namespace {

using Answer = Prompter::Answer;
using Buttons = Prompter::Buttons;
using filetest::contentOf;
using librarytest::Sep;

const QString Question = QStringLiteral("Только показанные записи (2) или все (4)?");

struct Shelf : foldertest::InFolder, librarytest::Library {
    void trigger(const char* name) { view.menuItem(name)->trigger(); }
    QByteArray bytes(const QString& text) { return textborder::toCp1251(text); }
    int questions() const
    {
        int n = 0;
        for (const auto& m : ask->messages)
            n += m.buttons == Buttons::ShownAllCancel ? 1 : 0;
        return n;
    }
};

// The detailed list of every field: the Толстой books, as the filter "толст" shows them.
const QString TolstoyLong = QStringLiteral(
    "2 записей в карве.\r\n"
    "\r\n"
    "001 Война и мир\r\n"
    "\tАвтор\tТолстой\r\n"
    "\tГод\t1869\r\n"
    "\tЖанры\r\n"
    "\tроман\r\n"
    "\tэпопея\r\n"
    "\r\n"
    "\tЗаметки\r\n"
    "Четыре тома\r\n"
    "и эпилог\r\n"
    "\r\n"
    "003 Анна Каренина\r\n"
    "\tАвтор\tТолстой\r\n"
    "\tЖанры\r\n"
    "\tроман\r\n"
    "\r\n"
    "\r\n");

const QString AllShort = QStringLiteral("4 записей в карве.\r\n\r\n001 Война и мир\r\n"
                                        "002 Вишнёвый сад\r\n003 Анна Каренина\r\n004 Бесы\r\n");

} // namespace

class TestShownOnly : public QObject {
    Q_OBJECT

private slots:
    void listsOfTheEntriesShown_data();
    void listsOfTheEntriesShown();
    void withoutAFilterNothingIsAsked();
    void countsOfTheEntriesShown();
    void countByAnyBox_data();
    void countByAnyBox();
    void countByABoxSavesTheReport();
};

void TestShownOnly::listsOfTheEntriesShown_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("written");   // empty: no file

    QTest::newRow("short list, shown")
        << "mShortList" << Answer::Yes
        << QStringLiteral("2 записей в карве.\r\n\r\n001 Война и мир\r\n003 Анна Каренина\r\n");
    QTest::newRow("short list, all") << "mShortList" << Answer::No << AllShort;
    QTest::newRow("short list, cancelled") << "mShortList" << Answer::Cancel << QString();
    QTest::newRow("detailed list, shown") << "mLongList" << Answer::Yes << TolstoyLong;
    QTest::newRow("detailed list, cancelled") << "mLongList" << Answer::Cancel << QString();
}

void TestShownOnly::listsOfTheEntriesShown()
{
    QFETCH(QString, command);
    QFETCH(Answer, answer);
    QFETCH(QString, written);
    Shelf w;
    w.view.Filter()->setText(QStringLiteral("толст"));
    w.ask->answers.enqueue(answer);
    w.ask->fields.enqueue(QList<int>{0, 1, 2, 3, 4, 5});
    w.ask->files.enqueue(w.path(QStringLiteral("out.txt")));
    w.trigger(command.toLatin1());
    QCOMPARE(w.ask->messages.first().text, Question);
    QCOMPARE(w.ask->messages.first().buttons, Buttons::ShownAllCancel);
    QCOMPARE(w.ask->messages.first().title, QStringLiteral("Ordolin"));
    if (written.isEmpty()) {
        // Cancelled: neither the fields nor a file were asked for.
        QVERIFY(w.ask->fileRequests.isEmpty());
        QVERIFY(w.ask->fieldRequests.isEmpty());
        QVERIFY(!QFile::exists(w.path(QStringLiteral("out.txt"))));
        return;
    }
    QCOMPARE(contentOf(w.path(QStringLiteral("out.txt"))), w.bytes(written));
    // The filter stays and the karv is untouched.
    QCOMPARE(w.view.Filter()->text(), QStringLiteral("толст"));
    QVERIFY(!w.view.state().Changed);
}

// Without a filter, or with one that hides nothing, the lists are those of the whole karv.
void TestShownOnly::withoutAFilterNothingIsAsked()
{
    for (const QString& filter : {QString(), QStringLiteral("о")}) {
        Shelf w;
        w.view.Filter()->setText(filter);
        w.ask->files.enqueue(w.path(QStringLiteral("short.txt")));
        w.trigger("mShortList");
        QCOMPARE(w.questions(), 0);
        QCOMPARE(contentOf(w.path(QStringLiteral("short.txt"))), w.bytes(AllShort));
        QCOMPARE(w.ask->texts(), QStringList{QStringLiteral("Вывод успешный.")});
        w.ask->fields.enqueue(QList<int>{0, 1, 2, 3, 4, 5});
        w.ask->files.enqueue(w.path(QStringLiteral("long.txt")));
        w.trigger("mLongList");
        QCOMPARE(w.questions(), 0);
        QList<output::OutputBox> boxes;
        for (int slot = 0; slot < 6; ++slot)
            boxes.append({w.box(slot)->Header(), w.box(slot)->BoxType()});
        QCOMPARE(contentOf(w.path(QStringLiteral("long.txt"))),
                 output::fileBytes(output::longList(w.view.state(), boxes, {1, 2, 3, 4, 5, 6}).text));
    }
}

void TestShownOnly::countsOfTheEntriesShown()
{
    Shelf w;
    w.view.selectPosition(1);
    w.fras(0)->setText(QString());   // Война и мир loses its title: one empty of the two shown
    w.view.Filter()->setText(QStringLiteral("толст"));
    for (Answer a : {Answer::Yes, Answer::Ok, Answer::No, Answer::Ok, Answer::Yes, Answer::Ok,
                     Answer::Yes, Answer::No, Answer::Cancel})
        w.ask->answers.enqueue(a);
    w.trigger("mEmpty");
    w.trigger("mEmpty");
    w.trigger("mFull");
    w.trigger("mStats");
    w.ask->strings.enqueue(QStringLiteral("анна"));
    w.trigger("mCount");
    QCOMPARE(w.ask->texts(),
             (QStringList{Question, QStringLiteral("Найдено 1 пустых (50%)."),
                          Question, QStringLiteral("Найдено 1 пустых (25%)."),
                          Question, QStringLiteral("Найдено 1 непустых (50%)."),
                          Question, QStringLiteral("Пустые: 1 (50%).\r\nАнна Каренина: 1 (50%)."),
                          Question}));
    // Cancelled: the words were not asked for.
    QVERIFY(w.ask->requests.isEmpty());
}

void TestShownOnly::countByAnyBox_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("report");

    QTest::newRow("author") << "mCountBox(2)"
                            << QStringLiteral("Толстой: 2 (50%).\r\nЧехов: 1 (25%).\r\n"
                                              "Достоевский: 1 (25%).");
    QTest::newRow("genres, a list by its items")
        << "mCountBox(4)"
        << QStringLiteral("роман: 2 (50%).\r\nэпопея: 1 (25%).\r\nпьеса: 1 (25%).\r\n"
                          "Пустые: 1 (25%).");
    QTest::newRow("year, a number box") << "mCountBox(3)"
                                        << QStringLiteral("1869: 1 (25%).\r\n1904: 1 (25%).\r\n"
                                                          "Пустые: 1 (25%).\r\n872: 1 (25%).");
}

// The box is chosen from its header; the title box stays; the report is that of the title
// count, with its title and buttons.
void TestShownOnly::countByAnyBox()
{
    QFETCH(QString, box);
    QFETCH(QString, report);
    Shelf w;
    const int steps = w.view.history()->count();
    w.ask->choices.enqueue(box);
    w.trigger("mCountBy");
    QCOMPARE(w.ask->popupItems.size(), 1);
    QCOMPARE(w.ask->popupItems.first().mid(0, 5),
             (QStringList{"Название", "Автор", "Год", "Жанры", "Заметки"}));
    QCOMPARE(w.ask->messages.size(), 1);
    QCOMPARE(w.ask->messages.first().text, report);
    QCOMPARE(w.ask->messages.first().title, QStringLiteral("Сохранить?"));
    QCOMPARE(w.ask->messages.first().buttons, Buttons::YesNo);
    QCOMPARE(w.view.state().TitleBox, 1);
    QCOMPARE(w.view.history()->count(), steps);
    QVERIFY(!w.view.state().Changed);
    // With a filter: the question first, then the count of the books shown.
    w.ask->messages.clear();
    w.view.Filter()->setText(QStringLiteral("толст"));
    w.ask->choices.enqueue(QStringLiteral("mCountBox(2)"));
    w.ask->answers.enqueue(Answer::Yes);
    w.trigger("mCountBy");
    QCOMPARE(w.ask->texts(), (QStringList{Question, QStringLiteral("Толстой: 2 (100%).")}));
}

void TestShownOnly::countByABoxSavesTheReport()
{
    Shelf w;
    w.ask->choices.enqueue(QStringLiteral("mCountBox(2)"));
    w.ask->answers.enqueue(Answer::Yes);
    w.ask->files.enqueue(w.path(QStringLiteral("authors.txt")));
    w.trigger("mCountBy");
    QCOMPARE(contentOf(w.path(QStringLiteral("authors.txt"))),
             w.bytes(QStringLiteral("Толстой: 2 (50%).\r\nЧехов: 1 (25%).\r\nДостоевский: 1 (25%).\r\n")));
    // A popup closed without a choice counts nothing.
    w.ask->messages.clear();
    w.trigger("mCountBy");
    QVERIFY(w.ask->messages.isEmpty());
}

QTEST_MAIN(TestShownOnly)
#include "tst_shownonly_widget.moc"
