// Pictures on the real window: a missing one shows an empty frame and never the picture of
// the entry before; "Выбрать картинку…" and a file dropped from the file manager copy the
// picture into the karv's picture folder and store what a double click stores; a karv opened
// from another folder finds its pictures; renaming offers to rename the picture folder.

#include <QAccessible>
#include <QDropEvent>
#include <QFrame>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

#include "databox/picturefile.h"
#include "support/claimingpng.h"
#include "support/layoutfixture.h"

namespace {

using Answer = Prompter::Answer;

const QString Name = QStringLiteral("Книги");

// A folder tree for one test: the program starts in start/, pictures come from elsewhere/.
struct Tree {
    QTemporaryDir root;
    QString before = QDir::currentPath();
    Tree()
    {
        QDir().mkpath(path(QStringLiteral("start")));
        QDir().mkpath(path(QStringLiteral("elsewhere")));
        QDir::setCurrent(path(QStringLiteral("start")));
    }
    ~Tree() { QDir::setCurrent(before); }
    QString path(const QString& p) const { return root.filePath(p); }

    // A PNG of the given size at `p`, its folder made.
    QString picture(const QString& p, int width, int height) const
    {
        QDir().mkpath(QFileInfo(path(p)).path());
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::darkBlue);
        image.save(path(p), "PNG");
        return path(p);
    }
    static QByteArray bytes(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// The window started in start/, with the karv "Книги": a title phrase box and a picture box,
// two entries whose covers are .\Книги\war.png and .\Книги\master.png.
struct Window : Tree, layouttest::Window {
    Window()
    {
        view.Reset();
        s().KarvName = Name;
        s().BoxCount = 2;
        s().Format(1) = {karv::KindPhrase, QStringLiteral("Заглавие"), 1, QString(), 2300, 1000};
        s().Format(2) = {karv::KindPicture, QStringLiteral("Обложка"), 11, QString(), 5000, 1000};
        s().TitleBox = 1;
        view.Organize();
        const QString titles[] = {QStringLiteral("Война и мир"), QStringLiteral("Мастер и Маргарита")};
        const QString covers[] = {QStringLiteral(".\\Книги\\war.png"), QStringLiteral(".\\Книги\\master.png")};
        for (int p = 1; p <= 2; ++p) {
            karv::insertEntryAfter(s(), p - 1);
            s().Values(p, 1) = titles[p - 1];
            s().Values(p, 2) = covers[p - 1];
        }
        view.rebuildList();
        view.selectPosition(1);
        s().Changed = false;
    }

    karv::KarvState& s() { return view.state(); }
    QLabel* pic() { return box(1)->findChild<QLabel*>(QStringLiteral("Pic")); }
    QString description() { return QAccessible::queryAccessibleInterface(pic())->text(QAccessible::Description); }
    QString cover(int p) { return s().Values(s().EntryOrder(p), 2); }

    // "Выбрать картинку…" from the popup the picture box opens, choosing `file`.
    void choose(const QString& file)
    {
        ask->files.enqueue(file);
        rightClick(1, s().FormEdit ? QStringLiteral("mPicture") : QStringLiteral("mPicture2"));
    }

    // What a double click stores for `fileName` typed into "Заглавие:".
    QString doubleClickValue(const QString& fileName)
    {
        const QString before = box(1)->Data();
        view.HeadNam()->setText(fileName);
        view.Box_DblClick(1);
        const QString value = box(1)->Data();
        box(1)->setData(before);
        return value;
    }
};

// Files dragged from the file manager onto `target`: the enter, and the drop when the enter
// was taken. Returns whether the target took it; the filing runs once the drop has ended.
bool dropFiles(QWidget* target, const QStringList& files, Qt::DropActions possible = Qt::CopyAction | Qt::MoveAction)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& f : files)
        urls << QUrl::fromLocalFile(f);
    data.setUrls(urls);
    data.setText(urls.first().toString());
    const QPoint at(3, 3);
    QDragEnterEvent enter(at, possible, &data, Qt::LeftButton, Qt::NoModifier);
    enter.ignore();
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), possible, &data, Qt::LeftButton, Qt::NoModifier);
    drop.ignore();
    QApplication::sendEvent(target, &drop);
    QCoreApplication::processEvents();
    return drop.isAccepted() && drop.dropAction() == Qt::CopyAction;
}

} // namespace

class TestPictures : public QObject {
    Q_OBJECT
private slots:
    void missingAfterShownLeavesNoPicture();
    void choosingCopiesAndStoresTheValue_data();
    void choosingCopiesAndStoresTheValue();
    void choosingATakenNameKeepsTheUsersFile();
    void choosingANonPictureCopiesNothing_data();
    void choosingANonPictureCopiesNothing();
    void choosingIsOfferedOnlyWhereItCanAct_data();
    void choosingIsOfferedOnlyWhereItCanAct();
    void droppingFilesAPicture();
    void droppingIsRefusedElsewhere();
    void karvFromAnotherFolderFindsItsPictures_data();
    void karvFromAnotherFolderFindsItsPictures();
    void renamingOffersToRenameTheFolder_data();
    void renamingOffersToRenameTheFolder();
    void unsafePictureFolderIsRefused_data();
    void unsafePictureFolderIsRefused();
};

// "Мастер и Маргарита", whose cover is missing, never shows the cover of "Война и мир".
void TestPictures::missingAfterShownLeavesNoPicture()
{
    Window w;
    w.picture(QStringLiteral("start/Книги/war.png"), 40, 30);
    w.view.selectPosition(2);
    w.view.selectPosition(1);
    QCOMPARE(w.pic()->pixmap().size(), QSize(40, 30));
    QCOMPARE(w.description(), QStringLiteral("war.png"));
    w.view.selectPosition(2);
    QVERIFY(w.pic()->pixmap().isNull());
    QCOMPARE(w.pic()->text(), QStringLiteral("нет файла\nmaster.png"));
    QCOMPARE(w.description(), QStringLiteral("Нет файла картинки «master.png»"));
    const QFrame* border = w.box(1)->findChild<QFrame*>(QStringLiteral("Border"));
    QCOMPARE(w.pic()->palette().color(QPalette::Window), border->palette().color(QPalette::Window));
    QCOMPARE(border->palette().color(QPalette::Window), QColor(255, 224, 192));
    QVERIFY(!w.s().Changed);
    QCOMPARE(w.cover(2), QStringLiteral(".\\Книги\\master.png"));
}

void TestPictures::choosingCopiesAndStoresTheValue_data()
{
    QTest::addColumn<int>("position");       // 0 the form row (layout menu), 1 an entry
    QTest::addColumn<bool>("karvHasFile");   // saved into karv/ first
    QTest::newRow("entry, no file yet") << 1 << false;
    QTest::newRow("entry, karv saved elsewhere") << 1 << true;
    QTest::newRow("form row") << 0 << false;
}

// The dialog opens where the picture folder will be and lists the pictures the program
// reads; the copy lands in the picture folder, and the value is what a double click stores.
void TestPictures::choosingCopiesAndStoresTheValue()
{
    QFETCH(int, position);
    QFETCH(bool, karvHasFile);
    Window w;
    if (karvHasFile) {
        QVERIFY(QDir().mkpath(w.path(QStringLiteral("karv"))));
        w.ask->files.enqueue(w.path(QStringLiteral("karv/books.karv")));
        w.view.mSaveAs_Click();
        QVERIFY(QFile::exists(w.path(QStringLiteral("karv/books.karv"))));
        w.ask->fileRequests.clear();
    }
    w.view.selectPosition(position);
    w.s().Changed = false;
    const QString source = w.picture(QStringLiteral("elsewhere/обложка 1.png"), 20, 10);
    w.choose(source);

    const QString base = karvHasFile ? w.path(QStringLiteral("karv")) : w.path(QStringLiteral("start"));
    QCOMPARE(w.ask->fileRequests.size(), 1);
    QCOMPARE(w.ask->fileRequests.first().save, false);
    QCOMPARE(w.ask->fileRequests.first().startDir, base);
    QCOMPARE(w.ask->fileRequests.first().name,
             picturefile::dialogFilter(QImageReader::supportedImageFormats()));
    QVERIFY(w.ask->fileRequests.first().name.contains(QStringLiteral("*.png")));
    const QString copy = base + QStringLiteral("/Книги/обложка 1.png");
    QCOMPARE(Tree::bytes(copy), Tree::bytes(source));
    QVERIFY(QFile::exists(source));
    const QString value = QStringLiteral(".\\Книги\\обложка 1.png");
    QCOMPARE(w.box(1)->Data(), value);
    QCOMPARE(position == 0 ? w.s().Format(2).FormValue : w.cover(1), value);
    QCOMPARE(w.pic()->pixmap().size(), QSize(20, 10));
    QVERIFY(w.s().Changed);
    QCOMPARE(w.ask->messages.size(), 0);
    QCOMPARE(w.doubleClickValue(QStringLiteral("обложка 1.png")), value);

    // Chosen again, from the picture folder itself, it is not copied a second time, and the
    // dialog now opens in the picture folder.
    w.choose(copy);
    QCOMPARE(w.ask->fileRequests.last().startDir, base + QStringLiteral("/Книги"));
    QCOMPARE(QDir(base + QStringLiteral("/Книги")).entryList(QDir::Files), QStringList{QStringLiteral("обложка 1.png")});
    QCOMPARE(w.box(1)->Data(), value);
    QCOMPARE(QDir::currentPath(), w.path(QStringLiteral("start")));
}

// The user's own file of that name stays as it was, byte for byte; the copy takes a free name.
void TestPictures::choosingATakenNameKeepsTheUsersFile()
{
    Window w;
    const QString theirs = w.picture(QStringLiteral("start/Книги/war.png"), 40, 30);
    const QByteArray before = Tree::bytes(theirs);
    const QString source = w.picture(QStringLiteral("elsewhere/war.png"), 20, 10);
    w.view.selectPosition(2);
    w.choose(source);
    QCOMPARE(Tree::bytes(theirs), before);
    QCOMPARE(Tree::bytes(w.path(QStringLiteral("start/Книги/war (2).png"))), Tree::bytes(source));
    QCOMPARE(w.cover(2), QStringLiteral(".\\Книги\\war (2).png"));
    QCOMPARE(w.pic()->pixmap().size(), QSize(20, 10));
    QCOMPARE(w.cover(1), QStringLiteral(".\\Книги\\war.png"));
}

// A file that is no picture is refused with a word; nothing is copied, no folder made, and
// the value stays: bytes of no picture, a FIFO (which must not hang the window), a header
// that claims more pixels than all pictures together may take. A closed dialog does nothing
// either.
void TestPictures::choosingANonPictureCopiesNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("no picture at all") << "junk";
    QTest::newRow("a FIFO") << "fifo";
    QTest::newRow("a header claiming 30000 x 30000") << "claim";
}

void TestPictures::choosingANonPictureCopiesNothing()
{
    QFETCH(QString, kind);
    Window w;
    const QString junk = w.path(QStringLiteral("elsewhere/junk.png"));
    if (kind == QLatin1String("fifo")) {
        QVERIFY(::mkfifo(QFile::encodeName(junk).constData(), 0600) == 0);
    } else {
        QFile f(junk);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(kind == QLatin1String("claim") ? picturetest::claimingPng(30000, 30000)
                                               : QByteArray("no picture at all"));
        f.close();
    }
    w.choose(junk);
    QCOMPARE(w.ask->texts(),
             QStringList{QStringLiteral("Файл «%1» не читается как картинка. Картинка не выбрана.")
                             .arg(QDir::toNativeSeparators(junk))});
    QVERIFY(!QFileInfo::exists(w.path(QStringLiteral("start/Книги"))));
    QCOMPARE(w.cover(1), QStringLiteral(".\\Книги\\war.png"));
    QCOMPARE(w.box(1)->Data(), QStringLiteral(".\\Книги\\war.png"));
    QVERIFY(!w.s().Changed);

    w.rightClick(1, QStringLiteral("mPicture2"));   // the dialog is closed
    QCOMPARE(w.ask->fileRequests.size(), 2);
    QVERIFY(!QFileInfo::exists(w.path(QStringLiteral("start/Книги"))));
    QVERIFY(!w.s().Changed);
}

void TestPictures::choosingIsOfferedOnlyWhereItCanAct_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<QString>("popup");
    QTest::addColumn<bool>("offered");
    QTest::newRow("picture box, entry") << 1 << 1 << false << "mMisk" << true;
    QTest::newRow("picture box, form row") << 1 << 0 << false << "mBox" << true;
    QTest::newRow("picture box, fixed karv") << 1 << 1 << true << "mMisk" << false;
    QTest::newRow("phrase box, entry") << 0 << 1 << false << "mMisk" << false;
    QTest::newRow("phrase box, form row") << 0 << 0 << false << "mBox" << false;
}

// Where the item is not shown, choosing it anyway asks nothing and changes nothing.
void TestPictures::choosingIsOfferedOnlyWhereItCanAct()
{
    QFETCH(int, slot);
    QFETCH(int, position);
    QFETCH(bool, fixed);
    QFETCH(QString, popup);
    QFETCH(bool, offered);
    Window w;
    if (fixed)
        w.view.TurnEdit(true);
    w.view.selectPosition(position);
    const QString item = popup == QLatin1String("mBox") ? QStringLiteral("mPicture") : QStringLiteral("mPicture2");
    w.ask->files.enqueue(w.picture(QStringLiteral("elsewhere/a.png"), 5, 5));
    w.rightClick(slot, item);
    QCOMPARE(w.lastPopup(), w.view.menu(qPrintable(popup)));
    QCOMPARE(w.item(qPrintable(item))->isVisible(), offered);
    if (!offered) {
        QVERIFY(w.ask->fileRequests.isEmpty());
        QVERIFY(!QFileInfo::exists(w.path(QStringLiteral("start/Книги"))));
    }
}

// A picture file dropped on the picture box, or on the picture inside it, is filed as a
// chosen one would be; the file manager is asked for a copy, never a move.
void TestPictures::droppingFilesAPicture()
{
    Window w;
    const QString source = w.picture(QStringLiteral("elsewhere/war.png"), 20, 10);
    w.picture(QStringLiteral("start/Книги/war.png"), 40, 30);
    w.view.selectPosition(2);
    QVERIFY(dropFiles(w.pic(), {source}));
    QCOMPARE(w.cover(2), QStringLiteral(".\\Книги\\war (2).png"));
    QCOMPARE(Tree::bytes(w.path(QStringLiteral("start/Книги/war (2).png"))), Tree::bytes(source));
    QCOMPARE(w.pic()->pixmap().size(), QSize(20, 10));
    QCOMPARE(w.doubleClickValue(QStringLiteral("war (2).png")), w.cover(2));
    QVERIFY(w.s().Changed);

    // A file that is no picture is taken by the drop but refused with the word, uncopied.
    const QString junk = w.path(QStringLiteral("elsewhere/junk.png"));
    QFile f(junk);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("no picture");
    f.close();
    dropFiles(w.box(1), {junk});
    QCOMPARE(w.ask->texts().size(), 1);
    QVERIFY(!QFileInfo::exists(w.path(QStringLiteral("start/Книги/junk.png"))));
    QCOMPARE(w.cover(2), QStringLiteral(".\\Книги\\war (2).png"));
}

// Refused: on a phrase box (whose edit line does not take the file's address as text), in a
// fixed karv, several files at once, and a drag that offers only to move the file.
void TestPictures::droppingIsRefusedElsewhere()
{
    Window w;
    const QString source = w.picture(QStringLiteral("elsewhere/war.png"), 20, 10);
    QLineEdit* title = w.fras(0);
    QVERIFY(!dropFiles(title, {source}));
    QCOMPARE(title->text(), QStringLiteral("Война и мир"));
    QVERIFY(!dropFiles(w.box(0), {source}));
    QVERIFY(!dropFiles(w.client(), {source}));
    QVERIFY(!dropFiles(w.box(1), {source, source}));
    QVERIFY(!dropFiles(w.box(1), {source}, Qt::MoveAction));
    w.view.TurnEdit(true);
    w.view.selectPosition(1);
    QVERIFY(!dropFiles(w.box(1), {source}));
    QVERIFY(!QFileInfo::exists(w.path(QStringLiteral("start/Книги"))));
    QCOMPARE(w.cover(1), QStringLiteral(".\\Книги\\war.png"));
    QVERIFY(w.ask->messages.isEmpty());
}

void TestPictures::karvFromAnotherFolderFindsItsPictures_data()
{
    QTest::addColumn<bool>("atStart");
    QTest::newRow("Загрузить") << false;
    QTest::newRow("named at start") << true;
}

// The karv saved in karv/ with its pictures beside it, opened by a program started elsewhere.
void TestPictures::karvFromAnotherFolderFindsItsPictures()
{
    QFETCH(bool, atStart);
    Tree t;
    QVERIFY(QDir().mkpath(t.path(QStringLiteral("karv"))));
    const QString file = t.path(QStringLiteral("karv/books.karv"));
    {
        Window w;
        w.ask->files.enqueue(file);
        w.view.mSaveAs_Click();
        QVERIFY(QFile::exists(file));
    }
    t.picture(QStringLiteral("karv/Книги/war.png"), 40, 30);
    QDir::setCurrent(t.path(QStringLiteral("elsewhere")));
    layouttest::Window w;
    if (atStart) {
        w.view.openAtStart(file);
    } else {
        w.ask->files.enqueue(file);
        w.view.mLoad_Click();
    }
    QCOMPARE(w.view.state().EntryCount, 2);
    w.view.selectPosition(1);
    QLabel* pic = w.box(1)->findChild<QLabel*>(QStringLiteral("Pic"));
    QCOMPARE(pic->pixmap().size(), QSize(40, 30));
    w.view.selectPosition(2);
    QCOMPARE(pic->text(), QStringLiteral("нет файла\nmaster.png"));

    // Unfixed, a chosen picture goes beside the karv file too.
    w.view.TurnEdit(false);
    w.view.selectPosition(2);
    w.ask->files.enqueue(t.picture(QStringLiteral("elsewhere/master.png"), 8, 8));
    w.rightClick(1, QStringLiteral("mPicture2"));
    QVERIFY(QFile::exists(t.path(QStringLiteral("karv/Книги/master.png"))));
    QVERIFY(!QFileInfo::exists(t.path(QStringLiteral("elsewhere/Книги"))));
    QCOMPARE(pic->pixmap().size(), QSize(8, 8));
}

void TestPictures::renamingOffersToRenameTheFolder_data()
{
    QTest::addColumn<int>("answer");      // Answer::Yes or Answer::No
    QTest::addColumn<bool>("newTaken");   // a folder of the new name is there already
    QTest::newRow("yes") << int(Answer::Yes) << false;
    QTest::newRow("no") << int(Answer::No) << false;
    QTest::newRow("new name taken") << -1 << true;
}

void TestPictures::renamingOffersToRenameTheFolder()
{
    QFETCH(int, answer);
    QFETCH(bool, newTaken);
    Window w;
    w.picture(QStringLiteral("start/Книги/war.png"), 40, 30);
    if (newTaken)
        QVERIFY(QDir().mkpath(w.path(QStringLiteral("start/Читано"))));
    w.view.selectPosition(1);
    if (answer >= 0)
        w.ask->answers.enqueue(Answer(answer));
    w.ask->strings.enqueue(QStringLiteral("Читано"));
    w.view.mNaming_Click();

    const QString from = QDir::toNativeSeparators(w.path(QStringLiteral("start/Книги")));
    const QString to = QDir::toNativeSeparators(w.path(QStringLiteral("start/Читано")));
    QCOMPARE(w.ask->messages.size(), 1);
    const ScriptedPrompter::Message& m = w.ask->messages.first();
    if (newTaken) {
        QCOMPARE(m.text, QStringLiteral("Папка «%1» уже есть, поэтому папка картинок «%2» не "
                                        "переименована: картинки карва остались в ней.")
                             .arg(to, from));
        QCOMPARE(m.buttons, Prompter::Buttons::Ok);
    } else {
        QCOMPARE(m.text, QStringLiteral("Переименовать и папку картинок «%1» в «%2»? Иначе картинки "
                                        "карва перестанут показываться.")
                             .arg(from, to));
        QCOMPARE(m.buttons, Prompter::Buttons::YesNoDefaultNo);
    }
    const bool renamed = answer == int(Answer::Yes);
    QCOMPARE(QFileInfo::exists(w.path(QStringLiteral("start/Книги"))), !renamed);
    QCOMPARE(QFileInfo::exists(w.path(QStringLiteral("start/Читано/war.png"))), renamed);
    QCOMPARE(w.cover(1), QStringLiteral(".\\Читано\\\\war.png"));
    // The box shows the value of the new name: the picture where the folder followed.
    QCOMPARE(w.box(1)->Data(), w.cover(1));
    QCOMPARE(w.pic()->pixmap().isNull(), !renamed);

    // A karv whose pictures hold no value of the old name asks nothing.
    w.ask->messages.clear();
    for (int p = 1; p <= 2; ++p)
        w.s().Values(w.s().EntryOrder(p), 2).clear();
    w.ask->strings.enqueue(QStringLiteral("Ещё"));
    w.view.mNaming_Click();
    QVERIFY(w.ask->messages.isEmpty());
}

void TestPictures::unsafePictureFolderIsRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a name reaching out of the folder") << "name";
    QTest::newRow("the picture folder a link") << "link";
    QTest::newRow("the picture folder another user's") << "others";
}

// "Выбрать картинку…" copies nothing into a folder the karv's name reaches out to, nor into a
// picture folder that is a link or another user's; the message says which, and the value
// stays as it was.
void TestPictures::unsafePictureFolderIsRefused()
{
    QFETCH(QString, kind);
    Window w;
    const QString folder = w.path(QStringLiteral("start/Книги"));
    const QString theirs = w.path(QStringLiteral("theirs"));
    QVERIFY(QDir().mkpath(theirs));
    QString expected;
    if (kind == "name") {
        w.ask->strings.enqueue(QStringLiteral("..\\..\\theirs\\loot"));
        w.view.mNaming_Click();
        w.ask->messages.clear();
        expected = QStringLiteral("Имя карва «..\\..\\theirs\\loot» не годится в имя папки картинок: "
                                  "оно пустое, «.» или «..» или в нём есть «/» или «\\». Картинка не "
                                  "выбрана. Дайте карву другое имя командой «Назвать».");
    } else if (kind == "link") {
        QVERIFY(QFile::link(theirs, folder));
        expected = QStringLiteral("Под именем папки картинок «%1» стоит ссылка, а через ссылку "
                                  "картинки не копируются. Картинка не выбрана.")
                       .arg(folder);
    } else {
        if (::geteuid() != 0)
            QSKIP("the test cannot give a folder to another user here (not root)");
        QVERIFY(QDir().mkpath(folder));
        QCOMPARE(::chown(QFile::encodeName(folder).constData(), 4343, 4343), 0);
        expected = QStringLiteral("Папка картинок «%1» принадлежит другому пользователю, и "
                                  "картинки в неё не копируются. Картинка не выбрана.")
                       .arg(folder);
    }
    const QString before = w.cover(1);
    w.choose(w.picture(QStringLiteral("elsewhere/cat.png"), 4, 4));
    QCOMPARE(w.ask->texts(), QStringList{expected});
    QCOMPARE(w.cover(1), before);
    QCOMPARE(QDir(theirs).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    if (kind == "others")
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

QTEST_MAIN(TestPictures)
#include "tst_pictures_widget.moc"
