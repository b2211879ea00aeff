#include "databox/pasteguard.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMimeData>
#include <QMouseEvent>

namespace pasteguard {

QString textOf(const QMimeData* data)
{
    if (!data || !data->hasText())
        return QString();
    return data->text();
}

QString pastedText(QClipboard::Mode mode)
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard || (mode == QClipboard::Selection && !clipboard->supportsSelection()))
        return QString();
    return textOf(clipboard->mimeData(mode));
}

std::optional<QClipboard::Mode> pasteKey(const QKeyEvent* event)
{
    if (!event->matches(QKeySequence::Paste))
        return std::nullopt;
    // Ctrl+Shift+Insert pastes the selection on an X11 desktop, as Qt's own edit controls do.
    const bool selection = event->key() == Qt::Key_Insert
                           && (event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))
                                  == (Qt::ControlModifier | Qt::ShiftModifier);
    return selection ? QClipboard::Selection : QClipboard::Clipboard;
}

} // namespace pasteguard

bool EditLine::paste(QClipboard::Mode mode)
{
    if (isReadOnly())
        return false;
    const QString text = pasteguard::pastedText(mode);
    if (!text.isEmpty())
        insert(text);
    return true;
}

void EditLine::keyPressEvent(QKeyEvent* event)
{
    if (const auto mode = pasteguard::pasteKey(event); mode && paste(*mode)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// The middle button pastes the selection where it is released, as in any edit line; with
// nothing selected anywhere it changes nothing.
void EditLine::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton && !isReadOnly()
        && QGuiApplication::clipboard()->supportsSelection()
        && pasteguard::pastedText(QClipboard::Selection).isEmpty()) {
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}
