// The box control's input: mouse, keys, focus and the events they raise.
#include "databox/boxkind.h"
#include "databox/databox.h"
#include "support/boxfixture.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QWindow>

using namespace boxtest;
using enum box::BoxKind;

class TestBoxInput : public QObject {
    Q_OBJECT
private slots:
    void listWalkingArrows();
    void typingOverASelectedItem();
    void clickingAnItemPutsItIntoTheEditLine();
    void rightClickKeepsTheListSelection();
    void refillRaisesOneChangeAndTakesTheFocus();
    void phraseAndTextKeys();
    void textAreaHoldsCrLf();
    void pressInTheEditLineIsInBoxCoordinates();
    void pressOnThePictureIsInBoxCoordinates();
    void clicksAndDoubleClicks();
    void doubleClickEndsWithoutASecondClick_data();
    void doubleClickEndsWithoutASecondClick();
    void everyButtonIsReportedOnce_data();
    void everyButtonIsReportedOnce();
    void clickIntoTheTextAreaSelectsAll_data();
    void clickIntoTheTextAreaSelectsAll();
    void focusComingBackKeepsTheCaret_data();
    void focusComingBackKeepsTheCaret();
    void lockedMakesTextsReadOnly();
    void lockedLooksAndReadsReadOnly_data();
    void lockedLooksAndReadsReadOnly();
    void editLineWithoutFocusShowsTheStart();
    void boldHeaderStillFits();
    void gotFocusOnceWhenFocusEnters();
};

void TestBoxInput::listWalkingArrows()
{
    Shown s;
    s.box->ChangeAll(KindList, "Список", packed({"a", "b", "c"}), 1);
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

void TestBoxInput::typingOverASelectedItem()
{
    Shown s;
    s.box->ChangeAll(KindList, "Список", packed({"a", "b", "c"}), 1);
    auto* fras = s.inner<QLineEdit>("Fras");
    s.inner<QListWidget>("Lis")->setCurrentRow(1);
    QCOMPARE(fras->selectedText(), QString("b"));
    QSignalSpy change(s.box, &DataBox::Change);
    QTest::keyClick(fras, Qt::Key_X);
    QCOMPARE(s.box->Data(), packed({"a", "x", "c"}));
    QCOMPARE(s.inner<QListWidget>("Lis")->item(1)->text(), QString("x"));
    QCOMPARE(change.count(), 1);
}

void TestBoxInput::clickingAnItemPutsItIntoTheEditLine()
{
    Shown s;
    s.box->ChangeAll(KindList, "Список", packed({"a", "b", "c"}), 1);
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

void TestBoxInput::rightClickKeepsTheListSelection()
{
    Shown s;
    s.box->ChangeAll(KindList, "Список", packed({"a", "b", "c"}), 1);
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

// The items come in without a Change of their own; the edit line then takes the focus.
void TestBoxInput::refillRaisesOneChangeAndTakesTheFocus()
{
    Shown s;
    s.box->ChangeAll(KindList, "Список", "", 1);
    QLineEdit* other = s.focusElsewhere();
    QCOMPARE(s.window.focusWidget(), other);
    QSignalSpy change(s.box, &DataBox::Change);
    s.box->setData(packed({"first", "second"}));
    QCOMPARE(change.count(), 1);
    auto* fras = s.inner<QLineEdit>("Fras");
    QCOMPARE(s.window.focusWidget(), fras);
    QCOMPARE(fras->selectedText(), QString("first"));
}

void TestBoxInput::phraseAndTextKeys()
{
    Shown s;
    s.box->ChangeAll(KindPhrase, "Фраза", "", 1);
    QStringList seen;
    connect(s.box, &DataBox::KeyDown, s.box, [&](int code, int) { seen << QString("down %1").arg(code); });
    connect(s.box, &DataBox::Change, s.box, [&] { seen << "change"; });
    connect(s.box, &DataBox::KeyUp, s.box, [&](int code, int) { seen << QString("up %1").arg(code); });
    QTest::keyClick(s.inner<QLineEdit>("Fras"), Qt::Key_A);
    QCOMPARE(seen, (QStringList{"down 65", "change", "up 65"}));
    QCOMPARE(s.box->Data(), QString("a"));

    seen.clear();
    s.box->ChangeAll(KindText, "Текст", "", 1);
    seen.clear();
    QTest::keyClick(s.inner<QPlainTextEdit>("Tex"), Qt::Key_A);
    QCOMPARE(seen, QStringList{"change"});
}

void TestBoxInput::textAreaHoldsCrLf()
{
    Shown s;
    s.box->ChangeAll(KindText, "Текст", "one\r\ntwo", 1);
    auto* tex = s.inner<QPlainTextEdit>("Tex");
    QCOMPARE(tex->toPlainText(), QString("one\ntwo"));
    QCOMPARE(s.box->Data(), QString("one\r\ntwo"));
    tex->moveCursor(QTextCursor::End);
    QTest::keyClick(tex, Qt::Key_Return);
    QTest::keyClicks(tex, "x");
    tex->insertPlainText(QString("три") + QChar(0xA0));
    QCOMPARE(s.box->Data(), QString("one\r\ntwo\r\nxтри") + QChar(0xA0));
}

void TestBoxInput::pressInTheEditLineIsInBoxCoordinates()
{
    Shown s;
    s.box->ChangeAll(KindPhrase, "Заголовок", "", 4);
    auto* fras = s.inner<QLineEdit>("Fras");
    // At 96 DPI a pixel is 15 twips. The offscreen platform's font sets "Заголовок" in a
    // label 66 x 14 px = 990 x 210 twips. Header left and at the top: the edit line stands
    // 100 twips right of it, at 990 + 100 = 1090 twips = 72.67 px, shown at pixel 73.
    if (s.inner<QLabel>("Hed")->size() != QSize(66, 14))
        QSKIP("the worked numbers are for the offscreen platform's face on Debian (DejaVu Sans)");
    QCOMPARE(fras->x(), 73);
    QSignalSpy down(s.box, &DataBox::MouseDown);
    QSignalSpy up(s.box, &DataBox::MouseUp);
    QTest::mousePress(fras, Qt::LeftButton, Qt::ControlModifier, QPoint(2, 3));
    QTest::mouseRelease(fras, Qt::LeftButton, Qt::ControlModifier, QPoint(2, 3));
    QCOMPARE(down.count(), 1);
    QCOMPARE(down.at(0).at(0).toInt(), 1);
    QCOMPARE(down.at(0).at(1).toInt(), 2);
    // The edit line's own place in twips, not its rounded pixel (73 px would be 1095), plus
    // the point in it: x 1090 + 2 * 15 = 1120, y 0 + 3 * 15 = 45.
    QCOMPARE(down.at(0).at(2).toFloat(), 1120.0f);
    QCOMPARE(down.at(0).at(3).toFloat(), 45.0f);
    QCOMPARE(up.at(0), down.at(0));
}

void TestBoxInput::pressOnThePictureIsInBoxCoordinates()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("pics"));
    QImage cat(40, 30, QImage::Format_RGB32);
    cat.fill(Qt::darkYellow);
    QVERIFY(cat.save(dir.filePath("pics/cat.bmp")));
    Shown s;
    {
        const InFolder here(dir.path());
        s.box->ChangeAll(KindPicture, "Кот", ".\\pics\\cat.bmp", 1);
    }
    auto* pic = s.inner<QLabel>("Pic");
    QCOMPARE(pic->pixmap().size(), QSize(40, 30));
    // The header "Кот" above stands 14 px = 210 twips high, the picture's frame right below
    // it; a point (1, 2) px in the picture is x 1 * 15 = 15, y 210 + 2 * 15 = 240 twips.
    QCOMPARE(s.inner<QLabel>("Hed")->height(), 14);

    QSignalSpy down(s.box, &DataBox::MouseDown);
    QSignalSpy up(s.box, &DataBox::MouseUp);
    QSignalSpy move(s.box, &DataBox::MouseMove);
    QTest::mousePress(pic, Qt::RightButton, {}, QPoint(1, 2));
    QTest::mouseMove(pic, QPoint(1, 2));
    QTest::mouseRelease(pic, Qt::RightButton, {}, QPoint(1, 2));
    QCOMPARE(down.count(), 1);
    QCOMPARE(down.at(0).at(0).toInt(), 2);
    QCOMPARE(down.at(0).at(2).toFloat(), 15.0f);
    QCOMPARE(down.at(0).at(3).toFloat(), 240.0f);
    QCOMPARE(up.at(0), down.at(0));
    QVERIFY(move.count() >= 1);
    QCOMPARE(move.last().at(2).toFloat(), 15.0f);
    QCOMPARE(move.last().at(3).toFloat(), 240.0f);
}

void TestBoxInput::clicksAndDoubleClicks()
{
    Shown s;
    s.box->ChangeAll(KindPhrase, "Заголовок", "", 4);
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

void TestBoxInput::doubleClickEndsWithoutASecondClick_data()
{
    QTest::addColumn<bool>("onHeader");
    QTest::newRow("header") << true;
    QTest::newRow("surface") << false;
}

// Through the window, as the system delivers it: press, release, double click, release.
void TestBoxInput::doubleClickEndsWithoutASecondClick()
{
    QFETCH(bool, onHeader);
    Shown s;
    s.box->ChangeAll(KindPhrase, "Заголовок", "", 4);
    auto* hed = s.inner<QLabel>("Hed");
    QStringList seen;
    connect(s.box, &DataBox::MouseDown, s.box, [&] { seen << "down"; });
    connect(s.box, &DataBox::MouseUp, s.box, [&] { seen << "up"; });
    connect(s.box, &DataBox::Click, s.box, [&] { seen << "click"; });
    connect(s.box, &DataBox::DblClick, s.box, [&] { seen << "dbl"; });
    const QPoint at = onHeader ? hed->mapTo(&s.window, QPoint(2, 2))
                               : s.box->mapTo(&s.window, QPoint(hed->width() + 3, 2));
    QTest::mouseDClick(s.window.windowHandle(), Qt::LeftButton, {}, at);
    QCOMPARE(seen, (QStringList{"down", "up", "click", "dbl", "up"}));
    // The next single click is a click again.
    seen.clear();
    QTest::mouseClick(s.window.windowHandle(), Qt::LeftButton, {}, at, 1000);
    QCOMPARE(seen, (QStringList{"down", "up", "click"}));
}

void TestBoxInput::everyButtonIsReportedOnce_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<int>("bits");
    QTest::addColumn<QPointF>("twips");
    // Where the press at (4, 4) px in the value control is reported, at 15 twips a pixel:
    // the header (14 px high) stands above, so the value starts at y 14 px = 210 twips, x 0.
    // The edit line takes the press itself: 4 * 15 = 60, 210 + 60 = 270. The text area and
    // the list take it in their viewport, 1 px inside their frame: (1 + 4) * 15 = 75,
    // 210 + 75 = 285.
    for (int kind : {KindPhrase, KindText, KindList}) {
        const QPointF at = kind == KindPhrase ? QPointF(60, 270) : QPointF(75, 285);
        QTest::addRow("kind %d, left", kind) << kind << Qt::LeftButton << 1 << at;
        QTest::addRow("kind %d, right", kind) << kind << Qt::RightButton << 2 << at;
        QTest::addRow("kind %d, middle", kind) << kind << Qt::MiddleButton << 4 << at;
    }
}

// A control that leaves a press unhandled passes it on to its parent: still one report.
void TestBoxInput::everyButtonIsReportedOnce()
{
    QFETCH(int, kind);
    QFETCH(Qt::MouseButton, button);
    QFETCH(int, bits);
    QFETCH(QPointF, twips);
    Shown s;
    s.box->ChangeAll(kind, "Заголовок", kind == KindList ? packed({"a", "b"}) : QString("text"), 1);
    QCOMPARE(s.inner<QLabel>("Hed")->height(), 14);
    QWidget* value = kind == KindPhrase ? static_cast<QWidget*>(s.inner<QLineEdit>("Fras"))
                     : kind == KindText ? s.inner<QPlainTextEdit>("Tex")->viewport()
                                        : s.inner<QListWidget>("Lis")->viewport();
    const QPoint at = value->mapTo(&s.window, QPoint(4, 4));
    QStringList seen;
    QPointF where;
    connect(s.box, &DataBox::MouseDown, s.box, [&](int b, int, float x, float y) {
        seen << QString("down %1").arg(b);
        where = {x, y};
    });
    connect(s.box, &DataBox::MouseUp, s.box, [&](int b) { seen << QString("up %1").arg(b); });
    connect(s.box, &DataBox::DblClick, s.box, [&] { seen << "dbl"; });
    QTest::mousePress(s.window.windowHandle(), button, {}, at);
    QTest::mouseRelease(s.window.windowHandle(), button, {}, at);
    QTest::mouseDClick(s.window.windowHandle(), button, {}, at, 1000);
    const QString down = QString("down %1").arg(bits), up = QString("up %1").arg(bits);
    QCOMPARE(seen, (QStringList{down, up, down, up, "dbl", up}));
    // In box twips, counted from the control itself, not from its scrolled viewport.
    QCOMPARE(where, twips);
}

// The click that brings the focus selects the whole text; a click into the box that has the
// focus already places the caret, so typing there adds to the text and replaces nothing.
void TestBoxInput::clickIntoTheTextAreaSelectsAll_data()
{
    QTest::addColumn<int>("kind");
    // The press that brings the focus in is not released over the control: a drag of the box
    // took the release. The next click into the control, which has the focus, is a click inside.
    QTest::addColumn<bool>("releaseTaken");
    QTest::newRow("text") << int(KindText) << false;
    QTest::newRow("phrase") << int(KindPhrase) << false;
    QTest::newRow("text, release taken") << int(KindText) << true;
    QTest::newRow("phrase, release taken") << int(KindPhrase) << true;
}

void TestBoxInput::clickIntoTheTextAreaSelectsAll()
{
    QFETCH(int, kind);
    QFETCH(bool, releaseTaken);
    Shown s;
    s.box->ChangeAll(kind, "Текст", "hello world", 1);
    QWidget* control = kind == KindText ? static_cast<QWidget*>(s.inner<QPlainTextEdit>("Tex"))
                                        : static_cast<QWidget*>(s.inner<QLineEdit>("Fras"));
    QWidget* surface = kind == KindText ? s.inner<QPlainTextEdit>("Tex")->viewport() : control;
    auto selected = [&] {
        return kind == KindText ? s.inner<QPlainTextEdit>("Tex")->textCursor().selectedText()
                                : s.inner<QLineEdit>("Fras")->selectedText();
    };
    auto caret = [&] {
        return kind == KindText ? s.inner<QPlainTextEdit>("Tex")->textCursor().position()
                                : s.inner<QLineEdit>("Fras")->cursorPosition();
    };
    for (int round = 0; round < 2; ++round) {
        s.focusElsewhere();
        if (releaseTaken) {
            QTest::mousePress(surface, Qt::LeftButton, {}, QPoint(10, 5));
            QCOMPARE(s.window.focusWidget(), control);
        } else {
            QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(10, 5));
            QCOMPARE(s.window.focusWidget(), control);
            QCOMPARE(selected(), QString("hello world"));
        }
        // Now at the end of the text: the caret goes there and nothing is selected.
        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(surface->width() - 30, 5));
        QCOMPARE(selected(), QString());
        QCOMPARE(caret(), 11);
        QTest::keyClicks(control, "!");
        QCOMPARE(s.box->Data(), QString("hello world!"));
        s.box->setData("hello world");
    }
}

// The focus back from a popup menu or from another window finds the caret where it was;
// Tab selects the whole text.
void TestBoxInput::focusComingBackKeepsTheCaret_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("reason");
    QTest::addColumn<bool>("kept");
    for (int kind : {int(KindPhrase), int(KindText)}) {
        const char* name = kind == KindText ? "text" : "phrase";
        QTest::addRow("%s, popup", name) << kind << int(Qt::PopupFocusReason) << true;
        QTest::addRow("%s, another window", name) << kind << int(Qt::ActiveWindowFocusReason) << true;
        QTest::addRow("%s, Tab", name) << kind << int(Qt::TabFocusReason) << false;
    }
}

void TestBoxInput::focusComingBackKeepsTheCaret()
{
    QFETCH(int, kind);
    QFETCH(int, reason);
    QFETCH(bool, kept);
    Shown s;
    s.box->ChangeAll(kind, "Текст", "hello world", 1);
    QWidget* control = kind == KindText ? static_cast<QWidget*>(s.inner<QPlainTextEdit>("Tex"))
                                        : static_cast<QWidget*>(s.inner<QLineEdit>("Fras"));
    control->setFocus(Qt::TabFocusReason);
    if (kind == KindText) {
        QTextCursor c = s.inner<QPlainTextEdit>("Tex")->textCursor();
        c.setPosition(5);
        s.inner<QPlainTextEdit>("Tex")->setTextCursor(c);
    } else {
        s.inner<QLineEdit>("Fras")->setCursorPosition(5);
    }
    const auto why = static_cast<Qt::FocusReason>(reason);
    QFocusEvent out(QEvent::FocusOut, why);
    QApplication::sendEvent(control, &out);
    QFocusEvent in(QEvent::FocusIn, why);
    QApplication::sendEvent(control, &in);
    const QString selected = kind == KindText ? s.inner<QPlainTextEdit>("Tex")->textCursor().selectedText()
                                              : s.inner<QLineEdit>("Fras")->selectedText();
    const int caret = kind == KindText ? s.inner<QPlainTextEdit>("Tex")->textCursor().position()
                                       : s.inner<QLineEdit>("Fras")->cursorPosition();
    if (kept) {
        QCOMPARE(selected, QString());
        QCOMPARE(caret, 5);
    } else {
        QCOMPARE(selected, QString("hello world"));
    }
}

void TestBoxInput::lockedMakesTextsReadOnly()
{
    Shown s;
    s.box->ChangeAll(KindPhrase, "Фраза", "keep", 1);
    QVERIFY(!s.box->Locked());
    s.box->setLocked(true);
    QVERIFY(s.box->Locked());
    QVERIFY(s.inner<QLineEdit>("Fras")->isReadOnly());
    QSignalSpy down(s.box, &DataBox::KeyDown);
    QTest::keyClick(s.inner<QLineEdit>("Fras"), Qt::Key_X);
    QCOMPARE(down.count(), 1);
    QCOMPARE(s.box->Data(), QString("keep"));
    // A text area that the box first builds while it is locked is read-only too.
    s.box->ChangeAll(KindText, "Текст", "keep", 1);
    QVERIFY(s.inner<QPlainTextEdit>("Tex")->isReadOnly());
    s.box->setLocked(false);
    QVERIFY(!s.inner<QPlainTextEdit>("Tex")->isReadOnly());
    QVERIFY(!s.inner<QLineEdit>("Fras")->isReadOnly());
}

void TestBoxInput::lockedLooksAndReadsReadOnly_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("field");
    QTest::newRow("phrase") << int(KindPhrase) << "Fras";
    QTest::newRow("list edit line") << int(KindList) << "Fras";
    QTest::newRow("text") << int(KindText) << "Tex";
}

// Locked, a field has the window's colour where an editable one has the colour of a field
// to type in, and assistive technology hears it read-only, not editable; unlocked, both
// come back. The value is still read out.
void TestBoxInput::lockedLooksAndReadsReadOnly()
{
    QFETCH(int, kind);
    QFETCH(QString, field);
    Shown s;
    s.box->ChangeAll(kind, "Имя", "Анна", 1);
    auto* w = s.box->findChild<QWidget*>(field);
    QVERIFY(w);
    const QColor typeIn = w->palette().color(QPalette::Base);
    const QColor window = s.box->palette().color(QPalette::Window);
    QVERIFY(typeIn != window);
    QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(w);
    QVERIFY(heard);
    QVERIFY(heard->state().editable);
    QVERIFY(!heard->state().readOnly);

    s.box->setLocked(true);
    QCOMPARE(w->palette().color(QPalette::Base), window);
    QVERIFY(!heard->state().editable);
    QVERIFY(heard->state().readOnly);
    QAccessibleTextInterface* text = heard->textInterface();
    QVERIFY(text);
    QCOMPARE(text->text(0, text->characterCount()), QStringLiteral("Анна"));
    QCOMPARE(heard->text(QAccessible::Name), QStringLiteral("Имя"));

    s.box->setLocked(false);
    QCOMPARE(w->palette().color(QPalette::Base), typeIn);
    QVERIFY(heard->state().editable);
    QVERIFY(!heard->state().readOnly);
}

// A long phrase shows its first letters: when it is put into the box and when the edit line
// loses the focus after the user went to its end.
void TestBoxInput::editLineWithoutFocusShowsTheStart()
{
    Shown s;
    const QString longValue = QStringLiteral("Начало ") + QString(300, QChar(u'я')) + QStringLiteral(" конец");
    s.focusElsewhere();
    s.box->ChangeAll(KindPhrase, "Фраза", longValue, 1);
    auto* fras = s.inner<QLineEdit>("Fras");
    QCOMPARE(fras->cursorPosition(), 0);

    fras->setFocus();
    QTest::keyClick(fras, Qt::Key_End);
    QCOMPARE(fras->cursorPosition(), int(longValue.size()));
    s.focusElsewhere();
    QCOMPARE(fras->cursorPosition(), 0);
    QCOMPARE(s.box->Data(), longValue);
}

void TestBoxInput::boldHeaderStillFits()
{
    DataBox box;
    box.ChangeAll(KindPhrase, "Очень длинный заголовок поля", "", 8);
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

void TestBoxInput::gotFocusOnceWhenFocusEnters()
{
    Shown s;
    s.box->ChangeAll(KindList, "Список", packed({"a", "b"}), 1);
    QLineEdit* other = s.focusElsewhere();
    QCOMPARE(s.window.focusWidget(), other);
    QSignalSpy got(s.box, &DataBox::GotFocus);
    auto* lis = s.inner<QListWidget>("Lis");
    QTest::mouseClick(lis->viewport(), Qt::LeftButton, {}, lis->visualItemRect(lis->item(1)).center());
    QCOMPARE(s.window.focusWidget(), s.inner<QLineEdit>("Fras"));
    QCOMPARE(got.count(), 1);
}

QTEST_MAIN(TestBoxInput)
#include "tst_databox_widget.moc"
