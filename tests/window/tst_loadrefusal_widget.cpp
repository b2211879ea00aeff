// Loading on the real window what is no karv or a damaged one: refused files keep the karv
// with a word, damaged ones load cleaned and save again, and nothing blocks the window.

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "databox/databox.h"
#include "karv/karvfile.h"
#include "karv/karvinput.h"
#include "karv/lockpass.h"
#include "window/view.h"
#include "support/folderwindow.h"
#include "support/peakmemory.h"
#include "support/noblock.h"
#include "support/rawkarv.h"
#include "support/scriptedprompter.h"

namespace {

using Answer = Prompter::Answer;
using rawkarv::FileBuilder;

const QString AskToSave = QStringLiteral("Карв был изменён. Сохранить?");

// A window started in a folder of its own, holding a karv with unsaved changes.
struct Window : foldertest::FolderWindow<> {
    void makeKarv()
    {
        view->Reset();
        karvtest::KarvBuilder k;
        k.name(QStringLiteral("Old")).box(karv::KindPhrase, QStringLiteral("Имя"), 200, 1200).title(1);
        for (int p = 1; p <= 2; ++p)
            k.entry({QStringLiteral("имя %1").arg(p)});
        view->open(k);
        view->selectPosition(2);
        view->document().markUnsaved();
    }

    // mLoad of `file`, answering No to the unsaved-changes prompt when it comes.
    void load(const QString& file)
    {
        if (s().Changed)
            ask->answers.enqueue(Answer::No);
        ask->files.enqueue(file);
        view->mLoad_Click();
    }

    QStringList items() const
    {
        QStringList out;
        for (int i = 0; i < view->KarvList()->count(); ++i)
            out << view->KarvList()->item(i)->text();
        return out;
    }
};

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

} // namespace

class TestLoadRefusal : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QGuiApplication::setQuitOnLastWindowClosed(false); }
    void refusedFileKeepsTheKarv_data();
    void refusedFileKeepsTheKarv();
    void damagedFileLoadsAndSavesAgain();
    void longTitleComesInWholeAndBrowsesQuickly();
    void loneLineEndsStayAsRead();
    void pictureThatIsNoFileIsMissing();
    void damagedLockLineLoadsWithoutPassword_data();
    void damagedLockLineLoadsWithoutPassword();
};

void TestLoadRefusal::refusedFileKeepsTheKarv_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");   // %1: the path as shown
    const QString kept = QStringLiteral(" Карв остался прежним.");
    const QString notKarv = QStringLiteral("Файл «%1» — не файл карва.") + kept;
    const QString notRegular =
        QStringLiteral("«%1» — не обычный файл, его нельзя загрузить как карв.") + kept;
    QTest::newRow("missing") << "missing" << QStringLiteral("Не удалось открыть файл «%1».") + kept;
    QTest::newRow("folder") << "folder" << notRegular;
    QTest::newRow("FIFO") << "fifo" << notRegular;
    QTest::newRow("device") << "/dev/zero" << notRegular;
    QTest::newRow("2 GB") << "2g"
                          << QStringLiteral("Файл «%1» слишком велик для карва (больше 256 МБ).")
                                 + kept;
    QTest::newRow("PNG") << "png" << notKarv;
    QTest::newRow("UTF-8 text") << "utf8" << notKarv;
    QTest::newRow("NUL bytes") << "nul" << notKarv;
    QTest::newRow("empty file") << "empty" << notKarv;
}

// Refused at once with a word; the karv, its unsaved changes and its path stay as they were.
void TestLoadRefusal::refusedFileKeepsTheKarv()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    Window w;
    w.makeKarv();
    w.view->document().setKarvPath(w.path(QStringLiteral("own.karv")));
    QString file = w.path(QStringLiteral("chosen.karv"));
    if (kind == QLatin1String("folder"))
        QVERIFY(QDir(w.dir.path()).mkdir(QStringLiteral("chosen.karv")));
    else if (kind == QLatin1String("fifo"))
        QVERIFY(rawkarv::makeFifo(file));
    else if (kind.startsWith(u'/'))
        file = kind;
    else if (kind == QLatin1String("2g") && !rawkarv::makeSparse(file, 2LL << 30))
        QSKIP("this file system holds no such file");
    else if (kind == QLatin1String("png"))
        QVERIFY(rawkarv::writeFile(file, QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)));
    else if (kind == QLatin1String("utf8"))
        QVERIFY(rawkarv::writeFile(file, QStringLiteral("Пароль\nсекрет\n42\n").toUtf8()));
    else if (kind == QLatin1String("nul"))
        QVERIFY(rawkarv::writeFile(file, FileBuilder().num(1).num(1).bytes + QByteArray(9, '\0')));
    else if (kind == QLatin1String("empty"))
        QVERIFY(rawkarv::writeFile(file, {}));

    const QStringList itemsBefore = w.items();
    // Refused at once: no waiting on a FIFO, and next to nothing read of the file.
    std::optional<noblock::FifoWatch> watch;
    if (kind == QLatin1String("fifo"))
        watch.emplace(file);
    const qint64 readBefore = noblock::bytesRead();
    w.load(file);
    const qint64 read = noblock::bytesRead() - readBefore;
    QVERIFY2(!watch || !watch->released(), "the load waited on the FIFO for a writer");
    QVERIFY2(read < 65536, qPrintable(QStringLiteral("%1 bytes read").arg(read)));
    QCOMPARE(w.ask->texts(), (QStringList{AskToSave, message.arg(shown(file))}));
    QCOMPARE(w.s().EntryCount, 2);
    QCOMPARE(w.s().KarvName, QStringLiteral("Old"));
    QCOMPARE(w.s().KarvPath, w.path(QStringLiteral("own.karv")));
    QVERIFY(w.s().Changed);
    QVERIFY(w.s().Editable);
    QCOMPARE(w.items(), itemsBefore);
    QCOMPARE(w.view->currentPosition(), 2);
    QVERIFY(w.view->Box(0)->isVisible());
}

// A damaged byte put control codes into a header and into a word box's value: they are
// dropped while loading, the user is told once, and the karv saves again.
void TestLoadRefusal::damagedFileLoadsAndSavesAgain()
{
    Window w;
    FileBuilder f;
    f.head(QStringLiteral("Книги"), 2, 1);
    f.box(karv::KindWord, QString(), QStringLiteral("Сло\x13во"));
    f.box(karv::KindPhrase, QString(), QStringLiteral("Имя"));
    f.num(2).text(QString());
    f.text(QStringLiteral("зна\x13чение\x02")).text(QStringLiteral("Анна"));
    f.num(1).num(2);
    const QString file = w.path(QStringLiteral("damaged.karv"));
    QVERIFY(rawkarv::writeFile(file, f.bytes));
    w.view->document().markSaved();
    w.load(file);
    QCOMPARE(w.ask->texts(),
             QStringList{QStringLiteral(
                 "Файл карва повреждён. При загрузке убрано то, что в карве храниться не может:\n"
                 "Заглавие поля 1: символ U+0013\n"
                 "Запись 1, поле «Слово»: символы U+0013, U+0002")});
    QCOMPARE(w.s().Format(1).Header, QStringLiteral("Слово"));
    QCOMPARE(w.view->Box(0)->Header(), QStringLiteral("Слово"));
    QCOMPARE(w.s().Values(1, 1), QStringLiteral("значение"));
    QVERIFY(!w.s().Editable);
    QVERIFY(!w.s().Changed);

    w.ask->messages.clear();
    const QString again = w.path(QStringLiteral("again.karv"));
    w.ask->files.enqueue(again);
    w.view->mSaveAs_Click();
    QCOMPARE(w.ask->texts(), QStringList());
    QCOMPARE(w.ask->beeps, 1);
    QVERIFY(!w.s().Changed);

    w.load(again);
    QCOMPARE(w.ask->texts(), QStringList());
    QCOMPARE(w.s().Values(1, 1), QStringLiteral("значение"));
    QCOMPARE(w.s().Values(1, 2), QStringLiteral("Анна"));
}

// A title of several million characters comes in whole, without a notice, and showing its
// entry then takes no time worth speaking of: the edit line, whose layout costs by the
// character, is given only the value's first 32,767 characters and an ellipsis, while the
// box and the karv keep the whole title through every change of entry.
void TestLoadRefusal::longTitleComesInWholeAndBrowsesQuickly()
{
    Window w;
    FileBuilder f;
    f.head(QStringLiteral("K"), 1, 2);
    f.box(karv::KindPhrase, QString(), QStringLiteral("Имя"));
    f.num(1).text(QString());
    const QString title(5000000, u'д');
    f.text(title).text(QStringLiteral("короткое"));
    f.num(1);
    const QString file = w.path(QStringLiteral("long.karv"));
    QVERIFY(rawkarv::writeFile(file, f.bytes));
    w.load(file);
    QCOMPARE(w.ask->texts(), QStringList());
    QCOMPARE(w.s().Values(1, 1), title);
    for (int round = 0; round < 3; ++round)
        for (int p : {1, 2, 0})
            w.view->selectPosition(p);
    QCOMPARE(w.s().Values(1, 1), title);
    w.view->selectPosition(1);
    const auto* fras = w.view->Box(0)->findChild<QLineEdit*>(QStringLiteral("Fras"));
    QVERIFY(fras);
    QCOMPARE(fras->text().size(), DataBox::ShownLength + 1);
    QCOMPARE(fras->text(), title.left(DataBox::ShownLength) + QChar(0x2026));
    QCOMPARE(w.view->Box(0)->Data(), title);
    w.view->selectPosition(2);
    QCOMPARE(fras->text(), QStringLiteral("короткое"));
    QCOMPARE(w.s().Values(1, 1), title);
}

// A text value with lone LF and CR, as another program writes it, stays so: the text box
// shows it, gives back exactly what the karv holds, and a save writes the bytes that were
// read.
void TestLoadRefusal::loneLineEndsStayAsRead()
{
    Window w;
    FileBuilder f;
    f.head(QStringLiteral("K"), 1, 1);
    f.box(karv::KindText, QString(), QStringLiteral("Заметки"));
    f.num(-1).text(QString());
    const QString mixed = QStringLiteral("одна\nдве\rтри\r\nчетыре\n");
    f.text(mixed);
    f.num(1);
    const QString file = w.path(QStringLiteral("lf.karv"));
    QVERIFY(rawkarv::writeFile(file, f.bytes));
    w.load(file);
    QCOMPARE(w.ask->texts(), QStringList());
    QCOMPARE(w.s().Values(1, 1), mixed);
    w.view->selectPosition(1);
    QCOMPARE(w.view->Box(0)->Data(), mixed);
    QCOMPARE(w.s().Values(1, 1), mixed);
    w.view->selectPosition(0);
    w.view->Locker_Click();
    const QString saved = w.path(QStringLiteral("lf-saved.karv"));
    w.ask->files.enqueue(saved);
    w.view->mSaveAs_Click();
    QFile back(saved);
    QVERIFY(back.open(QIODevice::ReadOnly));
    QCOMPARE(back.readAll(), f.bytes);
}

// Showing an entry whose picture names a FIFO or a folder neither blocks nor reads it: the
// box behaves as for a missing picture: the empty frame in place of the one it showed.
void TestLoadRefusal::pictureThatIsNoFileIsMissing()
{
    Window w;
    QVERIFY(QDir(w.dir.path()).mkpath(QStringLiteral("K/folder.png")));
    QVERIFY(rawkarv::makeFifo(w.path(QStringLiteral("K/pipe.png"))));
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QVERIFY(image.save(w.path(QStringLiteral("K/real.png"))));
    FileBuilder f;
    f.head(QStringLiteral("K"), 1, 3);
    f.box(karv::KindPicture, QString(), QStringLiteral("Фото"));
    f.num(-1).text(QString());
    f.text(QStringLiteral(".\\K\\real.png"));
    f.text(QStringLiteral(".\\K\\pipe.png"));
    f.text(QStringLiteral(".\\K\\folder.png"));
    f.num(1);
    const QString file = w.path(QStringLiteral("pictures.karv"));
    QVERIFY(rawkarv::writeFile(file, f.bytes));
    w.load(file);
    w.view->selectPosition(1);
    const QLabel* pic = w.view->Box(0)->findChild<QLabel*>(QStringLiteral("Pic"));
    QVERIFY(pic);
    QCOMPARE(pic->pixmap().size(), QSize(40, 30));
    {
        const noblock::FifoWatch watch(w.path(QStringLiteral("K/pipe.png")));
        w.view->selectPosition(2);
        w.view->selectPosition(3);
        QVERIFY2(!watch.released(), "showing the picture waited on the FIFO for a writer");
    }
    QVERIFY(pic->pixmap().isNull());
    QCOMPARE(pic->text(), QStringLiteral("нет файла\nfolder.png"));
    w.view->selectPosition(2);
    QCOMPARE(pic->text(), QStringLiteral("нет файла\npipe.png"));
}

void TestLoadRefusal::damagedLockLineLoadsWithoutPassword_data()
{
    const QString good = *lockpass::hashPassword(QStringLiteral("pw"));
    QTest::addColumn<QString>("lock");
    QTest::newRow("cut") << good.chopped(3);
    QTest::newRow("scheme misspelt") << QString(good).replace("argon2id", "argon2ie");
    QTest::newRow("1 GiB and 4 passes") << QString(good).replace("m=65536,t=2", "m=1048576,t=4");
}

// A damaged lock line is said to be so at the load, the karv unfixes without a password and
// the next save writes it without one; the user can lock it again. Its hash parameters are
// never used: a check with those of "1 GiB and 4 passes" would hold a gibibyte for seconds.
void TestLoadRefusal::damagedLockLineLoadsWithoutPassword()
{
    QFETCH(QString, lock);
    Window w;
    FileBuilder f;
    f.head(QStringLiteral("K"), 1, 1);
    f.box(karv::KindPhrase, QString(), QStringLiteral("Имя"));
    f.num(1).text(lock);
    f.text(QStringLiteral("Анна"));
    f.num(1);
    const QString file = w.path(QStringLiteral("lock.karv"));
    QVERIFY(rawkarv::writeFile(file, f.bytes));
    memtest::resetPeak();
    const qint64 peakBefore = memtest::peakKiB();
    w.load(file);
    QCOMPARE(w.ask->texts().size(), 1);
    QVERIFY2(w.ask->texts().at(0).startsWith(QStringLiteral("Строка пароля в файле карва повреждена: ")),
             qPrintable(w.ask->texts().at(0)));
    QVERIFY(w.ask->texts().at(0).contains(QStringLiteral("карв загружен без пароля")));
    QVERIFY(w.s().LockPass.isEmpty());
    QVERIFY(!w.s().Editable);
    QVERIFY(w.ask->strings.isEmpty());
    w.view->Locker_Click();
    QVERIFY(w.s().Editable);
    QCOMPARE(w.ask->texts().size(), 1);
    const qint64 peakAfter = memtest::peakKiB();
    QVERIFY(peakBefore > 0 && peakAfter > 0);
    QVERIFY2(peakAfter - peakBefore < 256 * 1024,
             qPrintable(QStringLiteral("the peak grew by %1 KiB").arg(peakAfter - peakBefore)));

    const QString saved = w.path(QStringLiteral("saved.karv"));
    w.ask->files.enqueue(saved);
    w.view->mSaveAs_Click();
    QFile back(saved);
    QVERIFY(back.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = back.readAll().split('\n');
    QCOMPARE(lines.at(13), QByteArray("\r"));   // the lock line, empty: no password
}

QTEST_MAIN(TestLoadRefusal)
#include "tst_loadrefusal_widget.moc"
