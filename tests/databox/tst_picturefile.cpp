// Picture files without a window: where a value is looked for, the free name a copy takes,
// the copy that never replaces a file, the dialog's filter, and the folders a rename moves.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "databox/picturefile.h"
#include "support/rawkarv.h"

using namespace picturefile;

namespace {

// A start folder and a karv folder side by side, each with files put in by the test.
struct Folders {
    QTemporaryDir root;
    QString start = root.filePath(QStringLiteral("start"));
    QString karv = root.filePath(QStringLiteral("karv"));
    Folders()
    {
        QDir().mkpath(start);
        QDir().mkpath(karv);
    }
    static bool put(const QString& path, const QByteArray& bytes)
    {
        return QDir().mkpath(QFileInfo(path).path()) && rawkarv::writeFile(path, bytes);
    }
    static QByteArray read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
    }
};

} // namespace

class TestPictureFile : public QObject {
    Q_OBJECT
private slots:
    void resolveLooksInTheStartFolderFirst_data();
    void resolveLooksInTheStartFolderFirst();
    void freeNameNeverTakesAUsedOne_data();
    void freeNameNeverTakesAUsedOne();
    void placingCopiesIntoThePictureFolder_data();
    void placingCopiesIntoThePictureFolder();
    void placingATakenNameKeepsTheUsersFile();
    void placingShadowedNameIsPassedOver();
    void placingRefusals();
    void valueAndNames();
    void filterListsWhatIsRead();
    void renamePlan_data();
    void renamePlan();
    void openingTakesOnlyABoundedRegularFile_data();
    void openingTakesOnlyABoundedRegularFile();
    void shownPartAndItsCost();
};

void TestPictureFile::resolveLooksInTheStartFolderFirst_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("present");  // files put in, "start/..." or "karv/..."
    QTest::addColumn<QString>("expected");     // where it is found or first looked for
    QTest::addColumn<bool>("found");
    QTest::newRow("in the start folder") << ".\\K\\a.png" << QStringList{"start/K/a.png", "karv/K/a.png"}
                                         << "start/K/a.png" << true;
    QTest::newRow("beside the karv file") << ".\\K\\a.png" << QStringList{"karv/K/a.png"} << "karv/K/a.png"
                                          << true;
    QTest::newRow("renamed, two backslashes") << ".\\K\\\\a.png" << QStringList{"karv/K/a.png"}
                                              << "karv/K/a.png" << true;
    QTest::newRow("nowhere") << ".\\K\\a.png" << QStringList{} << "start/K/a.png" << false;
    QTest::newRow("a folder is no file") << ".\\K\\a.png" << QStringList{"start/K/a.png/"} << "start/K/a.png"
                                         << false;
    QTest::newRow("a folder passes to the next") << ".\\K\\a.png"
                                                 << QStringList{"start/K/a.png/", "karv/K/a.png"}
                                                 << "karv/K/a.png" << true;
    QTest::newRow("older value, a bare name") << "a.png" << QStringList{"karv/a.png"} << "karv/a.png" << true;
}

void TestPictureFile::resolveLooksInTheStartFolderFirst()
{
    QFETCH(QString, value);
    QFETCH(QStringList, present);
    QFETCH(QString, expected);
    QFETCH(bool, found);
    Folders f;
    for (const QString& p : present) {
        const QString path = f.root.filePath(p);
        if (p.endsWith(QLatin1Char('/')))
            QVERIFY(QDir().mkpath(path));
        else
            QVERIFY(Folders::put(path, "x"));
    }
    const Found r = resolve(value, searchFolders(f.start, f.karv));
    QCOMPARE(r.path, f.root.filePath(expected));
    QCOMPARE(r.found, found);
}

void TestPictureFile::freeNameNeverTakesAUsedOne_data()
{
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("expected");
    QTest::newRow("free") << "cat.png" << QStringList{"karv/K/dog.png"} << "cat.png";
    QTest::newRow("taken") << "cat.png" << QStringList{"karv/K/cat.png"} << "cat (2).png";
    QTest::newRow("taken twice") << "cat.png" << QStringList{"karv/K/cat.png", "karv/K/cat (2).png"}
                                 << "cat (3).png";
    QTest::newRow("taken in the other folder") << "cat.png" << QStringList{"start/K/cat.png"} << "cat (2).png";
    QTest::newRow("two dots") << "a.tar.gz" << QStringList{"karv/K/a.tar.gz"} << "a.tar (2).gz";
    QTest::newRow("no extension") << "cover" << QStringList{"karv/K/cover"} << "cover (2)";
    QTest::newRow("a backslash") << "a\\b.png" << QStringList{} << "a_b.png";
}

void TestPictureFile::freeNameNeverTakesAUsedOne()
{
    QFETCH(QString, wanted);
    QFETCH(QStringList, present);
    QFETCH(QString, expected);
    Folders f;
    for (const QString& p : present)
        QVERIFY(Folders::put(f.root.filePath(p), "x"));
    QCOMPARE(freeName(wanted, {f.start + "/K", f.karv + "/K"}), expected);
}

void TestPictureFile::placingCopiesIntoThePictureFolder_data()
{
    QTest::addColumn<bool>("karvHasFile");
    QTest::newRow("beside the karv file") << true;
    QTest::newRow("under the start folder") << false;
}

// The copy goes into the folder the value names, made when missing; a second choice of the
// copy itself copies nothing.
void TestPictureFile::placingCopiesIntoThePictureFolder()
{
    QFETCH(bool, karvHasFile);
    Folders f;
    const QString source = f.root.filePath(QStringLiteral("elsewhere/Обложка 1.png"));
    QVERIFY(Folders::put(source, "picture bytes"));
    const QString karvFolder = karvHasFile ? f.karv : QString();
    const Placed placed = placePicture(source, f.start, karvFolder, QStringLiteral("Книги"));
    QCOMPARE(placed.error, Placed::Error::None);
    QVERIFY(placed.copied);
    QCOMPARE(placed.fileName, QStringLiteral("Обложка 1.png"));
    const QString folder = (karvHasFile ? f.karv : f.start) + QStringLiteral("/Книги");
    QCOMPARE(placed.folder, folder);
    QCOMPARE(Folders::read(folder + QStringLiteral("/Обложка 1.png")), QByteArray("picture bytes"));
    QVERIFY(QFile::exists(source));
    const Found found = resolve(pictureValue(QStringLiteral("Книги"), placed.fileName),
                                searchFolders(f.start, karvFolder));
    QCOMPARE(found.path, folder + QStringLiteral("/Обложка 1.png"));

    const Placed again = placePicture(found.path, f.start, karvFolder, QStringLiteral("Книги"));
    QCOMPARE(again.error, Placed::Error::None);
    QVERIFY(!again.copied);
    QCOMPARE(again.fileName, QStringLiteral("Обложка 1.png"));
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("Обложка 1.png")});
}

// Another file of the same name stays byte for byte; so does a dangling link of that name.
void TestPictureFile::placingATakenNameKeepsTheUsersFile()
{
    Folders f;
    const QString source = f.root.filePath(QStringLiteral("elsewhere/cat.png"));
    QVERIFY(Folders::put(source, "new cat"));
    QVERIFY(Folders::put(f.karv + QStringLiteral("/K/cat.png"), "the user's cat"));
    QVERIFY(QFile::link(f.root.filePath(QStringLiteral("gone")), f.karv + QStringLiteral("/K/cat (2).png")));
    const Placed placed = placePicture(source, f.start, f.karv, QStringLiteral("K"));
    QCOMPARE(placed.error, Placed::Error::None);
    QCOMPARE(placed.fileName, QStringLiteral("cat (3).png"));
    QCOMPARE(Folders::read(f.karv + QStringLiteral("/K/cat.png")), QByteArray("the user's cat"));
    QVERIFY(QFileInfo(f.karv + QStringLiteral("/K/cat (2).png")).isSymLink());
    QVERIFY(!QFile::exists(f.root.filePath(QStringLiteral("gone"))));
    QCOMPARE(Folders::read(f.karv + QStringLiteral("/K/cat (3).png")), QByteArray("new cat"));
}

// A file of that name under the start folder, looked in first, would be what the value
// shows: the copy beside the karv file takes a name free in both.
void TestPictureFile::placingShadowedNameIsPassedOver()
{
    Folders f;
    const QString source = f.root.filePath(QStringLiteral("elsewhere/cat.png"));
    QVERIFY(Folders::put(source, "new cat"));
    QVERIFY(Folders::put(f.start + QStringLiteral("/K/cat.png"), "another cat"));
    const Placed placed = placePicture(source, f.start, f.karv, QStringLiteral("K"));
    QCOMPARE(placed.fileName, QStringLiteral("cat (2).png"));
    const Found found = resolve(pictureValue(QStringLiteral("K"), placed.fileName), searchFolders(f.start, f.karv));
    QCOMPARE(Folders::read(found.path), QByteArray("new cat"));

    // The file that the value already finds, under the start folder, stays where it is.
    const Placed there = placePicture(f.start + QStringLiteral("/K/cat.png"), f.start, f.karv, QStringLiteral("K"));
    QVERIFY(!there.copied);
    QCOMPARE(there.fileName, QStringLiteral("cat.png"));
}

void TestPictureFile::placingRefusals()
{
    Folders f;
    QVERIFY(QDir().mkpath(f.root.filePath(QStringLiteral("a folder.png"))));
    QCOMPARE(placePicture(f.root.filePath(QStringLiteral("a folder.png")), f.start, f.karv, "K").error,
             Placed::Error::NotAFile);
    QCOMPARE(placePicture(f.root.filePath(QStringLiteral("none.png")), f.start, f.karv, "K").error,
             Placed::Error::NotAFile);
    // The picture folder's name is taken by a plain file: nothing is made or copied.
    const QString source = f.root.filePath(QStringLiteral("cat.png"));
    QVERIFY(Folders::put(source, "cat"));
    QVERIFY(Folders::put(f.karv + QStringLiteral("/K"), "a file, not a folder"));
    const Placed placed = placePicture(source, f.start, f.karv, "K");
    QCOMPARE(placed.error, Placed::Error::NoFolder);
    QCOMPARE(Folders::read(f.karv + QStringLiteral("/K")), QByteArray("a file, not a folder"));
    QVERIFY(!QFile::exists(f.start + QStringLiteral("/K")));
}

void TestPictureFile::valueAndNames()
{
    QCOMPARE(pictureValue(QStringLiteral("Книги"), QStringLiteral("a.png")), QStringLiteral(".\\Книги\\a.png"));
    QCOMPARE(pictureValue(QString(), QStringLiteral("a.png")), QStringLiteral(".\\\\a.png"));
    QCOMPARE(fileNameOf(QStringLiteral(".\\New\\\\cat.bmp")), QStringLiteral("cat.bmp"));
    QCOMPARE(fileNameOf(QStringLiteral("cat.bmp")), QStringLiteral("cat.bmp"));
    QCOMPARE(pictureFolder("/s", QString(), QStringLiteral("Книги")), QStringLiteral("/s/Книги"));
    QCOMPARE(pictureFolder("/s", "/k", QStringLiteral("Книги")), QStringLiteral("/k/Книги"));
    QCOMPARE(searchFolders("/s", "/s/"), QStringList{"/s"});
    QCOMPARE(missingText(QStringLiteral(".\\K\\a.png"), false), QStringLiteral("нет файла\na.png"));
    QCOMPARE(missingDescription(QStringLiteral(".\\K\\a.png"), true),
             QStringLiteral("Файл «a.png» не читается как картинка"));
}

void TestPictureFile::filterListsWhatIsRead()
{
    QCOMPARE(dialogFilter({"png", "jpeg", "jpg", "gif", "bmp", "svg", "WEBP"}),
             QStringLiteral("Картинки (*.bmp *.gif *.jpg *.jpeg *.png *.webp)"));
    QCOMPARE(dialogFilter({"bmp"}), QStringLiteral("Картинки (*.bmp)"));
}

void TestPictureFile::renamePlan_data()
{
    QTest::addColumn<bool>("hasFile");        // the karv has a file, in "karv"
    QTest::addColumn<QStringList>("present"); // "start/..." or "karv/..."; a trailing '/' a folder, "->" a link
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("oldName");
    QTest::addColumn<QString>("newName");
    QTest::addColumn<QString>("moves");       // "karv/Old>karv/New", or empty
    QTest::addColumn<QString>("blocked");
    const QStringList cat{".\\Old\\cat.png"};
    QTest::newRow("beside the karv file") << true << QStringList{"karv/Old/cat.png"} << cat << "Old"
                                          << "Новое" << "karv/Old>karv/Новое" << "";
    QTest::newRow("a value of two backslashes") << true << QStringList{"karv/Old/cat.png"}
                                                << QStringList{".\\Old\\\\cat.png"} << "Old" << "Новое"
                                                << "karv/Old>karv/Новое" << "";
    QTest::newRow("no file yet: in the start folder") << false << QStringList{"start/Old/cat.png"} << cat
                                                      << "Old" << "Новое" << "start/Old>start/Новое" << "";
    QTest::newRow("new name taken") << true << QStringList{"karv/Old/cat.png", "karv/Новое"} << cat << "Old"
                                    << "Новое" << "" << "karv/Old>karv/Новое";
    // A folder of the old name that holds none of the karv's pictures is someone else's.
    QTest::newRow("no picture of the karv in it") << true << QStringList{"karv/Old/other.png"} << cat
                                                  << "Old" << "Новое" << "" << "";
    QTest::newRow("values point elsewhere") << true << QStringList{"karv/Old/cat.png"}
                                            << QStringList{".\\Другое\\cat.png"} << "Old" << "Новое" << ""
                                            << "";
    QTest::newRow("only in the start folder, not beside the file")
        << true << QStringList{"start/Old/cat.png"} << cat << "Old" << "Новое" << "" << "";
    QTest::newRow("the old folder a link") << true << QStringList{"start/Old/cat.png", "karv/Old->start/Old"}
                                           << cat << "Old" << "Новое" << "" << "";
    for (const char* bad : {"", ".", "..", "a/b", "a\\b", "..\\..\\shared"}) {
        QTest::addRow("new name «%s»", bad) << true << QStringList{"karv/Old/cat.png"} << cat << "Old"
                                            << QString::fromUtf8(bad) << "" << "";
        QTest::addRow("old name «%s»", bad) << true << QStringList{"karv/Old/cat.png"} << cat
                                            << QString::fromUtf8(bad) << "Новое" << "" << "";
    }
}

// Only the karv's own picture folder, beside the karv file (in the start folder while the karv
// has none), moves, and only when a picture of the karv lies in it; names that are no single
// folder name move nothing.
void TestPictureFile::renamePlan()
{
    QFETCH(bool, hasFile);
    QFETCH(QStringList, present);
    QFETCH(QStringList, values);
    QFETCH(QString, oldName);
    QFETCH(QString, newName);
    QFETCH(QString, moves);
    QFETCH(QString, blocked);
    Folders f;
    for (const QString& p : present) {
        const QStringList link = p.split(QStringLiteral("->"));
        if (link.size() == 2)
            QVERIFY(QFile::link(f.root.filePath(link[1]), f.root.filePath(link[0])));
        else if (p.endsWith(QLatin1Char('/')) || !p.contains(QLatin1Char('.')))
            QVERIFY(QDir().mkpath(f.root.filePath(p)));
        else
            QVERIFY(Folders::put(f.root.filePath(p), "picture"));
    }
    const FolderPlan plan = folderRenames(f.start, hasFile ? f.karv : QString(), values, oldName, newName);
    const auto text = [&](const QList<FolderMove>& list) {
        QStringList all;
        for (const FolderMove& m : list)
            all << QDir(f.root.path()).relativeFilePath(m.from) + QLatin1Char('>')
                       + QDir(f.root.path()).relativeFilePath(m.to);
        return all.join(QLatin1Char(','));
    };
    QCOMPARE(text(plan.moves), moves);
    QCOMPARE(text(plan.blocked), blocked);
}

void TestPictureFile::openingTakesOnlyABoundedRegularFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("refusal");
    QTest::newRow("a picture file") << "file" << int(Refusal::None);
    QTest::newRow("a link to one") << "link" << int(Refusal::None);
    QTest::newRow("at the bound") << "bound" << int(Refusal::None);
    QTest::newRow("a FIFO, no writer") << "fifo" << int(Refusal::NotAFile);
    QTest::newRow("a folder") << "folder" << int(Refusal::NotAFile);
    QTest::newRow("a device") << "device" << int(Refusal::NotAFile);
    QTest::newRow("a sparse file of 2 GB") << "sparse" << int(Refusal::FileTooLarge);
    QTest::newRow("one byte past the bound") << "past" << int(Refusal::FileTooLarge);
    QTest::newRow("gone") << "gone" << int(Refusal::CannotOpen);
}

// What a picture box opens: a regular file of at most MaxFileBytes. A FIFO (with no writer,
// an open without O_NONBLOCK would wait for good) or a device is refused at once.
void TestPictureFile::openingTakesOnlyABoundedRegularFile()
{
    QFETCH(QString, kind);
    QFETCH(int, refusal);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cat.png"));
    const QByteArray native = QFile::encodeName(path);
    const auto sized = [&](qint64 size) {
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT, 0644);
        const bool ok = fd >= 0 && ::ftruncate(fd, size) == 0;
        if (fd >= 0)
            ::close(fd);
        return ok;
    };
    QString opened = path;
    if (kind == "file") {
        QVERIFY(Folders::put(path, "\x89PNG"));
    } else if (kind == "link") {
        QVERIFY(Folders::put(dir.filePath(QStringLiteral("real.png")), "\x89PNG"));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("real.png")), path));
    } else if (kind == "bound") {
        QVERIFY(sized(MaxFileBytes));
    } else if (kind == "past") {
        QVERIFY(sized(MaxFileBytes + 1));
    } else if (kind == "sparse") {
        QVERIFY(sized(2LL << 30));
    } else if (kind == "fifo") {
        QCOMPARE(::mkfifo(native.constData(), 0644), 0);
    } else if (kind == "folder") {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("cat.png")));
    } else if (kind == "device") {
        opened = QStringLiteral("/dev/zero");
    }
    const Opened o = openPicture(opened);
    QCOMPARE(int(o.refusal), refusal);
    QCOMPARE(o.fd >= 0, refusal == int(Refusal::None));
    if (o.fd >= 0) {
        QVERIFY(!o.identity.isEmpty());
        QVERIFY(!(::fcntl(o.fd, F_GETFL) & O_NONBLOCK));
        ::close(o.fd);
    }
}

void TestPictureFile::shownPartAndItsCost()
{
    QCOMPARE(shownPart(QSize(5600, 5600), QSize(2184, 2184)), QRect(0, 0, 2184, 2184));
    QCOMPARE(shownPart(QSize(40, 30), QSize(2184, 2184)), QRect(0, 0, 40, 30));
    QCOMPARE(shownPart(QSize(400, 30), QSize(53, 40)), QRect(0, 0, 53, 30));
    QCOMPARE(decodedBytes(QSize(5600, 5600)), qint64(125440000));
    QCOMPARE(decodedBytes(QSize(65535, 65535)), qint64(65535) * 65535 * 4);
    QCOMPARE(decodedBytes(QSize()), qint64(0));
    QCOMPARE(refusalDescription(QStringLiteral(".\\K\\big.png"), Refusal::TooLarge),
             QStringLiteral("Картинка «big.png» не показана: в памяти она заняла бы больше 256 МБ"));
    QCOMPARE(refusalDescription(QStringLiteral(".\\K\\big.xpm"), Refusal::FileTooLarge),
             QStringLiteral("Файл «big.xpm» не показан: он больше 64 МБ"));
}

QTEST_GUILESS_MAIN(TestPictureFile)
#include "tst_picturefile.moc"
