// The box control's value: kinds, packed lists, list members, pictures.
#include "databox/boxkind.h"
#include "databox/databox.h"
#include "support/boxfixture.h"

#include <QFile>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QScrollBar>
#include <QTest>

#include <stdexcept>

using namespace boxtest;
using enum box::BoxKind;

namespace {
const QChar Sep = DataBox::ItemSep;
}

class TestBoxValue : public QObject {
    Q_OBJECT
private slots:
    void changeAllDefaults_data();
    void changeAllDefaults();
    void changeAllRaisesChangeTwiceWhenTheTextIsNew_data();
    void changeAllRaisesChangeTwiceWhenTheTextIsNew();
    void listNormalisation_data();
    void listNormalisation();
    void itemsAreTrimmedAndTheNextEditStoresThem();
    void addItem();
    void delSelected_data();
    void delSelected();
    void longItemsStayWhole();
    void callerErrorsLeaveTheBoxUnchanged();
    void tooManyItemsAreRefused();
    void otherKindsHaveNoList();
    void retypingAListKeepsTheCurrentItem();
    void pictureMissingShowsAnEmptyFrame();
    void picturesAreToldByTheirContent_data();
    void picturesAreToldByTheirContent();
    void valueControlsCarryTheHeader();
    void settersLayOutAgain_data();
    void settersLayOutAgain();
};

void TestBoxValue::changeAllDefaults_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("pos");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("wantLength");
    QTest::addColumn<int>("wantTall");
    QTest::addColumn<int>("wantPose");
    QTest::newRow("text, no sizes") << int(KindText) << 1 << 0 << 3000 << 1300 << 1;
    QTest::newRow("phrase of 500 at 5") << int(KindPhrase) << 5 << 500 << 500 << 0 << 5;
    QTest::newRow("picture, natural") << int(KindPicture) << 2 << 0 << 0 << 0 << 2;
    QTest::newRow("word at 0") << int(KindWord) << 0 << 0 << 100 << 100 << 1;
    QTest::newRow("list") << int(KindList) << 12 << 0 << 1500 << 2200 << 12;
}

void TestBoxValue::changeAllDefaults()
{
    QFETCH(int, kind);
    QFETCH(int, pos);
    QFETCH(int, length);
    DataBox box;
    box.ChangeAll(KindText, "Прежнее", "", 3, 4000, 4000);
    box.ChangeAll(kind, "Имя", "", pos, length);
    QCOMPARE(box.BoxType(), kind);
    QCOMPARE(box.Header(), QString("Имя"));
    QTEST(box.Length(), "wantLength");
    QTEST(box.Tall(), "wantTall");
    QTEST(box.HeadPose(), "wantPose");
}

void TestBoxValue::changeAllRaisesChangeTwiceWhenTheTextIsNew_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("changes");
    QTest::newRow("phrase, new text") << int(KindPhrase) << "кот" << 2;
    QTest::newRow("phrase, same text") << int(KindPhrase) << "" << 1;
    QTest::newRow("text, new text") << int(KindText) << "a\r\nb" << 2;
    QTest::newRow("list, silent refill") << int(KindList) << "x" << 1;
    QTest::newRow("word") << int(KindWord) << "x" << 1;
}

void TestBoxValue::changeAllRaisesChangeTwiceWhenTheTextIsNew()
{
    QFETCH(int, kind);
    QFETCH(QString, value);
    DataBox box;
    box.ChangeAll(kind, "Поле", "", 1);
    QStringList seen;
    connect(&box, &DataBox::Change, &box, [&] { seen << box.Data(); });
    box.ChangeAll(kind, "Поле", value, 1);
    QTEST(int(seen.size()), "changes");
    // Every Change already carries the final value.
    for (const QString& v : seen)
        QCOMPARE(v, box.Data());
}

void TestBoxValue::listNormalisation_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("empty is one empty item") << QString() << QString(Sep) << QStringList{""};
    QTest::newRow("plain text is one item") << "x" << packed({"x"}) << QStringList{"x"};
    QTest::newRow("missing first separator") << QString("x") + Sep + "y" << packed({"x", "y"}) << QStringList{"x", "y"};
    QTest::newRow("packed stays") << packed({"a", "b", "c"}) << packed({"a", "b", "c"}) << QStringList{"a", "b", "c"};
    QTest::newRow("empty items kept") << packed({"", "b", ""}) << packed({"", "b", ""}) << QStringList{"", "b", ""};
    QTest::newRow("spaces trimmed in the list") << packed({" a ", "", "  b"}) << packed({" a ", "", "  b"})
                                                << QStringList{"a", "", "b"};
    QTest::newRow("only spaces are cut: a tab and a line break stay")
        << packed({"   ", "\tx \r\n", " « y » "}) << packed({"   ", "\tx \r\n", " « y » "})
        << QStringList{"", "\tx \r\n", "« y »"};
}

void TestBoxValue::listNormalisation()
{
    QFETCH(QString, value);
    QFETCH(QStringList, items);
    DataBox box;
    box.ChangeAll(KindList, "Список", "", 1);
    QSignalSpy change(&box, &DataBox::Change);
    box.setData(value);
    QTEST(box.Data(), "data");
    QCOMPARE(change.count(), 1);
    QCOMPARE(box.ListCount(), int(items.size()));
    for (int i = 0; i < items.size(); ++i)
        QCOMPARE(box.Listing(i + 1), items[i]);
    QCOMPARE(box.Listing(int(items.size()) + 1), QString());
    QCOMPARE(itemsOf(box.findChild<QListWidget*>("Lis")), items);
    QCOMPARE(box.ListIndex(), std::optional<int>(0));
    QCOMPARE(box.findChild<QLineEdit*>("Fras")->text(), items[0]);
}

void TestBoxValue::itemsAreTrimmedAndTheNextEditStoresThem()
{
    DataBox box;
    box.ChangeAll(KindList, "Список", packed({"  a  ", "b"}), 1);
    QCOMPARE(box.Listing(1), QString("a"));
    QCOMPARE(box.Data(), packed({"  a  ", "b"}));
    box.AddItem("c");
    QCOMPARE(box.Data(), packed({"a", "b", "c"}));
}

void TestBoxValue::addItem()
{
    DataBox box;
    box.ChangeAll(KindList, "Список", packed({"a", "b"}), 1);
    auto* fras = box.findChild<QLineEdit*>("Fras");
    QSignalSpy change(&box, &DataBox::Change);
    box.AddItem("z");
    QCOMPARE(box.Data(), packed({"a", "b", "z"}));
    box.AddItem("y", 0);
    QCOMPARE(box.Data(), packed({"y", "a", "b", "z"}));
    QCOMPARE(change.count(), 2);
    QCOMPARE(box.ListCount(), 4);
    // The edit line and the current item stay on 'a'.
    QCOMPARE(fras->text(), QString("a"));
    QCOMPARE(box.ListIndex(), std::optional<int>(1));

    DataBox phrase;
    phrase.ChangeAll(KindPhrase, "Фраза", "p", 1);
    QSignalSpy quiet(&phrase, &DataBox::Change);
    phrase.AddItem("z");
    phrase.AddItem("z", 0);
    QCOMPARE(quiet.count(), 0);
    QCOMPARE(phrase.Data(), QString("p"));
}

void TestBoxValue::delSelected_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("current");          // set before the selection; -1 for none
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<int>("index");             // the current row afterwards
    QTest::addColumn<QString>("line");          // the edit line afterwards

    const QStringList five{"i0", "i1", "i2", "i3", "i4"};
    // The current item went: no other item takes its place, the edit line keeps its text.
    QTest::newRow("current among the selected")
        << five << 1 << QList<int>{1, 3} << QStringList{"i0", "i2", "i4"} << -1 << "i1";
    QTest::newRow("current among the unselected")
        << five << 3 << QList<int>{0, 4} << QStringList{"i1", "i2", "i3"} << 2 << "i3";
    QTest::newRow("nothing selected")
        << five << 2 << QList<int>{} << five << 2 << "i2";
    QTest::newRow("all") << QStringList{"a", "b", "c"} << 0 << QList<int>{0, 1, 2} << QStringList{}
                         << -1 << QString();

    // Every second of many items selected, the current item among the unselected: the others
    // stay in their order and the current item stays current.
    QStringList many, odd;
    QList<int> even;
    for (int i = 0; i < 1000; ++i) {
        many << QStringLiteral("i%1").arg(i);
        if (i % 2 == 0)
            even << i;
        else
            odd << many.last();
    }
    QTest::newRow("every second of 1000") << many << 501 << even << odd << 250 << "i501";
}

void TestBoxValue::delSelected()
{
    QFETCH(QStringList, items);
    QFETCH(int, current);
    QFETCH(QList<int>, selected);
    QFETCH(QStringList, kept);
    QFETCH(int, index);
    QFETCH(QString, line);

    DataBox box;
    box.ChangeAll(KindList, "Список", packed(items), 1);
    auto* lis = box.findChild<QListWidget*>("Lis");
    auto* fras = box.findChild<QLineEdit*>("Fras");
    if (current >= 0)
        lis->setCurrentRow(current);
    lis->clearSelection();
    for (int row : selected)
        lis->item(row)->setSelected(true);
    QSignalSpy change(&box, &DataBox::Change);
    box.DelSelected();

    QCOMPARE(itemsOf(lis), kept);
    QCOMPARE(box.Data(), packed(kept));
    QCOMPARE(box.ListCount(), kept.size());
    QVERIFY(change.count() >= 1);
    QCOMPARE(box.ListIndex(), std::optional<int>(index));
    if (index >= 0)
        QCOMPARE(lis->currentItem()->text(), line);
    QCOMPARE(fras->text(), line);
    QVERIFY(lis->selectedItems().isEmpty());
    // Listing reads the new value.
    for (int i = 0; i < kept.size(); ++i)
        QCOMPARE(box.Listing(i + 1), kept[i]);
    QCOMPARE(box.Listing(kept.size() + 1), QString());

    if (kept.isEmpty()) {
        // Nothing left to remove is not an error.
        change.clear();
        box.DelSelected();
        QCOMPARE(box.Data(), QString());
        QVERIFY(change.count() >= 1);
        return;
    }
    // Editing now changes the current item; with none, it changes no item, yet rebuilds the
    // value and reports it.
    change.clear();
    fras->setText("new");
    QStringList edited = kept;
    if (index >= 0)
        edited[index] = "new";
    QCOMPARE(box.Data(), packed(edited));
    QCOMPARE(change.count(), 1);
}

// An item wider than the list is as wide as its laid-out text, reachable by scrolling.
void TestBoxValue::longItemsStayWhole()
{
    Shown s;
    const QString item = QStringLiteral("Wally AVAWAY «Ёжик» ").repeated(6);
    s.box->ChangeAll(KindList, "Список", packed({"a", item, "b"}), 1);
    QCoreApplication::processEvents();
    auto* lis = s.inner<QListWidget>("Lis");
    QCOMPARE(lis->item(1)->text(), item.trimmed());
    QVERIFY(lis->visualItemRect(lis->item(1)).width()
            >= QFontMetrics(lis->font()).horizontalAdvance(lis->item(1)->text()));
    QVERIFY(lis->horizontalScrollBar()->maximum() > 0);
    QCOMPARE(s.box->ListIndex(), std::optional<int>(0));
}

void TestBoxValue::callerErrorsLeaveTheBoxUnchanged()
{
    DataBox box;
    box.ChangeAll(KindList, "Список", packed({"a", "b"}), 1);
    QSignalSpy change(&box, &DataBox::Change);
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, box.Listing(0));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, box.DelItem(2));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, box.DelItem(-1));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, box.AddItem("z", 3));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, box.AddItem("z", -2));
    QCOMPARE(box.Data(), packed({"a", "b"}));
    QCOMPARE(itemsOf(box.findChild<QListWidget*>("Lis")), (QStringList{"a", "b"}));
    QCOMPARE(change.count(), 0);
    // The end is a place to insert at; the last item is one to delete.
    box.AddItem("z", 2);
    box.DelItem(0);
    QCOMPARE(box.Data(), packed({"b", "z"}));
}

void TestBoxValue::tooManyItemsAreRefused()
{
    DataBox box;
    box.ChangeAll(KindList, "Список", packed({"a"}), 1);
    const QString huge = QString(32768, Sep);
    QVERIFY_THROWS_EXCEPTION(std::overflow_error, box.setData(huge));
    // The value was stored, the list was left as it was.
    QCOMPARE(box.Data(), huge);
    QCOMPARE(itemsOf(box.findChild<QListWidget*>("Lis")), QStringList{"a"});
    box.setData(QString(32767, Sep));
    QCOMPARE(box.ListCount(), 32767);
    QVERIFY_THROWS_EXCEPTION(std::overflow_error, box.AddItem("z"));
    QCOMPARE(box.ListCount(), 32767);
}

void TestBoxValue::otherKindsHaveNoList()
{
    DataBox box;
    box.ChangeAll(KindText, "Текст", packed({"a", "b"}), 1);
    QCOMPARE(box.ListCount(), 0);
    QCOMPARE(box.Listing(1), QString());
    QCOMPARE(box.ListIndex(), std::nullopt);
}

void TestBoxValue::retypingAListKeepsTheCurrentItem()
{
    DataBox box;
    box.ChangeAll(KindList, "Список", packed({"a", "b", "c"}), 1);
    box.findChild<QListWidget*>("Lis")->setCurrentRow(1);
    box.setBoxType(KindText);
    QCOMPARE(box.Data(), QString("b"));
    QCOMPARE(box.findChild<QPlainTextEdit*>("Tex")->toPlainText(), QString("b"));
    QVERIFY(box.findChild<QListWidget*>("Lis")->isHidden());
}

// A value that names no readable picture shows an empty frame in the frame's own fill with
// the file it looks for, sized as the frame rule says; never the picture shown before.
void TestBoxValue::pictureMissingShowsAnEmptyFrame()
{
    // The smallest GIF: one pixel.
    static const unsigned char gif[] = {
        'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xff, 0xff, 0xff, 0, 0, 0, '!', 0xf9, 4, 1, 0, 0, 0,
        0, ',', 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 'D', 1, 0, ';'};
    QTemporaryDir dir;
    QImage jpeg(20, 10, QImage::Format_RGB32);
    jpeg.fill(Qt::darkCyan);
    QVERIFY(jpeg.save(dir.filePath("a.jpg"), "JPEG"));
    QFile f(dir.filePath("b.gif"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(gif), sizeof gif);
    f.close();
    QFile junk(dir.filePath("junk.bmp"));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    junk.close();

    const InFolder here(dir.path());
    DataBox box;
    box.ChangeAll(KindPicture, "Картинка", ".\\a.jpg", 1);
    auto* pic = box.findChild<QLabel*>("Pic");
    auto* border = box.findChild<QFrame*>("Border");
    QCOMPARE(pic->pixmap().size(), QSize(20, 10));
    QCOMPARE(border->size(), QSize(24, 14));
    box.setData(".\\missing.bmp");
    QVERIFY(pic->pixmap().isNull());
    QCOMPARE(pic->text(), QString("нет файла\nmissing.bmp"));
    QCOMPARE(pic->palette().color(QPalette::Window), border->palette().color(QPalette::Window));
    // The empty frame is the text with its margin, at least an inch by three quarters. At
    // 96 DPI (15 twips a pixel) the offscreen font sets the two lines in 77 x 28 px =
    // 1155 x 420 twips; with 120 twips round them 1395 x 660, less than 1440 x 1080, so the
    // frame is 1440 x 1080 twips = 96 x 72 px, and the border 60 twips = 4 px more.
    // On another face the text may be of another size; what matters is that it stays under
    // the least frame.
    QCOMPARE(box.logicalDpiX(), 96);
    const QSize text = pic->fontMetrics().size(0, pic->text());
    QVERIFY2(text.width() * 15 + 240 <= 1440 && text.height() * 15 + 240 <= 1080,
             qPrintable(QStringLiteral("%1 x %2").arg(text.width()).arg(text.height())));
    QCOMPARE(pic->size(), QSize(96, 72));
    QCOMPARE(border->size(), QSize(100, 76));
    box.setData(".\\junk.bmp");
    QVERIFY(pic->pixmap().isNull());
    QCOMPARE(pic->text(), QString("не картинка\njunk.bmp"));
    QCOMPARE(box.Data(), QString(".\\junk.bmp"));
    box.setData(".\\b.gif");
    QCOMPARE(pic->pixmap().size(), QSize(1, 1));
    QCOMPARE(pic->text(), QString());
    QCOMPARE(pic->palette().color(QPalette::Window), pic->palette().color(QPalette::Light));
    box.setData(".\\missing.bmp");
    box.setData("");
    QVERIFY(pic->pixmap().isNull());
    QCOMPARE(pic->text(), QString());
    // No picture: the 60-twip frame alone, 4 x 4 px.
    QCOMPARE(border->size(), QSize(4, 4));
    // A picture box of a fixed size keeps it, empty frame or not: 800 x 600 twips =
    // 53.33 x 40 px.
    box.ChangeAll(KindPicture, "Картинка", ".\\missing.bmp", 1, 800, 600);
    QCOMPARE(pic->text(), QString("нет файла\nmissing.bmp"));
    QCOMPARE(pic->size(), QSize(53, 40));
}

// A picture is read as what its bytes hold, whatever its name says.
void TestBoxValue::picturesAreToldByTheirContent_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("PNG named .jpg") << "p.jpg" << QByteArray("PNG");
    QTest::newRow("BMP named .png") << "b.png" << QByteArray("BMP");
    QTest::newRow("JPEG named .png") << "j.png" << QByteArray("JPEG");
    QTest::newRow("PNG") << "p.png" << QByteArray("PNG");
}

void TestBoxValue::picturesAreToldByTheirContent()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    QTemporaryDir dir;
    QImage image(21, 13, QImage::Format_RGB32);
    image.fill(QColor(0, 0, 255));
    QVERIFY(image.save(dir.filePath(name), format.constData()));
    const InFolder here(dir.path());
    DataBox box;
    box.ChangeAll(KindPicture, "Картинка", ".\\" + name, 1);
    const QImage shown = box.findChild<QLabel*>("Pic")->pixmap().toImage();
    QCOMPARE(shown.size(), QSize(21, 13));
    const QColor centre = shown.pixelColor(10, 6);
    QVERIFY(centre.blue() > 200 && centre.red() < 40);
}

void TestBoxValue::valueControlsCarryTheHeader()
{
    DataBox box;
    box.ChangeAll(KindPhrase, "Имя", "", 1);
    QCOMPARE(box.findChild<QLineEdit*>("Fras")->accessibleName(), QString("Имя"));
    box.setHeader("Фамилия");
    // The controls of the other kinds, built when a retype first needs them, carry it too.
    for (int kind : {KindText, KindList, KindPicture})
        box.setBoxType(kind);
    for (const char* name : {"Fras", "Tex", "Lis", "Pic"})
        QCOMPARE(box.findChild<QWidget*>(name)->accessibleName(), QString("Фамилия"));
}

void TestBoxValue::settersLayOutAgain_data()
{
    QTest::addColumn<QString>("member");
    QTest::newRow("HeadPose") << "HeadPose";
    QTest::newRow("Length") << "Length";
    QTest::newRow("Tall") << "Tall";
    QTest::newRow("Font") << "Font";
    QTest::newRow("Header") << "Header";
}

// At 96 DPI a pixel is 15 twips.
void TestBoxValue::settersLayOutAgain()
{
    QFETCH(QString, member);
    DataBox box;
    box.ChangeAll(KindText, "Текст", "x", 1);
    auto* hed = box.findChild<QLabel*>("Hed");
    auto* tex = box.findChild<QPlainTextEdit*>("Tex");
    const QRect texBefore = tex->geometry();
    const QSize sizeBefore = box.size();
    QCOMPARE(texBefore, QRect(0, hed->height(), 200, 87));
    QSignalSpy change(&box, &DataBox::Change);

    if (member == "HeadPose") {
        // "Текст" sets a label 36 px = 540 twips wide; header left: the text area stands
        // at 540 + 100 = 640 twips = 42.67 px, shown at 43, and the box is
        // 640 + 3000 = 3640 twips = 242.67 px wide, shown as 243.
        QCOMPARE(hed->width(), 36);
        box.setHeadPose(4);
        QCOMPARE(tex->pos(), QPoint(43, 0));
        QCOMPARE(box.size(), QSize(243, 87));
    } else if (member == "Length") {
        box.setLength(2000);
        QCOMPARE(tex->width(), 133);
        QCOMPARE(box.width(), 133);
    } else if (member == "Tall") {
        box.setTall(900);
        QCOMPARE(tex->height(), 60);
        QCOMPARE(box.height(), hed->height() + 60);
    } else if (member == "Font") {
        QFont large = hed->font();
        large.setPointSize(20);
        box.setBoxFont(large);
        QVERIFY(hed->height() > texBefore.top());
        QCOMPARE(tex->y(), hed->height());
        QCOMPARE(box.height(), hed->height() + 87);
        // The edit line and the list, built only when a list box needs them, take it too.
        box.setBoxType(KindList);
        for (const char* name : {"Hed", "Fras", "Tex", "Lis"})
            QCOMPARE(box.findChild<QWidget*>(name)->font().pointSize(), 20);
    } else {
        const int width = hed->width();
        box.setHeader("Заголовок много шире прежнего");
        QVERIFY(hed->width() > width);
        QCOMPARE(tex->geometry(), texBefore);
        QCOMPARE(box.size(), sizeBefore);
    }
    QCOMPARE(box.Data(), QString("x"));
    QCOMPARE(change.count(), 0);
}

QTEST_MAIN(TestBoxValue)
#include "tst_databoxvalue_widget.moc"
