#pragma once
// Pastes that take only text. The clipboard may offer nothing readable: its owner gone, an
// empty selection under the middle button, data of no text kind. Qt's text area then reads
// the first of no formats and ends the program, and an edit line replaces what is selected
// by nothing. Every edit line and text area of the window pastes through pastedText, which
// gives the text only when the clipboard's data exists and holds some.

#include <QClipboard>
#include <QLineEdit>
#include <QString>
#include <optional>

class QKeyEvent;
class QMimeData;
class QMouseEvent;

namespace pasteguard {

// The text of `data` when it exists and holds text; empty otherwise.
QString textOf(const QMimeData* data);
// The text the clipboard (or the selection, in `mode`) offers now; empty when it offers none.
QString pastedText(QClipboard::Mode mode);
// The clipboard a key pastes from, or nothing when the key is no paste.
std::optional<QClipboard::Mode> pasteKey(const QKeyEvent* event);

} // namespace pasteguard

// An edit line whose pastes (the paste keys and the middle button) take text only.
class EditLine : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Pastes the text of `mode`, if it offers any, as one edit of the line; true when the
    // paste was this line's to take (also when nothing came).
    bool paste(QClipboard::Mode mode);
};
