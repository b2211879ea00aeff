// The box control on screen: its value model, its lists, its events and their arguments.
#include "databox/databox.h"

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

namespace {

const QChar Sep = DataBox::ItemSep;

QString packed(const QStringList& items)
{
    QString s;
    for (const QString& item : items)
        s += Sep + item;
    return s;
}

QStringList itemsOf(const QListWidget* lis)
{
    QStringList out;
    for (int i = 0; i < lis->count(); ++i)
        out << lis->item(i)->text();
    return out;
}

// A box shown in a window of its own, so that focus and clicks behave as on screen.
struct Shown {
    QWidget window;
    DataBox* box;
    Shown() : box(new DataBox(&window))
    {
        window.resize(800, 600);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window) || true);
    }
    template <class T> T* inner(const char* name) { return box->findChild<T*>(name); }
};

} // namespace

class TestDataBox : public QObject {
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
    void delSelectedKeepsTheUnselected();
    void delSelectedOfAllEmptiesTheList();
    void callerErrorsLeaveTheBoxUnchanged();
    void tooManyItemsAreRefused();
    void otherKindsHaveNoList();
    void retypingAListKeepsTheCurrentItem();
    void listWalkingArrows();
    void typingOverASelectedItem();
    void clickingAnItemPutsItIntoTheEditLine();
    void rightClickKeepsTheListSelection();
    void refillIsSilent();
    void phraseAndTextKeys();
    void textAreaHoldsCrLf();
    void pressInTheEditLineIsInBoxCoordinates();
    void pressOnThePictureIsInBoxCoordinates();
    void clicksAndDoubleClicks();
    void clickIntoTheTextAreaSelectsAll();
    void lockedMakesTextsReadOnly();
    void pictureMissingKeepsThePrevious();
    void boldHeaderStillFits();
    void gotFocusOnceWhenFocusEnters();
    void valueControlsCarryTheHeader();
};

void TestDataBox::changeAllDefaults_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("pos");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("wantLength");
    QTest::addColumn<int>("wantTall");
    QTest::addColumn<int>("wantPose");
    QTest::newRow("text, no sizes") << 2 << 1 << 0 << 3000 << 1300 << 1;
    QTest::newRow("phrase of 500 at 5") << 1 << 5 << 500 << 500 << 0 << 5;
    QTest::newRow("picture, natural") << 3 << 2 << 0 << 0 << 0 << 2;
    QTest::newRow("word at 0") << 0 << 0 << 0 << 100 << 100 << 1;
    QTest::newRow("list") << 4 << 12 << 0 << 1500 << 2200 << 12;
}

void TestDataBox::changeAllDefaults()
{
    QFETCH(int, kind);
    QFETCH(int, pos);
    QFETCH(int, length);
    DataBox box;
    box.ChangeAll(2, "Прежнее", "", 3, 4000, 4000);
    box.ChangeAll(kind, "Имя", "", pos, length);
    QCOMPARE(box.BoxType(), kind);
    QCOMPARE(box.Header(), QString("Имя"));
    QTEST(box.Length(), "wantLength");
    QTEST(box.Tall(), "wantTall");
    QTEST(box.HeadPose(), "wantPose");
}

void TestDataBox::changeAllRaisesChangeTwiceWhenTheTextIsNew_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("changes");
    QTest::newRow("phrase, new text") << 1 << "кот" << 2;
    QTest::newRow("phrase, same text") << 1 << "" << 1;
    QTest::newRow("text, new text") << 2 << "a\r\nb" << 2;
    QTest::newRow("list, silent refill") << 4 << "x" << 1;
    QTest::newRow("word") << 0 << "x" << 1;
}

void TestDataBox::changeAllRaisesChangeTwiceWhenTheTextIsNew()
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

void TestDataBox::listNormalisation_data()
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
}

void TestDataBox::listNormalisation()
{
    QFETCH(QString, value);
    QFETCH(QStringList, items);
    DataBox box;
    box.ChangeAll(4, "Список", "", 1);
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

void TestDataBox::itemsAreTrimmedAndTheNextEditStoresThem()
{
    DataBox box;
    box.ChangeAll(4, "Список", packed({"  a  ", "b"}), 1);
    QCOMPARE(box.Listing(1), QString("a"));
    QCOMPARE(box.Data(), packed({"  a  ", "b"}));
    box.AddItem("c");
    QCOMPARE(box.Data(), packed({"a", "b", "c"}));
}

void TestDataBox::addItem()
{
    DataBox box;
    box.ChangeAll(4, "Список", packed({"a", "b"}), 1);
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
    phrase.ChangeAll(1, "Фраза", "p", 1);
    QSignalSpy quiet(&phrase, &DataBox::Change);
    phrase.AddItem("z");
    phrase.AddItem("z", 0);
    QCOMPARE(quiet.count(), 0);
    QCOMPARE(phrase.Data(), QString("p"));
}

void TestDataBox::delSelectedKeepsTheUnselected()
{
    DataBox box;
    box.ChangeAll(4, "Список", packed({"i0", "i1", "i2", "i3", "i4"}), 1);
    auto* lis = box.findChild<QListWidget*>("Lis");
    auto* fras = box.findChild<QLineEdit*>("Fras");
    lis->setCurrentRow(1);
    lis->item(3)->setSelected(true);
    QSignalSpy change(&box, &DataBox::Change);
    box.DelSelected();
    QCOMPARE(itemsOf(lis), (QStringList{"i0", "i2", "i4"}));
    QCOMPARE(box.Data(), packed({"i0", "i2", "i4"}));
    QCOMPARE(box.ListCount(), 3);
    QVERIFY(change.count() >= 1);
    // The current item went: no other item takes its place, the edit line keeps its text.
    QCOMPARE(box.ListIndex(), std::optional<int>(-1));
    QCOMPARE(fras->text(), QString("i1"));
    // Editing now changes no item, yet rebuilds the value and reports it.
    change.clear();
    fras->setText("new");
    QCOMPARE(box.Data(), packed({"i0", "i2", "i4"}));
    QCOMPARE(change.count(), 1);
}

void TestDataBox::delSelectedOfAllEmptiesTheList()
{
    DataBox box;
    box.ChangeAll(4, "Список", packed({"a", "b", "c"}), 1);
    box.findChild<QListWidget*>("Lis")->selectAll();
    box.DelSelected();
    QCOMPARE(box.Data(), QString());
    QCOMPARE(box.ListCount(), 0);
    QCOMPARE(box.findChild<QLineEdit*>("Fras")->text(), QString());

    // Nothing to remove is not an error.
    QSignalSpy change(&box, &DataBox::Change);
    box.DelSelected();
    QCOMPARE(box.Data(), QString());
    QVERIFY(change.count() >= 1);
}

void TestDataBox::callerErrorsLeaveTheBoxUnchanged()
{
    DataBox box;
    box.ChangeAll(4, "Список", packed({"a", "b"}), 1);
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

void TestDataBox::tooManyItemsAreRefused()
{
    DataBox box;
    box.ChangeAll(4, "Список", packed({"a"}), 1);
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

void TestDataBox::otherKindsHaveNoList()
{
    DataBox box;
    box.ChangeAll(2, "Текст", packed({"a", "b"}), 1);
    QCOMPARE(box.ListCount(), 0);
    QCOMPARE(box.Listing(1), QString());
    QCOMPARE(box.ListIndex(), std::nullopt);
}

void TestDataBox::retypingAListKeepsTheCurrentItem()
{
    DataBox box;
    box.ChangeAll(4, "Список", packed({"a", "b", "c"}), 1);
    box.findChild<QListWidget*>("Lis")->setCurrentRow(1);
    box.setBoxType(2);
    QCOMPARE(box.Data(), QString("b"));
    QCOMPARE(box.findChild<QPlainTextEdit*>("Tex")->toPlainText(), QString("b"));
    QVERIFY(box.findChild<QListWidget*>("Lis")->isHidden());
}

void TestDataBox::listWalkingArrows()
{
    Shown s;
    s.box->ChangeAll(4, "Список", packed({"a", "b", "c"}), 1);
    auto* lis = s.inner<QListWidget>("Lis");
    auto* fras = s.inner<QLineEdit>("Fras");
    lis->setCurrentRow(1);
    QSignalSpy up(s.box, &DataBox::KeyUp);
    QSignalSpy down(s.box, &DataBox::KeyDown);

    QTest::keyClick(fras, Qt::Key_Down);
    QCOMPARE(lis->currentRow(), 2);
    QCOMPARE(fras->text(), QString("c"));
    QCOMPARE(fras->selectedText(), QString("c"));
    QCOMPARE(up.count(), 0);
    QCOMPARE(down.count(), 1);
    QCOMPARE(down.at(0).at(0).toInt(), 40);

    QTest::keyClick(fras, Qt::Key_Down);
    QCOMPARE(up.count(), 1);
    QCOMPARE(up.at(0).at(0).toInt(), 40);
    QCOMPARE(lis->currentRow(), 2);

    QTest::keyClick(fras, Qt::Key_Up);
    QTest::keyClick(fras, Qt::Key_Up);
    QCOMPARE(fras->text(), QString("a"));
    QCOMPARE(up.count(), 1);
    // With Shift held: the arrow's release, then the Shift key's own.
    QTest::keyClick(fras, Qt::Key_Up, Qt::ShiftModifier);
    QCOMPARE(up.count(), 3);
    QCOMPARE(up.at(1).at(0).toInt(), 38);
    QCOMPARE(up.at(1).at(1).toInt(), 1);
    QCOMPARE(up.at(2).at(0).toInt(), 16);
    // The list value itself never changed by walking.
    QCOMPARE(s.box->Data(), packed({"a", "b", "c"}));

    // A held key repeats its press but is released once.
    up.clear();
    QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a", true);
    QApplication::sendEvent(fras, &repeat);
    QCOMPARE(up.count(), 0);
}

void TestDataBox::typingOverASelectedItem()
{
    Shown s;
    s.box->ChangeAll(4, "Список", packed({"a", "b", "c"}), 1);
    auto* fras = s.inner<QLineEdit>("Fras");
    s.inner<QListWidget>("Lis")->setCurrentRow(1);
    QCOMPARE(fras->selectedText(), QString("b"));
    QSignalSpy change(s.box, &DataBox::Change);
    QTest::keyClick(fras, Qt::Key_X);
    QCOMPARE(s.box->Data(), packed({"a", "x", "c"}));
    QCOMPARE(s.inner<QListWidget>("Lis")->item(1)->text(), QString("x"));
    QCOMPARE(change.count(), 1);
}

void TestDataBox::clickingAnItemPutsItIntoTheEditLine()
{
    Shown s;
    s.box->ChangeAll(4, "Список", packed({"a", "b", "c"}), 1);
    auto* lis = s.inner<QListWidget>("Lis");
    auto* fras = s.inner<QLineEdit>("Fras");
    QSignalSpy change(s.box, &DataBox::Change);
    QSignalSpy click(s.box, &DataBox::Click);
    QTest::mouseClick(lis->viewport(), Qt::LeftButton, {}, lis->visualItemRect(lis->item(2)).center());
    QCOMPARE(fras->text(), QString("c"));
    QCOMPARE(fras->selectedText(), QString("c"));
    QCOMPARE(s.window.focusWidget(), fras);
    QCOMPARE(change.count(), 1);
    QCOMPARE(click.count(), 0);
    QCOMPARE(s.box->Data(), packed({"a", "b", "c"}));

    // Clicking the current item again still leads back to the edit line.
    lis->setFocus();
    QTest::mouseClick(lis->viewport(), Qt::LeftButton, {}, lis->visualItemRect(lis->item(2)).center());
    QCOMPARE(s.window.focusWidget(), fras);
    QCOMPARE(change.count(), 1);
}

void TestDataBox::rightClickKeepsTheListSelection()
{
    Shown s;
    s.box->ChangeAll(4, "Список", packed({"a", "b", "c"}), 1);
    auto* lis = s.inner<QListWidget>("Lis");
    lis->item(2)->setSelected(true);
    QSignalSpy up(s.box, &DataBox::MouseUp);
    QTest::mouseClick(lis->viewport(), Qt::RightButton, {}, lis->visualItemRect(lis->item(1)).center());
    QCOMPARE(up.count(), 1);
    QCOMPARE(up.at(0).at(0).toInt(), 2);
    QCOMPARE(lis->currentRow(), 0);
    QVERIFY(!lis->item(1)->isSelected());
    QVERIFY(lis->item(2)->isSelected());
}

void TestDataBox::refillIsSilent()
{
    Shown s;
    auto* other = new QLineEdit(&s.window);
    other->move(600, 500);
    other->show();
    other->setFocus();
    s.box->ChangeAll(4, "Список", "", 1);
    QSignalSpy change(s.box, &DataBox::Change);
    s.box->setData(packed({"first", "second"}));
    QCOMPARE(change.count(), 1);
    auto* fras = s.inner<QLineEdit>("Fras");
    QCOMPARE(s.window.focusWidget(), fras);
    QCOMPARE(fras->selectedText(), QString("first"));
}

void TestDataBox::phraseAndTextKeys()
{
    Shown s;
    s.box->ChangeAll(1, "Фраза", "", 1);
    QStringList seen;
    connect(s.box, &DataBox::KeyDown, s.box, [&](int code, int) { seen << QString("down %1").arg(code); });
    connect(s.box, &DataBox::Change, s.box, [&] { seen << "change"; });
    connect(s.box, &DataBox::KeyUp, s.box, [&](int code, int) { seen << QString("up %1").arg(code); });
    QTest::keyClick(s.inner<QLineEdit>("Fras"), Qt::Key_A);
    QCOMPARE(seen, (QStringList{"down 65", "change", "up 65"}));
    QCOMPARE(s.box->Data(), QString("a"));

    seen.clear();
    s.box->ChangeAll(2, "Текст", "", 1);
    seen.clear();
    QTest::keyClick(s.inner<QPlainTextEdit>("Tex"), Qt::Key_A);
    QCOMPARE(seen, QStringList{"change"});
}

void TestDataBox::textAreaHoldsCrLf()
{
    Shown s;
    s.box->ChangeAll(2, "Текст", "one\r\ntwo", 1);
    auto* tex = s.inner<QPlainTextEdit>("Tex");
    QCOMPARE(tex->toPlainText(), QString("one\ntwo"));
    QCOMPARE(s.box->Data(), QString("one\r\ntwo"));
    tex->moveCursor(QTextCursor::End);
    QTest::keyClick(tex, Qt::Key_Return);
    QTest::keyClicks(tex, "x");
    tex->insertPlainText(QString("три") + QChar(0xA0));
    QCOMPARE(s.box->Data(), QString("one\r\ntwo\r\nxтри") + QChar(0xA0));
}

void TestDataBox::pressInTheEditLineIsInBoxCoordinates()
{
    Shown s;
    s.box->ChangeAll(1, "Заголовок", "", 4);
    auto* fras = s.inner<QLineEdit>("Fras");
    const double left = s.inner<QLabel>("Hed")->width() * 15.0 + 100;
    QCOMPARE(fras->x(), qRound(left / 15));
    QSignalSpy down(s.box, &DataBox::MouseDown);
    QSignalSpy up(s.box, &DataBox::MouseUp);
    QTest::mousePress(fras, Qt::LeftButton, Qt::ControlModifier, QPoint(2, 3));
    QTest::mouseRelease(fras, Qt::LeftButton, Qt::ControlModifier, QPoint(2, 3));
    QCOMPARE(down.count(), 1);
    QCOMPARE(down.at(0).at(0).toInt(), 1);
    QCOMPARE(down.at(0).at(1).toInt(), 2);
    // The edit line's own place in twips, not its rounded pixel, plus the point in it.
    QCOMPARE(down.at(0).at(2).toFloat(), float(left + 30));
    QCOMPARE(down.at(0).at(3).toFloat(), 45.0f);
    QCOMPARE(up.at(0), down.at(0));
}

void TestDataBox::pressOnThePictureIsInBoxCoordinates()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("pics"));
    QImage(40, 30, QImage::Format_RGB32).save(dir.filePath("pics/cat.bmp"));
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir.path());
    Shown s;
    s.box->ChangeAll(3, "Кот", ".\\pics\\cat.bmp", 1);
    QDir::setCurrent(before);
    auto* pic = s.inner<QLabel>("Pic");
    QCOMPARE(pic->pixmap().size(), QSize(40, 30));
    const float top = float(s.inner<QLabel>("Hed")->height() * 15.0);

    QSignalSpy down(s.box, &DataBox::MouseDown);
    QSignalSpy up(s.box, &DataBox::MouseUp);
    QSignalSpy move(s.box, &DataBox::MouseMove);
    QTest::mousePress(pic, Qt::RightButton, {}, QPoint(1, 2));
    QTest::mouseMove(pic, QPoint(1, 2));
    QTest::mouseRelease(pic, Qt::RightButton, {}, QPoint(1, 2));
    QCOMPARE(down.count(), 1);
    QCOMPARE(down.at(0).at(0).toInt(), 2);
    QCOMPARE(down.at(0).at(2).toFloat(), 15.0f);
    QCOMPARE(down.at(0).at(3).toFloat(), top + 30);
    QCOMPARE(up.at(0), down.at(0));
    QVERIFY(move.count() >= 1);
    QCOMPARE(move.last().at(2).toFloat(), 15.0f);
    QCOMPARE(move.last().at(3).toFloat(), top + 30);
}

void TestDataBox::clicksAndDoubleClicks()
{
    Shown s;
    s.box->ChangeAll(1, "Заголовок", "", 4);
    auto* hed = s.inner<QLabel>("Hed");
    auto* fras = s.inner<QLineEdit>("Fras");
    QSignalSpy click(s.box, &DataBox::Click);
    QSignalSpy dbl(s.box, &DataBox::DblClick);
    QSignalSpy down(s.box, &DataBox::MouseDown);

    QTest::mouseClick(hed, Qt::LeftButton, {}, QPoint(2, 2));
    QCOMPARE(click.count(), 1);
    QTest::mouseClick(fras, Qt::LeftButton, {}, QPoint(2, 2));
    QCOMPARE(click.count(), 1);
    // The gap between header and edit line is the box's own surface.
    QTest::mouseClick(s.box, Qt::LeftButton, {}, QPoint(hed->width() + 3, 2));
    QCOMPARE(click.count(), 2);
    QCOMPARE(down.count(), 3);

    QTest::mouseDClick(hed, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseDClick(fras, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseDClick(s.box, Qt::LeftButton, {}, QPoint(hed->width() + 3, 2));
    QCOMPARE(dbl.count(), 3);
}

void TestDataBox::clickIntoTheTextAreaSelectsAll()
{
    Shown s;
    s.box->ChangeAll(2, "Текст", "hello world", 1);
    auto* tex = s.inner<QPlainTextEdit>("Tex");
    for (int i = 0; i < 2; ++i) {
        QTest::mouseClick(tex->viewport(), Qt::LeftButton, {}, QPoint(10 + 20 * i, 5));
        QCOMPARE(tex->textCursor().selectedText(), QString("hello world"));
        QCOMPARE(s.window.focusWidget(), tex);
    }
}

void TestDataBox::lockedMakesTextsReadOnly()
{
    Shown s;
    s.box->ChangeAll(1, "Фраза", "keep", 1);
    QVERIFY(!s.box->Locked());
    s.box->setLocked(true);
    QVERIFY(s.box->Locked());
    QVERIFY(s.inner<QLineEdit>("Fras")->isReadOnly());
    QVERIFY(s.inner<QPlainTextEdit>("Tex")->isReadOnly());
    QSignalSpy down(s.box, &DataBox::KeyDown);
    QTest::keyClick(s.inner<QLineEdit>("Fras"), Qt::Key_X);
    QCOMPARE(down.count(), 1);
    QCOMPARE(s.box->Data(), QString("keep"));
    s.box->setLocked(false);
    QVERIFY(!s.inner<QLineEdit>("Fras")->isReadOnly());
}

void TestDataBox::pictureMissingKeepsThePrevious()
{
    // The smallest GIF: one pixel.
    static const unsigned char gif[] = {
        'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xff, 0xff, 0xff, 0, 0, 0, '!', 0xf9, 4, 1, 0, 0, 0,
        0, ',', 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 'D', 1, 0, ';'};
    QTemporaryDir dir;
    QImage(20, 10, QImage::Format_RGB32).save(dir.filePath("a.jpg"), "JPEG");
    QFile f(dir.filePath("b.gif"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(gif), sizeof gif);
    f.close();
    QFile junk(dir.filePath("junk.bmp"));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("not a picture");
    junk.close();

    const QString before = QDir::currentPath();
    QDir::setCurrent(dir.path());
    DataBox box;
    box.ChangeAll(3, "Картинка", ".\\a.jpg", 1);
    auto* pic = box.findChild<QLabel*>("Pic");
    auto* border = box.findChild<QFrame*>("Border");
    QCOMPARE(pic->pixmap().size(), QSize(20, 10));
    QCOMPARE(border->size(), QSize(24, 14));
    box.setData(".\\missing.bmp");
    QCOMPARE(pic->pixmap().size(), QSize(20, 10));
    box.setData(".\\junk.bmp");
    QCOMPARE(pic->pixmap().size(), QSize(20, 10));
    QCOMPARE(box.Data(), QString(".\\junk.bmp"));
    box.setData(".\\b.gif");
    QCOMPARE(pic->pixmap().size(), QSize(1, 1));
    box.setData("");
    QVERIFY(pic->pixmap().isNull());
    QDir::setCurrent(before);
}

void TestDataBox::boldHeaderStillFits()
{
    DataBox box;
    box.ChangeAll(1, "Очень длинный заголовок поля", "", 8);
    auto* hed = box.findChild<QLabel*>("Hed");
    const int plain = hed->width();
    box.Font().setBold(true);
    QVERIFY(box.Font().Bold());
    QVERIFY(hed->font().bold());
    QVERIFY(hed->width() > plain);
    QVERIFY(hed->geometry().right() < box.width());
    box.Font().setBold(false);
    QCOMPARE(hed->width(), plain);
}

void TestDataBox::gotFocusOnceWhenFocusEnters()
{
    Shown s;
    auto* other = new QLineEdit(&s.window);
    other->move(600, 500);
    other->show();
    s.box->ChangeAll(4, "Список", packed({"a", "b"}), 1);
    other->setFocus();
    QSignalSpy got(s.box, &DataBox::GotFocus);
    auto* lis = s.inner<QListWidget>("Lis");
    QTest::mouseClick(lis->viewport(), Qt::LeftButton, {}, lis->visualItemRect(lis->item(1)).center());
    QCOMPARE(s.window.focusWidget(), s.inner<QLineEdit>("Fras"));
    QCOMPARE(got.count(), 1);
}

void TestDataBox::valueControlsCarryTheHeader()
{
    DataBox box;
    box.ChangeAll(1, "Имя", "", 1);
    QCOMPARE(box.findChild<QLineEdit*>("Fras")->accessibleName(), QString("Имя"));
    box.setHeader("Фамилия");
    for (const char* name : {"Fras", "Tex", "Lis", "Pic"})
        QCOMPARE(box.findChild<QWidget*>(name)->accessibleName(), QString("Фамилия"));
}

QTEST_MAIN(TestDataBox)
#include "tst_databox_widget.moc"
