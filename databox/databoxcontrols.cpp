// The box's inner value controls, each built when the box first needs it: a text area or a
// list is costly to build, and most boxes never need one. A control built late takes what the
// box gave its controls so far.
#include "databox/databox.h"

#include "databox/boxkind.h"
#include "databox/lineitems.h"
#include "databox/pasteguard.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>

#include <limits>
#include <utility>

namespace {

const QColor BorderFill(255, 224, 192);

// The click that brings the focus into the text area selects all of its text, after the
// area's own handling of the click has placed the cursor, unless the click dragged out a
// selection of its own. A click into the area that has the focus already places the cursor
// only: selecting all there made the next key replace the whole note.
class TextArea : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    // A paste takes text only, by every way it comes (the keys, the middle button, a drop):
    // clipboard data without a format would end the program in Qt's own handling.
    bool canInsertFromMimeData(const QMimeData* source) const override
    {
        return !pasteguard::textOf(source).isEmpty();
    }

    void insertFromMimeData(const QMimeData* source) override
    {
        const QString text = pasteguard::textOf(source);
        if (text.isEmpty() || isReadOnly())
            return;
        insertPlainText(text);
        ensureCursorVisible();
    }

    // Ctrl+Up and Ctrl+Down go to the start of the paragraph, or of the one before, and to
    // the start of the next one (its end in the last); with Shift they select on the way.
    void keyPressEvent(QKeyEvent* event) override
    {
        const Qt::KeyboardModifiers mods =
            event->modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
        const bool up = event->key() == Qt::Key_Up;
        if ((up || event->key() == Qt::Key_Down)
            && (mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier))) {
            QTextCursor c = textCursor();
            const auto mode = mods & Qt::ShiftModifier ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor;
            if (up)
                c.movePosition(c.positionInBlock() > 0 ? QTextCursor::StartOfBlock : QTextCursor::PreviousBlock,
                               mode);
            else if (!c.movePosition(QTextCursor::NextBlock, mode))
                c.movePosition(QTextCursor::EndOfBlock, mode);
            setTextCursor(c);
            ensureCursorVisible();
            event->accept();
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }

    void focusInEvent(QFocusEvent* event) override
    {
        if (event->reason() == Qt::MouseFocusReason)
            focusedByClick_ = true;
        QPlainTextEdit::focusInEvent(event);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        // Each press tells whether it brought the focus: one that finds the focus here already
        // is a click inside, also after a press whose release went elsewhere (a drag of the box).
        if (event->button() == Qt::LeftButton)
            clickSelects_ = std::exchange(focusedByClick_, false) || !hasFocus();
        QPlainTextEdit::mousePressEvent(event);
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QPlainTextEdit::mouseReleaseEvent(event);
        if (event->button() != Qt::LeftButton)
            return;
        const bool focusing = std::exchange(clickSelects_, false);
        if (!hasFocus())
            setFocus(Qt::MouseFocusReason);
        if (focusing && !textCursor().hasSelection())
            selectAll();
    }

    // The guard on the release for dragging text out of the area. The area scrolls on its
    // own while the mouse is held outside it, by a timer that hands it a move with the left
    // button down. When a drag of the selected text took the release (the drag ends on it),
    // the timer kept running and its next move started a drag that no release would ever
    // end: menus and buttons stopped answering and every click dropped the text. A tick
    // that comes while the button is up is not passed on; the area gets the release it
    // missed instead, which stops the timer and forgets the drag about to start.
    void timerEvent(QTimerEvent* event) override
    {
        if (QGuiApplication::mouseButtons() & Qt::LeftButton) {
            QPlainTextEdit::timerEvent(event);
            return;
        }
        const QPointF at = viewport()->mapFromGlobal(QCursor::pos());
        QMouseEvent release(QEvent::MouseButtonRelease, at, viewport()->mapToGlobal(at),
                            Qt::LeftButton, Qt::NoButton, QGuiApplication::keyboardModifiers());
        QPlainTextEdit::mouseReleaseEvent(&release);
    }

private:
    // True from the focus a click brings in until that click's press, and from that press
    // until its release.
    bool focusedByClick_ = false;
    bool clickSelects_ = false;
};

} // namespace

// A value control built late takes what the box gave its controls so far: the font, the
// header as its accessible name, the watch on its input, and no context menu of its own
// (the main window's box menus take its place).
void DataBox::adopt(QWidget* w)
{
    if (valueFont_)
        w->setFont(*valueFont_);
    w->setAccessibleName(header_);
    w->setAccessibleDescription(titleMark());
    w->setContextMenuPolicy(Qt::PreventContextMenu);
    w->hide();
    watch(w);
}

QLineEdit* DataBox::fras()
{
    if (!Fras_) {
        Fras_ = new EditLine(this);
        Fras_->setObjectName("Fras");
        // A phrase holds text of any length; the edit line's usual limit would cut it.
        Fras_->setMaxLength(std::numeric_limits<int>::max());
        showLocked(Fras_);
        adopt(Fras_);
        connect(Fras_, &QLineEdit::textChanged, this, &DataBox::onFrasChanged);
    }
    return Fras_;
}

QPlainTextEdit* DataBox::tex()
{
    if (!Tex_) {
        Tex_ = new TextArea(this);
        Tex_->setObjectName("Tex");
        Tex_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        Tex_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        Tex_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        // Tab walks on to the next box, as in every other field; a tab still comes in by pasting.
        Tex_->setTabChangesFocus(true);
        showLocked(Tex_);
        adopt(Tex_);
        Tex_->viewport()->setContextMenuPolicy(Qt::PreventContextMenu);
        connect(Tex_, &QPlainTextEdit::textChanged, this, &DataBox::onTexChanged);
    }
    return Tex_;
}

// The edit line comes first, so that it stands before the list in the tab order as well.
QListWidget* DataBox::lis()
{
    if (!Lis_) {
        fras();
        Lis_ = new QListWidget(this);
        Lis_->setObjectName("Lis");
        Lis_->setSelectionMode(QAbstractItemView::ExtendedSelection);
        Lis_->setItemDelegate(new LineItemDelegate(Lis_));
        adopt(Lis_);
        connect(Lis_, &QListWidget::currentRowChanged, this, &DataBox::onCurrentRowChanged);
    }
    return Lis_;
}

QFrame* DataBox::border()
{
    if (!Border_) {
        Border_ = new QFrame(this);
        Border_->setObjectName("Border");
        Border_->setFrameShape(QFrame::NoFrame);
        Border_->setAutoFillBackground(true);
        QPalette fill = Border_->palette();
        fill.setColor(QPalette::Window, BorderFill);
        Border_->setPalette(fill);
        adopt(Border_);

        Pic_ = new QLabel(Border_);
        Pic_->setObjectName("Pic");
        // The empty frame shows the file name a value gives, which is never rich text.
        Pic_->setTextFormat(Qt::PlainText);
        Pic_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        Pic_->setAutoFillBackground(true);
        QPalette light = Pic_->palette();
        light.setColor(QPalette::Window, light.color(QPalette::Light));
        Pic_->setPalette(light);
        Pic_->setAccessibleName(header_);
        watch(Pic_);
    }
    return Border_;
}

QLabel* DataBox::pic()
{
    border();
    return Pic_;
}

// The look and the read-only switch of the locked flag, for an edit line or a text area.
void DataBox::showLocked(QWidget* w)
{
    QPalette look;
    if (locked_) {
        look = palette();
        look.setColor(QPalette::Base, look.color(QPalette::Window));
    }
    w->setPalette(look);
    const bool cut = w == (cutKind_ == box::KindText ? static_cast<QWidget*>(Tex_) : static_cast<QWidget*>(Fras_))
                     && cutKind_ >= 0;
    if (auto* line = qobject_cast<QLineEdit*>(w))
        line->setReadOnly(locked_ || cut);
    else if (auto* area = qobject_cast<QPlainTextEdit*>(w))
        area->setReadOnly(locked_ || cut);
}
