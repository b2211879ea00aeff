// The karv commands on the real window: the unsaved-changes prompt, save and save as, load,
// naming, new, about, and the failures of writing and reading.

#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <sys/resource.h>

#include "databox/databox.h"
#include "karv/karvfile.h"
#include "karv/lockpass.h"
#include "karv/textborder.h"
#include "window/view.h"
#include "support/caption.h"
#include "support/boxfixture.h"
#include "support/filelines.h"
#include "support/folderwindow.h"
#include "support/scriptedprompter.h"
#include "support/filesizelimit.h"

namespace {

using Answer = Prompter::Answer;
using filetest::contentOf;
using filetest::linesOf;

const QString AskToSave = QStringLiteral("Карв был изменён. Сохранить?");
const QString Saved = QStringLiteral("Сохранено успешно.");
const QString Migration = QStringLiteral(
    "При переходе в новую версию необходимо дать карву имя и переместить картинки в папку "
    "с тем же названием.");

// A file dialog that leaves the process in another folder, as a real one may.
class WanderingPrompter : public ScriptedPrompter {
public:
    std::optional<QString> openFileName(const QString& startDir, const QString& name) override
    {
        QDir::setCurrent(QDir::rootPath());
        return ScriptedPrompter::openFileName(startDir, name);
    }
    std::optional<QString> saveFileName(const QString& startDir, const QString& name) override
    {
        QDir::setCurrent(QDir::rootPath());
        return ScriptedPrompter::saveFileName(startDir, name);
    }
};

// A window started in a folder of its own, with a name box, a picture box and two entries.
struct Window : foldertest::FolderWindow<WanderingPrompter> {
    void makeKarv(const QStringList& pictures = {QStringLiteral(".\\Old\\cat.bmp"), QString()})
    {
        view->Reset();
        s().KarvName = QStringLiteral("Old");
        s().BoxCount = 2;
        s().Format(1) = {karv::KindPhrase, QStringLiteral("Имя"), 1, QString(), 200, 1200};
        s().Format(2) = {karv::KindPicture, QStringLiteral("Фото"), 1, QString(), 3000, 1200};
        s().TitleBox = 1;
        view->Organize();
        const QStringList names = {QStringLiteral("Анна"), QStringLiteral("Борис"),
                                   QStringLiteral("Вера")};
        for (int p = 1; p <= pictures.size(); ++p) {
            karv::insertEntryAfter(s(), p - 1);
            s().Values(p, 1) = names.at(p - 1);
            s().Values(p, 2) = pictures.at(p - 1);
        }
        view->rebuildList();
        view->selectPosition(0);
        s().Changed = true;
    }

    // Saves through the dialog into `name`; the karv is then unchanged.
    void saveAs(const QString& name)
    {
        ask->files.enqueue(path(name));
        view->mSaveAs_Click();
        QVERIFY(!s().Changed);
    }

    // A karv with a box of every kind, values that are hard to store, and three entries,
    // each of which has been shown in the boxes once, as browsing does.
    void makeRichKarv()
    {
        const QChar sep(11);
        view->Reset();
        s().KarvName = QStringLiteral("Книги \"редкие\", 2-е");
        const struct {
            int kind;
            const char* header;
            int pose;
            QString form;
        } boxes[] = {
            {karv::KindWord, "Слово", 2, QStringLiteral("слово")},
            {karv::KindPhrase, "Имя, \"прозвище\"", 5, QStringLiteral("  фраза, \"в кавычках\"\t")},
            {karv::KindText, "Заметки", 12, QStringLiteral("строка 1\r\nстрока 2\r\n")},
            {karv::KindPicture, "Фото", 7, QStringLiteral(".\\Книги\\кот.bmp")},
            {karv::KindList, "Авторы", 9, QString(sep) + "Пушкин" + sep + sep + " Гоголь, Н. В. "},
            {karv::KindNumber, "Год", 3, QStringLiteral("1837")},
        };
        for (const auto& b : boxes) {
            const int n = ++s().BoxCount;
            s().Format(n) = {static_cast<std::int16_t>(b.kind), QString::fromUtf8(b.header),
                             static_cast<std::int16_t>(b.pose), b.form,
                             static_cast<std::int16_t>(300 + 1200 * ((n - 1) % 3)),
                             static_cast<std::int16_t>(1000 + 2400 * ((n - 1) / 3))};
        }
        s().TitleBox = 2;
        const int order[] = {6, 1, 5, 2, 4, 3};
        for (int k = 1; k <= 6; ++k)
            s().OutOrder(k) = static_cast<std::int16_t>(order[k - 1]);
        s().LockPass = *lockpass::hashPassword(QStringLiteral("ключ"));
        view->Organize();
        const QStringList texts = {
            QStringLiteral("  Ёлка, \"зелёная\"\t"),
            QStringLiteral("\r\n\tотступ, \"и\" (скобки)  \r\n"),
            QString(sep),
        };
        for (int p = 1; p <= 3; ++p) {
            karv::insertEntryAfter(s(), p - 1);
            s().Values(p, 2) = texts.at(p - 1);
            s().Values(p, 3) = texts.at(3 - p);
            s().Values(p, 5) = QString(sep) + texts.at(p - 1);
        }
        view->rebuildList();
        for (int p = 3; p >= 0; --p)
            view->selectPosition(p);
    }

    QStringList items() const { return boxtest::itemsOf(view->KarvList()); }
};

} // namespace

class TestCommands : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QGuiApplication::setQuitOnLastWindowClosed(false); }
    void unsavedChangesPrompt_data();
    void unsavedChangesPrompt();
    void saveAsBeepsThenSaveReports();
    void loadGivesAFixedKarvAndSaveAsksWhere();
    void loadLetsGoOfTheKarvBeforeAfterShowingIt();
    void loadOverAChangedKarvIsUnchanged_data();
    void loadOverAChangedKarvIsUnchanged();
    void olderFileAsksForAName();
    void namingMovesPicturePaths();
    void newKarvAsksForItsName();
    void windowRoundTripKeepsEveryField();
    void truncatedFileLoadsIntoTheWindow();
    void failedWriteKeepsThePreviousFile_data();
    void failedWriteKeepsThePreviousFile();
    void uncarriedCharacterRefusesTheSave();
    void aboutNamesTheProgram();
};

enum Outcome { Unchanged, Saves, DialogCancelled, WriteFails };

void TestCommands::unsavedChangesPrompt_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<bool>("goesOn");
    for (const char* command : {"mNew", "mLoad", "mExit", "close"}) {
        const auto row = [&](const char* what) {
            return &QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(command, what)));
        };
        *row("unchanged") << command << int(Answer::Ok) << int(Unchanged) << true;
        *row("yes, saved") << command << int(Answer::Yes) << int(Saves) << true;
        *row("no") << command << int(Answer::No) << int(Saves) << true;
        *row("cancel") << command << int(Answer::Cancel) << int(Saves) << false;
        *row("yes, dialog cancelled") << command << int(Answer::Yes) << int(DialogCancelled) << false;
        *row("yes, write fails") << command << int(Answer::Yes) << int(WriteFails) << false;
    }
}

void TestCommands::unsavedChangesPrompt()
{
    QFETCH(QString, command);
    QFETCH(int, answer);
    QFETCH(int, outcome);
    QFETCH(bool, goesOn);
    Window w;
    w.makeKarv();
    if (outcome == Unchanged)
        w.s().Changed = false;
    if (outcome == Saves)
        w.s().KarvPath = w.path(QStringLiteral("saved.karv"));
    if (outcome == WriteFails) {
        QFile plain(w.path(QStringLiteral("plain")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        w.s().KarvPath = w.path(QStringLiteral("plain/saved.karv"));
    }
    w.ask->answers.enqueue(Answer(answer));
    const QString target = w.s().KarvPath;

    bool closed = false;
    if (command == QLatin1String("mNew"))
        w.view->mNew_Click();
    else if (command == QLatin1String("mLoad"))
        w.view->mLoad_Click();
    else if (command == QLatin1String("mExit"))
        w.view->mExit_Click();
    else
        closed = w.view->close();

    const QStringList texts = w.ask->texts();
    QCOMPARE(texts.contains(AskToSave), outcome != Unchanged);
    if (answer == int(Answer::Yes) && outcome == Saves) {
        QVERIFY(texts.contains(Saved));
        QVERIFY(QFile::exists(target));
    }
    bool wentOn = false;
    if (command == QLatin1String("mNew"))
        wentOn = texts.contains(QStringLiteral("Как назвать карв?"));
    else if (command == QLatin1String("mLoad"))
        wentOn = !w.ask->fileRequests.isEmpty() && !w.ask->fileRequests.last().save;
    else if (command == QLatin1String("mExit"))
        wentOn = !w.view->isVisible();
    else
        wentOn = closed;
    QCOMPARE(wentOn, goesOn);
    if (!goesOn) {
        QCOMPARE(w.s().EntryCount, 2);
        QVERIFY(w.s().Changed);
        QVERIFY(w.view->isVisible());
    }
}

void TestCommands::saveAsBeepsThenSaveReports()
{
    Window w;
    w.makeKarv();
    const QString startDir = w.s().StartDir;
    const QString file = w.path(QStringLiteral("Звери.karv"));
    w.ask->files.enqueue(file);
    w.view->mSave_Click();   // no file yet: save as
    QCOMPARE(w.ask->fileRequests.size(), 1);
    QVERIFY(w.ask->fileRequests.at(0).save);
    QCOMPARE(w.ask->fileRequests.at(0).startDir, startDir);
    QCOMPARE(w.ask->fileRequests.at(0).name, QStringLiteral("*.karv"));
    QCOMPARE(w.ask->beeps, 1);
    QVERIFY(w.ask->messages.isEmpty());
    QCOMPARE(QDir::currentPath(), startDir);
    QCOMPARE(w.s().KarvPath, file);
    QVERIFY(!w.s().Changed);
    QCOMPARE(contentOf(file), *karvfile::writeKarv(w.s(), Coder()));

    w.s().Values(1, 1) = QStringLiteral("Алла");
    w.s().Changed = true;
    w.view->mSave_Click();
    QCOMPARE(w.ask->fileRequests.size(), 1);
    QCOMPARE(w.ask->texts(), QStringList{Saved});
    QCOMPARE(w.ask->beeps, 1);
    QVERIFY(!w.s().Changed);
    QVERIFY(contentOf(file).contains(Coder().Minus2(textborder::toCp1251String(QStringLiteral("Алла")))));

    // The dialog offers the chosen name next time.
    w.view->mSaveAs_Click();
    QCOMPARE(w.ask->fileRequests.last().name, file);
}

// The values of the karv shown before are freed once the events after the load have run
// (after the new karv has been painted), neither in its way nor never.
void TestCommands::loadLetsGoOfTheKarvBeforeAfterShowingIt()
{
    Window w;
    w.makeKarv();
    w.saveAs(QStringLiteral("звери.karv"));
    // A text in the table that nothing else holds: a row beyond the entries.
    QString held = QStringLiteral("только в таблице");
    held.detach();
    w.s().Values(5, 1) = held;
    QVERIFY(!held.isDetached());
    QVERIFY(w.view->LoadFrom(w.path(QStringLiteral("звери.karv"))));
    QVERIFY(w.s().Values(5, 1).isEmpty());
    QVERIFY(!held.isDetached());
    QCoreApplication::processEvents();
    QVERIFY(held.isDetached());
}

void TestCommands::loadGivesAFixedKarvAndSaveAsksWhere()
{
    Window w;
    w.makeKarv();
    w.s().KarvName = QStringLiteral("Звери");
    w.saveAs(QStringLiteral("звери.karv"));

    Window other;
    const QString file = w.path(QStringLiteral("звери.karv"));
    other.ask->files.enqueue(file);
    other.view->mLoad_Click();
    QVERIFY(other.ask->messages.isEmpty());
    QCOMPARE(other.ask->fileRequests.size(), 1);
    QCOMPARE(other.ask->fileRequests.at(0).name, QStringLiteral("*.karv"));
    QCOMPARE(QDir::currentPath(), other.s().StartDir);
    QCOMPARE(other.s().KarvName, QStringLiteral("Звери"));
    QCOMPARE(viewtest::captionOf(*other.view), QStringLiteral("Карв \"Звери\""));
    QVERIFY(!other.s().Editable);
    QVERIFY(!other.s().Changed);
    QVERIFY(other.s().KarvPath.isEmpty());
    QCOMPARE(other.view->currentPosition(), 0);
    QCOMPARE(other.items(), (QStringList{QStringLiteral("000 Форма"), QStringLiteral("001 Анна"),
                                         QStringLiteral("002 Борис")}));
    QVERIFY(other.view->Box(1)->isVisible());
    QCOMPARE(other.view->Box(1)->BoxType(), karv::KindPicture);
    QCOMPARE(other.view->Box(0)->Header(), QStringLiteral("Имя"));
    QVERIFY(!other.view->button("AddFrase")->isEnabled());

    // A loaded karv has no file of its own: saving asks where, offering the loaded name.
    other.s().Changed = true;
    other.view->mSave_Click();
    QCOMPARE(other.ask->fileRequests.size(), 2);
    QVERIFY(other.ask->fileRequests.at(1).save);
    QCOMPARE(other.ask->fileRequests.at(1).name, file);
    QVERIFY(other.ask->messages.isEmpty());
}

// A karv loaded in place of a changed one ("Нет" to saving it) is unchanged itself: no mark,
// and closing asks nothing, however the karv before it was changed.
void TestCommands::loadOverAChangedKarvIsUnchanged_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("a step") << "AddFrase";
    QTest::newRow("the lock password, no step") << "SetPass";
    QTest::newRow("a step, saved, then undone") << "undone";
}

void TestCommands::loadOverAChangedKarvIsUnchanged()
{
    QFETCH(QString, change);
    Window w;
    w.makeKarv();
    w.saveAs(QStringLiteral("звери.karv"));
    const QString file = w.path(QStringLiteral("звери.karv"));

    Window other;
    other.ask->files.enqueue(file);
    other.view->mLoad_Click();
    QTest::mouseClick(other.view->button("Locker"), Qt::LeftButton);
    QVERIFY(other.s().Editable);
    if (change == QLatin1String("SetPass")) {
        other.ask->strings.enqueue(QStringLiteral("ключ"));
        other.ask->strings.enqueue(QStringLiteral("ключ"));
    }
    QTest::mouseClick(other.view->button(change == QLatin1String("undone") ? "AddFrase"
                                                                          : qPrintable(change)),
                      Qt::LeftButton);
    if (change == QLatin1String("undone")) {
        other.ask->files.enqueue(other.path(QStringLiteral("копия.karv")));
        other.view->mSaveAs_Click();
        other.view->mUndo_Click();
    }
    QVERIFY(other.s().Changed);

    other.ask->answers.enqueue(Answer::No);
    other.ask->files.enqueue(file);
    other.view->mLoad_Click();
    QCOMPARE(other.ask->texts(), QStringList{AskToSave});
    QCOMPARE(other.s().KarvName, QStringLiteral("Old"));
    QVERIFY(!other.s().Changed);
    QVERIFY(!viewtest::captionOf(*other.view).endsWith(QLatin1Char('*')));
    QVERIFY(other.view->close());
    QCOMPARE(other.ask->texts(), QStringList{AskToSave});
}

void TestCommands::olderFileAsksForAName()
{
    Window w;
    w.makeKarv({QStringLiteral("cat.bmp"), QString()});
    w.saveAs(QStringLiteral("new.karv"));
    // The older format is the same without the version and name lines.
    const QByteArray current = contentOf(w.path(QStringLiteral("new.karv")));
    const qsizetype second = current.indexOf('\n', current.indexOf('\n') + 1);
    QFile older(w.path(QStringLiteral("old.karv")));
    QVERIFY(older.open(QIODevice::WriteOnly));
    older.write(current.mid(second + 1));
    older.close();

    Window other;
    other.ask->files.enqueue(older.fileName());
    other.ask->strings.enqueue(QStringLiteral("Звери"));
    other.view->mLoad_Click();
    QCOMPARE(other.ask->texts(), QStringList{Migration});
    QCOMPARE(other.ask->requests.size(), 1);
    QVERIFY(!other.ask->requests.at(0).masked);
    QCOMPARE(other.s().KarvName, QStringLiteral("Звери"));
    QCOMPARE(viewtest::captionOf(*other.view), QStringLiteral("Карв \"Звери\""));
    QCOMPARE(other.s().Values(1, 2), QStringLiteral(".\\Звери\\cat.bmp"));
    QCOMPARE(other.s().Values(2, 2), QString());
    QCOMPARE(other.s().Values(1, 1), QStringLiteral("Анна"));
    QVERIFY(!other.s().Changed);
}

void TestCommands::namingMovesPicturePaths()
{
    Window w;
    w.makeKarv({QStringLiteral(".\\Old\\cat.bmp"), QString(), QStringLiteral("dog.bmp")});
    w.s().Changed = false;
    w.ask->strings.enqueue(QStringLiteral("New"));
    w.view->mNaming_Click();
    QCOMPARE(w.s().KarvName, QStringLiteral("New"));
    // The new name is not saved yet: closing now must ask.
    QCOMPARE(viewtest::captionOf(*w.view), QStringLiteral("Карв \"New\"*"));
    QCOMPARE(w.s().Values(1, 2), QStringLiteral(".\\New\\\\cat.bmp"));
    QCOMPARE(w.s().Values(2, 2), QString());
    QCOMPARE(w.s().Values(3, 2), QStringLiteral("dog.bmp"));
    QCOMPARE(w.s().Values(1, 1), QStringLiteral("Анна"));
    QVERIFY(w.s().Changed);
}

void TestCommands::newKarvAsksForItsName()
{
    Window w;
    w.makeKarv();
    w.s().Changed = false;
    w.s().KarvPath = w.path(QStringLiteral("x.karv"));
    w.ask->strings.enqueue(QStringLiteral("Книги"));
    w.view->mNew_Click();
    QCOMPARE(w.ask->texts(), QStringList{QStringLiteral("Как назвать карв?")});
    QCOMPARE(w.ask->requests.size(), 1);
    QCOMPARE(viewtest::captionOf(*w.view), QStringLiteral("Карв \"Книги\""));
    QCOMPARE(w.s().EntryCount, 0);
    QCOMPARE(w.s().BoxCount, 0);
    QVERIFY(w.s().KarvPath.isEmpty());
    QVERIFY(w.s().Editable);
    QVERIFY(!w.s().Changed);
    QCOMPARE(w.items(), QStringList{QStringLiteral("000 Форма")});
}

// Saving and loading through the window: the layout snapshot, the boxes the values pass
// through and the file bring every field back.
void TestCommands::windowRoundTripKeepsEveryField()
{
    Window w;
    w.makeRichKarv();
    const karv::KarvState before = w.s();
    w.saveAs(QStringLiteral("rich.karv"));

    Window other;
    other.ask->files.enqueue(w.path(QStringLiteral("rich.karv")));
    other.view->mLoad_Click();
    QVERIFY(other.ask->messages.isEmpty());
    const karv::KarvState& back = other.s();
    QCOMPARE(back.KarvName, before.KarvName);
    QCOMPARE(back.BoxCount, before.BoxCount);
    QCOMPARE(back.EntryCount, before.EntryCount);
    QCOMPARE(back.TitleBox, before.TitleBox);
    QCOMPARE(back.FormWidth, w.s().FormWidth);
    QCOMPARE(back.FormHeight, w.s().FormHeight);
    QVERIFY(lockpass::verify(QStringLiteral("ключ"), back.LockPass));
    for (int b = 1; b <= before.BoxCount; ++b) {
        QCOMPARE(back.Format(b), before.Format(b));
        QCOMPARE(back.OutOrder(b), before.OutOrder(b));
        QCOMPARE(other.view->Box(b - 1)->Data(), before.Format(b).FormValue);
        for (int p = 1; p <= before.EntryCount; ++p)
            QCOMPARE(back.Values(p, b), before.Values(before.EntryOrder(p), b));
    }
    // The number box is a phrase box of width 500 on the window.
    QCOMPARE(other.view->Box(5)->BoxType(), int(karv::KindPhrase));
    QCOMPARE(other.view->Box(5)->Length(), karv::NumberBoxLength);
    QCOMPARE(other.items().at(1), QStringLiteral("001 ") + before.Values(1, 2));

    // Unfixed with its password, the karv is saved again byte for byte.
    other.ask->strings.enqueue(QStringLiteral("ключ"));
    other.view->Locker_Click();
    QVERIFY(other.s().Editable);
    other.saveAs(QStringLiteral("again.karv"));
    const QList<QByteArray> first = linesOf(contentOf(w.path(QStringLiteral("rich.karv"))));
    const QList<QByteArray> second = linesOf(contentOf(other.path(QStringLiteral("again.karv"))));
    QCOMPARE(second.size(), first.size());
    for (int i = 0; i < first.size(); ++i)
        if (i != 6 + 6 * 6 + 1)   // the password line: a fresh salt each time
            QCOMPARE(second.at(i), first.at(i));
}

// A file cut after any of its lines, or inside one, loads into the window within the limits:
// as many boxes shown as it holds, the list in step with the entries, the karv fixed.
void TestCommands::truncatedFileLoadsIntoTheWindow()
{
    Window w;
    w.makeRichKarv();
    w.saveAs(QStringLiteral("rich.karv"));
    const QByteArray bytes = contentOf(w.path(QStringLiteral("rich.karv")));
    QList<qsizetype> cuts;
    for (qsizetype i = 0; i < bytes.size(); ++i)
        if (bytes.at(i) == '\n')
            cuts << i + 1 << i - 2;
    const QString cutFile = w.path(QStringLiteral("cut.karv"));
    for (qsizetype cut : cuts) {
        QFile f(cutFile);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes.left(cut));
        f.close();
        QVERIFY(w.view->LoadFrom(cutFile));
        const karv::KarvState& s = w.s();
        const QString at = QStringLiteral("cut at byte %1").arg(cut);
        QVERIFY2(s.BoxCount >= 0 && s.BoxCount <= karv::MaxBoxes, qPrintable(at));
        QVERIFY2(s.EntryCount >= 0 && s.EntryCount <= karv::MaxEntries, qPrintable(at));
        QVERIFY2(w.view->KarvList()->count() == s.EntryCount + 1, qPrintable(at));
        QVERIFY2(w.view->currentPosition() == 0, qPrintable(at));
        QVERIFY2(!s.Editable && !s.Changed, qPrintable(at));
        for (int slot = 0; slot < karv::MaxBoxes; ++slot)
            QVERIFY2(w.view->Box(slot)->isVisible() == (slot < s.BoxCount), qPrintable(at));
    }
}

void TestCommands::failedWriteKeepsThePreviousFile_data()
{
    QTest::addColumn<bool>("sizeLimit");
    QTest::newRow("folder is a file") << false;
    QTest::newRow("file size limit") << true;
}

// Root may write anywhere, so the failures are a folder that is a plain file and a file
// size limit, which binds root too.
void TestCommands::failedWriteKeepsThePreviousFile()
{
    QFETCH(bool, sizeLimit);
    Window w;
    w.makeKarv();
    w.saveAs(QStringLiteral("k.karv"));
    const QString file = w.path(QStringLiteral("k.karv"));
    const QByteArray previous = contentOf(file);
    const QStringList filesBefore = QDir(w.dir.path()).entryList(QDir::Files);
    w.s().Values(1, 1) = QString(20000, QChar(u'ж'));
    w.s().Changed = true;

    if (sizeLimit) {
        const filetest::FileSizeLimit limit(4096);
        QVERIFY(limit.set());
        w.view->mSave_Click();
    } else {
        QFile plain(w.path(QStringLiteral("plain")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        w.ask->files.enqueue(w.path(QStringLiteral("plain/k.karv")));
        w.view->mSaveAs_Click();
        QCOMPARE(w.s().KarvPath, w.path(QStringLiteral("plain/k.karv")));
    }
    QCOMPARE(contentOf(file), previous);
    QVERIFY(w.s().Changed);
    QCOMPARE(w.ask->beeps, 1);   // only the first, good save
    const QStringList texts = w.ask->texts();
    QVERIFY(!texts.contains(Saved));
    QCOMPARE(texts.size(), 1);
    QVERIFY(texts.at(0).startsWith(QStringLiteral("Не удалось записать файл")));
    // No half-written file is left beside the karv.
    QStringList filesAfter = QDir(w.dir.path()).entryList(QDir::Files);
    filesAfter.removeAll(QStringLiteral("plain"));
    QCOMPARE(filesAfter, filesBefore);
}

void TestCommands::uncarriedCharacterRefusesTheSave()
{
    Window w;
    w.makeKarv();
    w.saveAs(QStringLiteral("k.karv"));
    const QString file = w.path(QStringLiteral("k.karv"));
    const QByteArray previous = contentOf(file);
    w.s().Values(2, 1) = QStringLiteral("Борис Ω");
    w.s().Changed = true;
    w.view->mSave_Click();
    QCOMPARE(w.ask->texts(),
             QStringList{QStringLiteral("Запись 2, поле «Имя»: символ «Ω» (U+03A9) нельзя "
                                        "сохранить в файле карва. Замените его и сохраните снова.")});
    QCOMPARE(contentOf(file), previous);
    QVERIFY(w.s().Changed);

    w.ask->files.enqueue(w.path(QStringLiteral("other.karv")));
    w.view->mSaveAs_Click();
    QVERIFY(!QFile::exists(w.path(QStringLiteral("other.karv"))));
    QCOMPARE(w.ask->beeps, 1);
}

void TestCommands::aboutNamesTheProgram()
{
    Window w;
    w.view->mAbout_Click();
    QCOMPARE(w.ask->messages.size(), 1);
    QCOMPARE(w.ask->messages.at(0).buttons, Prompter::Buttons::Ok);
    const QString text = w.ask->messages.at(0).text;
    QVERIFY(text.startsWith(QStringLiteral("Ordolin")));
    QVERIFY(text.contains(QStringLiteral("Об ошибках пишите разработчикам Ordolin")));
}

QTEST_MAIN(TestCommands)
#include "tst_commands_widget.moc"
