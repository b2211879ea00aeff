// The box's input: mouse, keys and focus of its inner controls, reported as the box's own signals.
#include "databox/databox.h"

#include "databox/boxkind.h"
#include "databox/twips.h"
#include "databox/virtualkey.h"

#include <QAbstractScrollArea>
#include <QDropEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QUrl>

#include <utility>

using namespace box;

namespace {

int buttonBits(Qt::MouseButtons buttons)
{
    return (buttons & Qt::LeftButton ? 1 : 0) | (buttons & Qt::RightButton ? 2 : 0) |
           (buttons & Qt::MiddleButton ? 4 : 0);
}

int shiftBits(Qt::KeyboardModifiers mods)
{
    return (mods & Qt::ShiftModifier ? 1 : 0) | (mods & Qt::ControlModifier ? 2 : 0) |
           (mods & Qt::AltModifier ? 4 : 0);
}

int keyCodeOf(const QKeyEvent* e)
{
#ifdef Q_OS_WIN
    if (e->nativeVirtualKey() != 0)
        return static_cast<int>(e->nativeVirtualKey());
#endif
    return virtualkey::fromQtKey(e->key(), e->modifiers() & Qt::KeypadModifier);
}

// A drag of files from the file manager: no text for a field to take in.
bool carriesFiles(const QEvent* e)
{
    const QMimeData* data = static_cast<const QDropEvent*>(e)->mimeData();
    if (!data || !data->hasUrls())
        return false;
    for (const QUrl& url : data->urls())
        if (!url.isLocalFile())
            return false;
    return true;
}

// The focus leaves for a popup menu or another window and comes back the same way.
bool isComingBack(Qt::FocusReason reason)
{
    return reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason;
}

bool isMouse(QEvent::Type t)
{
    return t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease || t == QEvent::MouseMove ||
           t == QEvent::MouseButtonDblClick;
}

} // namespace

// Every inner control, and the parts of the scrolling ones, report to the box.
void DataBox::watch(QWidget* w)
{
    w->installEventFilter(this);
    w->setMouseTracking(true);
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
        watch(area->viewport());
        watch(area->verticalScrollBar());
        watch(area->horizontalScrollBar());
    }
}

// The inner control (a direct child of the box) that holds `watched`.
QWidget* DataBox::innerOf(QObject* watched) const
{
    auto* w = qobject_cast<QWidget*>(watched);
    while (w && w->parentWidget() != this)
        w = w->parentWidget();
    return w;
}

bool DataBox::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (isMouse(type)) {
        if (QWidget* source = qobject_cast<QWidget*>(watched))
            return handleMouse(source, static_cast<QMouseEvent*>(event));
    } else if ((type == QEvent::DragEnter || type == QEvent::DragMove) && carriesFiles(event)) {
        // Files dragged onto a value control go on to the box, which the main window lets
        // take a picture file or refuse it; an edit line would type the file's address.
        event->ignore();
        return true;
    } else if (watched == Fras_ && (type == QEvent::KeyPress || type == QEvent::KeyRelease)) {
        return handleFrasKey(static_cast<QKeyEvent*>(event));
    } else if (type == QEvent::FocusIn) {
        // The focus that comes back from a popup menu or another window finds the caret and
        // the selection where they were; any other way in selects the whole text.
        if (!isComingBack(static_cast<QFocusEvent*>(event)->reason())) {
            if (watched == Fras_)
                Fras_->selectAll();
            else if (watched == Tex_)
                Tex_->selectAll();
            if (watched == Fras_ && static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason)
                frasFocusedByClick_ = true;
        }
    } else if (type == QEvent::FocusOut && watched == Fras_) {
        frasFocusedByClick_ = false;
        frasClickSelects_ = false;
        // Left, the line shows the start of its value; a popup menu or another window that
        // takes the focus for a while keeps it as it was.
        if (!isComingBack(static_cast<QFocusEvent*>(event)->reason()))
            Fras_->setCursorPosition(0);
    }
    return QWidget::eventFilter(watched, event);
}

void DataBox::reportMouse(QEvent::Type type, QMouseEvent* event, double x, double y)
{
    const int shift = shiftBits(event->modifiers());
    switch (type) {
    case QEvent::MouseButtonPress:
        doubleClicked_ = false;
        emit MouseDown(buttonBits(event->button()), shift, float(x), float(y));
        break;
    case QEvent::MouseButtonRelease: emit MouseUp(buttonBits(event->button()), shift, float(x), float(y)); break;
    case QEvent::MouseMove: emit MouseMove(buttonBits(event->buttons()), shift, float(x), float(y)); break;
    case QEvent::MouseButtonDblClick:
        doubleClicked_ = true;
        emit DblClick();
        break;
    default: break;
    }
}

bool DataBox::handleMouse(QWidget* source, QMouseEvent* event)
{
    QWidget* inner = innerOf(source);
    // A press that a control leaves unhandled (the text area's right button, say) goes on
    // to the control's parent; it was reported already where it began.
    if (!inner || isEcho(event))
        return false;

    // The control's own place in twips, plus the point within it.
    const boxgeometry::Rect* at = inner == Hed_ ? &geo_.Hed
                                  : inner == Fras_ ? &geo_.Fras
                                  : inner == Tex_ ? &geo_.Tex
                                  : inner == Lis_ ? &geo_.Lis
                                                  : &geo_.Border;
    const double dpi = twips::dpiOf(this);
    const QPointF local = source->mapTo(inner, event->position());
    const QEvent::Type type = event->type();
    echo_ = {type, event->timestamp(), event->globalPosition()};
    reportMouse(type, event, at->left + twips::fromPixels(local.x(), dpi), at->top + twips::fromPixels(local.y(), dpi));

    const bool leftRelease = type == QEvent::MouseButtonRelease && event->button() == Qt::LeftButton;
    if (inner == Hed_ || inner == Border_) {
        if (leftRelease && inner == Hed_ && !doubleClicked_ && Hed_->rect().contains(event->position().toPoint()))
            emit Click();
        // The header and the picture have no behaviour of their own to keep.
        return true;
    }
    // The right button opens the main window's menus; it leaves the list's selection as the
    // user made it, since those menus act on the selected items.
    const bool inList = Lis_ && source == Lis_->viewport();
    if (inList && event->button() == Qt::RightButton)
        return true;
    // The click that brought the focus into the edit line leaves its whole text selected
    // (the press placed the caret), unless it dragged out a selection of its own; a click
    // into the line that has the focus already places the caret. Each press tells which it
    // is, so a press whose release went elsewhere (a drag of the box) leaves nothing behind.
    if (inner == Fras_ && event->button() == Qt::LeftButton) {
        if (type == QEvent::MouseButtonPress)
            frasClickSelects_ = std::exchange(frasFocusedByClick_, false);
        else if (type == QEvent::MouseButtonRelease && std::exchange(frasClickSelects_, false)
                 && !Fras_->hasSelectedText())
            Fras_->selectAll();
    }
    // A click on the item that already is current still leads to the edit line.
    if (leftRelease && inList && boxType_ == KindList &&
        Lis_->itemAt(event->position().toPoint()) == Lis_->currentItem() && Lis_->currentItem())
        focusEditLine();
    return false;
}

// An event that an inner control left unhandled reaches the box again; it was reported already.
bool DataBox::isEcho(const QMouseEvent* event) const
{
    return echo_.type == event->type() && echo_.timestamp == event->timestamp() &&
           echo_.global == event->globalPosition();
}

void DataBox::mousePressEvent(QMouseEvent* event)
{
    if (!isEcho(event)) {
        const double dpi = twips::dpiOf(this);
        reportMouse(event->type(), event, twips::fromPixels(event->position().x(), dpi),
                    twips::fromPixels(event->position().y(), dpi));
    }
}

void DataBox::mouseMoveEvent(QMouseEvent* event) { mousePressEvent(event); }

void DataBox::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void DataBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (isEcho(event))
        return;
    mousePressEvent(event);
    if (event->button() == Qt::LeftButton && !doubleClicked_ && rect().contains(event->position().toPoint()))
        emit Click();
}

bool DataBox::handleFrasKey(QKeyEvent* event)
{
    const int code = keyCodeOf(event);
    const int shift = shiftBits(event->modifiers());
    if (event->type() == QEvent::KeyPress) {
        emit KeyDown(code, shift);
        return false;
    }
    // A held key repeats its press; only the real release counts.
    if (event->isAutoRepeat())
        return false;
    const int row = Lis_ ? Lis_->currentRow() : -1;
    if (boxType_ == KindList && code == virtualkey::ArrowUp && row > 0) {
        Lis_->setCurrentRow(row - 1);
        return false;
    }
    if (boxType_ == KindList && code == virtualkey::ArrowDown && row < Lis_->count() - 1) {
        Lis_->setCurrentRow(row + 1);
        return false;
    }
    emit KeyUp(code, shift);
    return false;
}

void DataBox::onFocusChanged(QWidget* old, QWidget* now)
{
    const bool nowInside = now && isAncestorOf(now);
    const bool oldInside = old && isAncestorOf(old);
    if (nowInside && !oldInside)
        emit GotFocus();
}

void DataBox::onFrasChanged(const QString& text)
{
    if (boxType_ == KindPhrase) {
        if (!putting_) {
            data_ = text;
            // Text put into the cut view from outside (a screen reader) is the whole value.
            if (cutKind_ >= 0)
                showCut(-1);
        }
        emit Change();
    } else if (boxType_ == KindList && !filling_) {
        if (QListWidgetItem* current = Lis_->currentItem())
            current->setText(text);
        rebuildFromList();
        emit Change();
    }
}

void DataBox::onTexChanged()
{
    if (boxType_ != KindText)
        return;
    if (!putting_) {
        data_ = textOfArea();
        if (cutKind_ >= 0)
            showCut(-1);
    }
    emit Change();
}

// The current item goes into the edit line, which takes the focus with its text selected.
void DataBox::onCurrentRowChanged(int row)
{
    if (boxType_ != KindList || row < 0)
        return;
    const QString text = Lis_->item(row)->text();
    if (Fras_->text() != text)
        Fras_->setText(text);
    focusEditLine();
}

// An edit line without the focus shows the start of a value put into it, not its end.
void DataBox::showStart()
{
    if (!Fras_->hasFocus())
        Fras_->setCursorPosition(0);
}

void DataBox::focusEditLine()
{
    Fras_->setFocus(Qt::OtherFocusReason);
    Fras_->selectAll();
}
