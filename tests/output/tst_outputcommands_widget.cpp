// The output, counting and search commands on the real window: what they ask, what they
// write and what they show, and how they fail.

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <sys/resource.h>

#include "karv/karvexport.h"
#include "karv/textborder.h"
#include "support/filelines.h"
#include "support/folderwindow.h"
#include "support/viewfixture.h"
#include "support/filesizelimit.h"

namespace {

using Answer = Prompter::Answer;
using Buttons = Prompter::Buttons;
using filetest::contentOf;

const QChar Sep(11);

// The window started in a folder of its own, holding a karv of a title box Имя, a list
// Дети, a text Заметки and a picture Фото, with three entries.
struct Window : foldertest::InFolder, viewtest::Window {
    Window()
    {
        makeKarv({QStringLiteral("Анна"), QStringLiteral("Борис"), QString()});
    }

    const karv::KarvState& s() { return view.state(); }
    void trigger(const char* name) { view.menuItem(name)->trigger(); }

    void makeKarv(const QStringList& titles, bool titled = true)
    {
        view.Reset();
        karvtest::KarvBuilder k;
        k.box(karv::KindPhrase, QStringLiteral("Имя"), 2400, 1200)
            .box(karv::KindList, QStringLiteral("Дети"), 5400, 1200)
            .box(karv::KindText, QStringLiteral("Заметки"), 2400, 2400)
            .box(karv::KindPicture, QStringLiteral("Фото"), 5400, 3600)
            .title(titled ? 1 : karv::NoTitleBox);
        for (const QString& title : titles)
            k.entry({title, QString(Sep) + "Оля" + Sep + "Петя",
                     QStringLiteral("строка 1\r\nстрока 2"), QStringLiteral(".\\New\\cat.bmp")});
        view.open(k);
    }

    QStringList fileLines(const QString& name)
    {
        const QString text = textborder::fromCp1251(contentOf(path(name)));
        QStringList lines = text.split(QStringLiteral("\r\n"));
        if (lines.last().isEmpty())
            lines.removeLast();
        else
            lines << QStringLiteral("<no line end at the end>");
        return lines;
    }
};

// The texts after a header line of the list and the text fields of one entry.
const QStringList EntryFields{"\tДети", "\tОля", "\tПетя", "", "\tЗаметки", "строка 1",
                              "строка 2"};

} // namespace

class TestOutputCommands : public QObject {
    Q_OBJECT

private slots:
    void outputsWriteThroughTheDialog_data();
    void outputsWriteThroughTheDialog();
    void tofileKeepsTheChosenName();
    void closedDialogsWriteNothing_data();
    void closedDialogsWriteNothing();
    void fieldsDialogListsTheHeadersInOutputOrder();
    void picturesAreLeftOutByTheControlsKind();
    void failedWriteKeepsTheOldFile_data();
    void failedWriteKeepsTheOldFile();
    void unwritableCharacterIsNamedBeforeAnyFile();
    void countingMessages_data();
    void countingMessages();
    void countingNeedsATitleBox();
    void reportAsksAndWrites_data();
    void reportAsksAndWrites();
    void find_data();
    void find();
    void retypedListReadsAlikeEverywhere();
};

void TestOutputCommands::outputsWriteThroughTheDialog_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("position");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("success");

    QTest::newRow("short list") << "mShortList" << 2
                                << QStringList{"3 записей в карве.", "", "001 Анна", "002 Борис",
                                               "003 "}
                                << QStringLiteral("Вывод успешный.");
    QTest::newRow("detailed list, every line chosen")
        << "mLongList" << 0
        << QStringList{"3 записей в карве.", ""} + QStringList{"001 Анна"} + EntryFields
               + QStringList{"", "002 Борис"} + EntryFields + QStringList{"", "003 "}
               + EntryFields + QStringList{""}
        << QStringLiteral("Вывод успешен.");
    QTest::newRow("this entry") << "mThisEntry" << 2
                                << QStringList{"002 Борис"} + EntryFields + QStringList{""}
                                << QStringLiteral("Вывод успешный");
}

void TestOutputCommands::outputsWriteThroughTheDialog()
{
    QFETCH(QString, command);
    QFETCH(int, position);
    QFETCH(QStringList, lines);
    QFETCH(QString, success);

    Window w;
    w.view.selectPosition(position);
    w.view.document().markSaved();
    w.ask->fields.enqueue(QList<int>{0, 1, 2, 3});
    w.ask->files.enqueue(w.path(QStringLiteral("out.txt")));
    w.trigger(command.toLatin1().constData());

    QCOMPARE(w.ask->fileRequests.size(), 1);
    QVERIFY(w.ask->fileRequests[0].save);
    QCOMPARE(w.ask->fileRequests[0].name, QStringLiteral("*.txt"));
    QCOMPARE(w.fileLines(QStringLiteral("out.txt")), lines);
    QCOMPARE(w.ask->texts(), QStringList{success});
    QVERIFY(!w.s().Changed);
    QCOMPARE(w.view.currentPosition(), position);
}

void TestOutputCommands::tofileKeepsTheChosenName()
{
    Window w;
    w.ask->files.enqueue(w.path(QStringLiteral("first.txt")));
    w.trigger("mShortList");
    w.ask->answers.enqueue(Answer::Yes);
    w.trigger("mStats");
    QCOMPARE(w.ask->fileRequests.size(), 2);
    QCOMPARE(w.ask->fileRequests[1].name, w.path(QStringLiteral("first.txt")));
    QVERIFY(w.ask->fileRequests[1].save);
    QCOMPARE(QDir::currentPath(), w.s().StartDir);
}

void TestOutputCommands::closedDialogsWriteNothing_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("fieldsClosed");
    QTest::addColumn<int>("fileDialogs");

    QTest::newRow("short list, file dialog cancelled") << "mShortList" << 1 << false << 1;
    QTest::newRow("detailed list, fields dialog closed") << "mLongList" << 1 << true << 0;
    QTest::newRow("detailed list, file dialog cancelled") << "mLongList" << 1 << false << 1;
    QTest::newRow("this entry, file dialog cancelled") << "mThisEntry" << 1 << false << 1;
    QTest::newRow("this entry on the form row asks nothing") << "mThisEntry" << 0 << false << 0;
}

void TestOutputCommands::closedDialogsWriteNothing()
{
    QFETCH(QString, command);
    QFETCH(int, position);
    QFETCH(bool, fieldsClosed);
    QFETCH(int, fileDialogs);

    Window w;
    w.view.selectPosition(position);
    if (!fieldsClosed)
        w.ask->fields.enqueue(QList<int>{});
    w.trigger(command.toLatin1().constData());
    QCOMPARE(w.ask->fileRequests.size(), fileDialogs);
    QVERIFY(w.ask->messages.isEmpty());
    QCOMPARE(QDir(w.dir.path()).entryList(QDir::Files), QStringList{});
}

void TestOutputCommands::fieldsDialogListsTheHeadersInOutputOrder()
{
    Window w;
    doortest::order(w.view, {3, 1, 4, 2});
    // Lines 0 and 3 stand for output positions 1 and 4: the boxes Заметки and Дети.
    w.ask->fields.enqueue(QList<int>{3, 0});
    w.ask->files.enqueue(w.path(QStringLiteral("long.txt")));
    w.trigger("mLongList");
    QCOMPARE(w.ask->fieldRequests,
             (QList<QStringList>{{"Заметки", "Имя", "Фото", "Дети"}}));
    QCOMPARE(w.fileLines(QStringLiteral("long.txt")).mid(2, 9),
             (QStringList{"001 Анна", "\tЗаметки", "строка 1", "строка 2", "\tДети", "\tОля",
                          "\tПетя", "", ""}));
}

// While the layout is edited the box table is only a snapshot: a box retyped to a picture
// is left out of this entry by what its control shows, not by its stale record.
void TestOutputCommands::picturesAreLeftOutByTheControlsKind()
{
    Window w;
    w.view.Box(1)->setBoxType(karv::KindPicture);
    QCOMPARE(w.s().Format(2).Kind, karv::KindList);
    w.view.selectPosition(1);
    w.ask->files.enqueue(w.path(QStringLiteral("one.txt")));
    w.trigger("mThisEntry");
    QCOMPARE(w.fileLines(QStringLiteral("one.txt")),
             (QStringList{"001 Анна", "\tЗаметки", "строка 1", "строка 2", ""}));
}

void TestOutputCommands::failedWriteKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("notWritten");
    QTest::addColumn<bool>("sizeLimit");

    for (bool limit : {true, false}) {
        const char* how = limit ? "file size limit" : "no such folder";
        QTest::addRow("short list, %s", how) << "mShortList" << "Вывод не сделан." << limit;
        QTest::addRow("report, %s", how) << "mStats" << "Отчёт не сохранён." << limit;
    }
}

void TestOutputCommands::failedWriteKeepsTheOldFile()
{
    QFETCH(QString, command);
    QFETCH(QString, notWritten);
    QFETCH(bool, sizeLimit);

    Window w;
    const QString long1 = QString(5000, QChar(u'ж'));
    w.makeKarv({long1, long1});
    QFile plain(w.path(QStringLiteral("plain")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    QCOMPARE(plain.write("old"), 3);
    plain.close();
    const QString target = w.path(sizeLimit ? QStringLiteral("plain")
                                            : QStringLiteral("plain/out.txt"));
    w.ask->files.enqueue(target);
    w.ask->answers.enqueue(Answer::Yes);   // the report's question

    {
        const std::optional<filetest::FileSizeLimit> limit =
            sizeLimit ? std::make_optional<filetest::FileSizeLimit>(4096) : std::nullopt;
        QVERIFY(!limit || limit->set());
        w.trigger(command.toLatin1().constData());
    }

    QCOMPARE(contentOf(w.path(QStringLiteral("plain"))), QByteArray("old"));
    // The message names the reason.
    const QString failed = QStringLiteral("Не удалось записать файл «%1»: %2. ")
                               .arg(QDir::toNativeSeparators(target),
                                    sizeLimit ? QStringLiteral("файл больше, чем разрешено записывать")
                                              : QStringLiteral("такой папки нет"))
                           + notWritten;
    QCOMPARE(w.ask->texts().last(), failed);
    QVERIFY(!w.ask->texts().join('|').contains(QStringLiteral("Вывод успеш")));
    QCOMPARE(QDir(w.dir.path()).entryList(QDir::Files), QStringList{"plain"});
}

void TestOutputCommands::unwritableCharacterIsNamedBeforeAnyFile()
{
    Window w;
    doortest::store(w.view, 2, 3, QStringLiteral("галочка ✓"));
    w.ask->fields.enqueue(QList<int>{2});
    w.trigger("mLongList");
    QVERIFY(w.ask->fileRequests.isEmpty());
    QCOMPARE(w.ask->texts(),
             QStringList{"Запись 2, поле «Заметки»: символа «✓» (U+2713) нет в кодировке "
                         "Windows-1251 текстового файла. Замените его и повторите вывод."});
    // The short list does not hold that field and is written.
    w.ask->files.enqueue(w.path(QStringLiteral("short.txt")));
    w.trigger("mShortList");
    QCOMPARE(w.ask->texts().last(), QStringLiteral("Вывод успешный."));
}

void TestOutputCommands::countingMessages_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<std::optional<QString>>("typed");
    QTest::addColumn<QStringList>("texts");

    QTest::newRow("occurrences") << "mCount" << std::optional<QString>(QStringLiteral(" ан+бор"))
                                 << QStringList{"Найдено 2 вхождений (66.66%)."};
    QTest::newRow("occurrences, prompt closed") << "mCount" << std::optional<QString>()
                                                << QStringList{};
    QTest::newRow("empty") << "mEmpty" << std::optional<QString>()
                           << QStringList{"Найдено 1 пустых (33.33%)."};
    QTest::newRow("non-empty") << "mFull" << std::optional<QString>()
                               << QStringList{"Найдено 2 непустых (66.66%)."};
}

void TestOutputCommands::countingMessages()
{
    QFETCH(QString, command);
    QFETCH(std::optional<QString>, typed);
    QFETCH(QStringList, texts);

    Window w;
    w.ask->strings.enqueue(typed);
    w.trigger(command.toLatin1().constData());
    QCOMPARE(w.ask->texts(), texts);
    if (command == QStringLiteral("mCount")) {
        QCOMPARE(w.ask->requests.size(), 1);
        QCOMPARE(w.ask->requests[0].caption, QString());
        QCOMPARE(w.ask->requests[0].label, QStringLiteral("Слова для подсчёта (через +):"));
    }
    QVERIFY(!w.s().Changed);
}

void TestOutputCommands::countingNeedsATitleBox()
{
    Window w;
    w.makeKarv({QStringLiteral("кот"), QString()}, false);
    w.ask->strings.enqueue(QStringLiteral("кот"));
    for (const char* command : {"mCount", "mEmpty", "mFull", "mStats"})
        w.trigger(command);
    QVERIFY(w.ask->messages.isEmpty());
    QVERIFY(w.ask->requests.isEmpty());
    QVERIFY(w.ask->fileRequests.isEmpty());
}

void TestOutputCommands::reportAsksAndWrites_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::newRow("yes writes the report") << Answer::Yes;
    QTest::newRow("no writes nothing") << Answer::No;
}

void TestOutputCommands::reportAsksAndWrites()
{
    QFETCH(Answer, answer);
    Window w;
    w.makeKarv({QStringLiteral("Кот"), QStringLiteral("кот"), QString(), QStringLiteral("Пёс"),
                QStringLiteral("КОТ")});
    w.ask->answers.enqueue(answer);
    w.ask->files.enqueue(w.path(QStringLiteral("report.txt")));
    w.trigger("mStats");

    QCOMPARE(w.ask->messages.size(), 1);
    QCOMPARE(w.ask->messages[0].title, QStringLiteral("Сохранить?"));
    QCOMPARE(w.ask->messages[0].buttons, Buttons::YesNo);
    QCOMPARE(w.ask->messages[0].text,
             QStringLiteral("Кот: 3 (60%).\r\nПустые: 1 (20%).\r\nПёс: 1 (20%)."));
    if (answer == Answer::Yes) {
        QCOMPARE(w.ask->fileRequests.size(), 1);
        QVERIFY(w.ask->fileRequests[0].save);
        QCOMPARE(w.fileLines(QStringLiteral("report.txt")),
                 (QStringList{"Кот: 3 (60%).", "Пустые: 1 (20%).", "Пёс: 1 (20%)."}));
    } else {
        QVERIFY(w.ask->fileRequests.isEmpty());
        QVERIFY(!QFile::exists(w.path(QStringLiteral("report.txt"))));
    }
}

void TestOutputCommands::find_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<std::optional<QString>>("typed");
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("beeps");

    QTest::newRow("case ignored, after the current") << 0 << std::optional<QString>("БОР") << 2 << 0;
    QTest::newRow("wraps around") << 3 << std::optional<QString>("анна") << 1 << 0;
    QTest::newRow("the number is searched too") << 1 << std::optional<QString>("003") << 3 << 0;
    QTest::newRow("empty text: the next entry") << 1 << std::optional<QString>("") << 2 << 0;
    QTest::newRow("no match beeps") << 2 << std::optional<QString>("кот") << 2 << 1;
    QTest::newRow("prompt closed: nothing") << 2 << std::optional<QString>() << 2 << 0;
}

void TestOutputCommands::find()
{
    QFETCH(int, from);
    QFETCH(std::optional<QString>, typed);
    QFETCH(int, selected);
    QFETCH(int, beeps);

    Window w;
    w.view.selectPosition(from);
    w.view.document().setSearchWord(QStringLiteral("прежнее"));
    w.ask->strings.enqueue(typed);
    w.click(QStringLiteral("Find"));
    QCOMPARE(w.ask->requests.size(), 1);
    QCOMPARE(w.ask->requests[0].label, QStringLiteral("Искать:"));
    QCOMPARE(w.view.currentPosition(), selected);
    QCOMPARE(w.ask->beeps, beeps);
    QCOMPARE(w.s().SearchWord, typed.value_or(QStringLiteral("прежнее")));
}

// A phrase box retyped to a list keeps the entries' values as they were, without the list
// separator in front. The box shows such a value as one item, and "Эту запись", "Детальный
// список" and karvtool's export write that same item.
void TestOutputCommands::retypedListReadsAlikeEverywhere()
{
    Window w;
    w.view.Reset();
    w.view.HeadNam()->setText(QStringLiteral("Name"));
    w.click(QStringLiteral("AddFrase"));
    w.view.HeadNam()->setText(QStringLiteral("Kids"));
    w.click(QStringLiteral("AddFrase"));
    w.click(QStringLiteral("AddKarv"));
    w.view.Box(0)->setData(QStringLiteral("Ivan"));
    w.view.Box(1)->setData(QStringLiteral("Masha"));
    w.view.selectPosition(0);
    w.view.HeadNam()->setText(QString());
    w.view.document().setMenuBox(1);
    w.view.mTyp_Click(karv::KindList);
    w.view.selectPosition(1);
    QCOMPARE(w.s().Values(1, 2), QStringLiteral("Masha"));
    QCOMPARE(w.view.Box(1)->ListCount(), 1);
    QCOMPARE(w.view.Box(1)->Listing(1), QStringLiteral("Masha"));

    w.ask->files.enqueue(w.path(QStringLiteral("entry.txt")));
    w.trigger("mThisEntry");
    QCOMPARE(contentOf(w.path(QStringLiteral("entry.txt"))),
             QByteArray("001 Ivan\r\n\tKids\r\n\tMasha\r\n\r\n"));
    w.ask->fields.enqueue(QList<int>{1});
    w.ask->files.enqueue(w.path(QStringLiteral("long.txt")));
    w.trigger("mLongList");
    QCOMPARE(contentOf(w.path(QStringLiteral("long.txt"))),
             QByteArray("1 \xE7\xE0\xEF\xE8\xF1\xE5\xE9 \xE2 \xEA\xE0\xF0\xE2\xE5.\r\n\r\n"
                        "001 Ivan\r\n\tKids\r\n\tMasha\r\n\r\n\r\n"));
    w.view.GetFormat();
    QCOMPARE(karvexport::cellText(w.s(), 1, 2), QStringLiteral("Masha"));
}

QTEST_MAIN(TestOutputCommands)
#include "tst_outputcommands_widget.moc"
