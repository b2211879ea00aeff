// Picture boxes given hostile picture files: a small file of a huge picture named by 49
// boxes, a header that claims more pixels than memory holds, a sparse file of 2 GB, a FIFO,
// more large pictures than fit in memory together. The window never hangs, keeps within a
// bound of memory the system measures (the peak of the process, not a clock), and a picture
// it does not show says why to assistive technology.

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "databox/boxkind.h"
#include "databox/picturefile.h"
#include "databox/picturestore.h"
#include "support/boxfixture.h"
#include "support/claimingpng.h"
#include "support/peakmemory.h"

using boxtest::InFolder;
using picturetest::claimingPng;
using namespace box;

namespace {

constexpr qint64 MiB = 1 << 20;

bool savePicture(const QString& path, int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return false;
    image.fill(colour);
    return image.save(path, "PNG");
}

} // namespace

class TestHostilePictures : public QObject {
    Q_OBJECT
private slots:
    void hostileFiles_data();
    void hostileFiles();
    void hiddenBoxesGiveTheirPicturesBack();
};

void TestHostilePictures::hostileFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("boxes");
    // How many boxes show a picture: 14 parts of 2184 x 2184 pixels (the largest window at
    // 96 DPI) take 255 MiB.
    QTest::addColumn<int>("shown");
    QTest::addColumn<QString>("lastSays");   // the accessible description of the last box
    // The memory the boxes may take at their peak: what they keep, within 256 MiB, and one
    // picture being decoded.
    QTest::addColumn<int>("peakMiB");

    QTest::newRow("49 boxes, one PNG of 5600 x 5600") << "huge" << 49 << 49 << "p0.png" << 200;
    QTest::newRow("a fixed box of a PNG of 5600 x 5600") << "fixed" << 1 << 1 << "p0.png" << 160;
    QTest::newRow("a header claiming 30000 x 30000")
        << "claim" << 3 << 0
        << "Картинка «p2.png» не показана: в памяти она заняла бы больше 256 МБ" << 16;
    QTest::newRow("a sparse file of 2 GB with an XPM header")
        << "sparse" << 2 << 0 << "Файл «p1.xpm» не показан: он больше 64 МБ" << 16;
    QTest::newRow("a FIFO") << "fifo" << 2 << 0 << "Нет файла картинки «p0.png»" << 16;
    QTest::newRow("20 pictures of 3000 x 3000")
        << "many" << 20 << 14
        << "Картинка «p19.png» не показана: вместе с уже показанными картинки заняли бы в памяти "
           "больше 256 МБ"
        << 330;
}

void TestHostilePictures::hostileFiles()
{
    QFETCH(QString, kind);
    QFETCH(int, boxes);
    QFETCH(int, shown);
    QFETCH(QString, lastSays);
    QFETCH(int, peakMiB);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("K")));
    const auto file = [&](int k, const char* extension) {
        return dir.filePath(QStringLiteral("K/p%1.%2").arg(k).arg(QLatin1String(extension)));
    };
    QStringList values;
    for (int k = 0; k < boxes; ++k) {
        const bool one = kind == "huge" || kind == "fixed" || kind == "fifo";
        const char* extension = kind == "sparse" ? "xpm" : "png";
        values << QStringLiteral(".\\K\\p%1.%2").arg(one ? 0 : k).arg(QLatin1String(extension));
        if (k > 0 && one)
            continue;
        const QString path = file(k, extension);
        const QByteArray native = QFile::encodeName(path);
        if (kind == "huge" || kind == "fixed") {
            QVERIFY(savePicture(path, 5600, 5600, Qt::darkCyan));
        } else if (kind == "many") {
            QVERIFY(savePicture(path, 3000, 3000, QColor(k * 10, 80, 120)));
        } else if (kind == "claim") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(claimingPng(30000, 30000));
        } else if (kind == "sparse") {
            const int fd = ::open(native.constData(), O_WRONLY | O_CREAT, 0644);
            QVERIFY(fd >= 0);
            const QByteArray head = "/* XPM */\nstatic char *p[] = {\n\"30000 30000 1 1\",\n";
            QCOMPARE(::write(fd, head.constData(), head.size()), ssize_t(head.size()));
            QCOMPARE(::ftruncate(fd, 2LL << 30), 0);
            ::close(fd);
        } else if (kind == "fifo") {
            QCOMPARE(::mkfifo(native.constData(), 0644), 0);
        }
    }

    const InFolder here(dir.path());
    QWidget window;
    window.resize(800, 600);
    std::vector<DataBox*> all;
    const bool peakKnown = memtest::resetPeak();
    const qint64 before = memtest::peakKiB();
    for (int k = 0; k < boxes; ++k) {
        auto* box = new DataBox(&window);
        // A fixed box of 800 x 600 twips shows 53 x 40 pixels of the picture.
        box->ChangeAll(KindPicture, QStringLiteral("Картинка %1").arg(k), values.at(k), 1,
                       kind == "fixed" ? 800 : 0, kind == "fixed" ? 600 : 0);
        all.push_back(box);
    }
    const qint64 taken = memtest::peakKiB() - before;
    int showing = 0;
    for (DataBox* box : all) {
        auto* pic = box->findChild<QLabel*>(QStringLiteral("Pic"));
        QVERIFY(pic);
        if (!pic->pixmap().isNull()) {
            ++showing;
            // Only what a box can show is kept; the box is sized as the picture would be.
            const QSize kept = pic->pixmap().size();
            if (kind == "fixed") {
                QCOMPARE(kept, QSize(53, 40));
                QCOMPARE(pic->size(), QSize(53, 40));
            } else {
                QVERIFY(kept.width() <= 2200 && kept.height() <= 2200);
                QCOMPARE(pic->size(), kind == "huge" ? QSize(5600, 5600) : QSize(3000, 3000));
            }
        } else {
            QCOMPARE(pic->text().section(QLatin1Char('\n'), 0, 0),
                     kind == "fifo" ? QStringLiteral("нет файла") : QStringLiteral("не картинка"));
        }
    }
    QCOMPARE(showing, shown);
    auto* last = all.back()->findChild<QLabel*>(QStringLiteral("Pic"));
    QCOMPARE(last->accessibleDescription(), lastSays);
    QVERIFY(picturestore::heldBytes() <= picturefile::MaxPicturesBytes);
    if (kind == "huge")
        QVERIFY(picturestore::heldBytes() <= 2200LL * 2200 * 4);
    if (peakKnown && memtest::peakIsOwn)
        QVERIFY2(taken <= peakMiB * 1024, qPrintable(QStringLiteral("%1 KiB at the peak, at most %2 MiB")
                                                         .arg(taken)
                                                         .arg(peakMiB)));
    // What the boxes held is given back with them.
    for (DataBox* box : all)
        delete box;
    QCOMPARE(picturestore::heldBytes(), qint64(0));
}

// Boxes left hidden (past the boxes of the karv shown) give their pictures back, so that the
// memory bound never keeps a picture in sight from showing; shown again, a box reads its
// picture again. A box hidden for a moment keeps it.
void TestHostilePictures::hiddenBoxesGiveTheirPicturesBack()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("K")));
    constexpr int Pictures = 15;
    for (int k = 0; k < Pictures; ++k)
        QVERIFY(savePicture(dir.filePath(QStringLiteral("K/p%1.png").arg(k)), 3000, 3000,
                            QColor(k * 10, 80, 120)));
    const InFolder here(dir.path());
    QWidget window;
    window.resize(800, 600);
    window.show();
    std::vector<std::unique_ptr<DataBox>> boxes;
    const auto add = [&](int k) {
        auto box = std::make_unique<DataBox>(&window);
        box->show();
        box->ChangeAll(KindPicture, QStringLiteral("Картинка"), QStringLiteral(".\\K\\p%1.png").arg(k), 1);
        boxes.push_back(std::move(box));
        return boxes.back()->findChild<QLabel*>(QStringLiteral("Pic"));
    };
    for (int k = 0; k < Pictures - 1; ++k)
        QVERIFY(!add(k)->pixmap().isNull());
    const qint64 all = picturestore::heldBytes();
    // A moment hidden: kept.
    boxes[0]->hide();
    boxes[0]->show();
    QCoreApplication::processEvents();
    QCOMPARE(picturestore::heldBytes(), all);
    // With every box in use, the next picture has no room.
    QVERIFY(add(Pictures - 1)->pixmap().isNull());
    boxes.pop_back();
    for (int k = 2; k < Pictures - 1; ++k)
        boxes[k]->hide();
    QCoreApplication::processEvents();
    QCOMPARE(picturestore::heldBytes(), all / (Pictures - 1) * 2);
    QVERIFY(!add(Pictures - 1)->pixmap().isNull());
    // Shown again, a box reads its picture again, its size as before.
    QLabel* pic = boxes[5]->findChild<QLabel*>(QStringLiteral("Pic"));
    QVERIFY(pic->pixmap().isNull());
    QCOMPARE(pic->size(), QSize(3000, 3000));
    boxes[5]->show();
    QVERIFY(!pic->pixmap().isNull());
    QCOMPARE(pic->size(), QSize(3000, 3000));
    boxes.clear();
    QCOMPARE(picturestore::heldBytes(), qint64(0));
}

QTEST_MAIN(TestHostilePictures)
#include "tst_hostilepictures_widget.moc"
