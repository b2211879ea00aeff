#include "window/viewkeys.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

#include "databox/databox.h"
#include "databox/keyplace.h"
#include "databox/twips.h"
#include "layout/boxnudge.h"
#include "window/view.h"

namespace {

Qt::KeyboardModifiers modifiersOf(const QKeyEvent* e)
{
    return e->modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
}

// The entry keys. Where no edit control has the focus (the entry list, the buttons) the
// window's shortcuts take them; an edit line or a text area keeps them for what they do there
// (Ctrl+Delete deletes a word, Ctrl+Insert copies, Ctrl+Up and Ctrl+Down move by paragraph),
// and in a box the entry commands have keys of their own, which no edit control uses.
bool isEntryKey(const QKeyEvent* e)
{
    const Qt::KeyboardModifiers mods = modifiersOf(e);
    switch (e->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Insert:
    case Qt::Key_Delete:
        return mods == Qt::ControlModifier;
    case Qt::Key_F3:
        return mods == Qt::ShiftModifier;
    default:
        return false;
    }
}

bool isEditControl(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w)
           || qobject_cast<const QTextEdit*>(w);
}

// A key that replaces the selected text of an edit line or text area: a character typed,
// or the selection deleted.
bool replacesSelection(const QWidget* target, const QKeyEvent* e)
{
    bool selected = false;
    if (const auto* line = qobject_cast<const QLineEdit*>(target))
        selected = line->hasSelectedText() && !line->isReadOnly();
    else if (const auto* area = qobject_cast<const QPlainTextEdit*>(target))
        selected = area->textCursor().hasSelection() && !area->isReadOnly();
    if (!selected)
        return false;
    const Qt::KeyboardModifiers mods = modifiersOf(e) & ~Qt::ShiftModifier;
    if (mods != Qt::NoModifier)
        return e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Cut);
    if (e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete)
        return true;
    return !e->text().isEmpty() && e->text().at(0).isPrint();
}

bool isArrow(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

// The visible item of `items` marked with `letter` (lower case), or null.
QAction* markedItem(const QList<QAction*>& items, QChar letter)
{
    for (QAction* a : items)
        if (a->isVisible() && !a->isSeparator() && keyplace::mnemonicOf(a->text()) == letter)
            return a;
    return nullptr;
}

} // namespace

ViewKeys::ViewKeys(View* view) : QObject(view), view_(view)
{
    qApp->installEventFilter(this);
}

bool ViewKeys::belongs(const QWidget* w) const
{
    return w && w->window() == view_;
}

int ViewKeys::boxOf(const QWidget* w) const
{
    for (; w && w != view_; w = w->parentWidget())
        if (const auto* box = qobject_cast<const DataBox*>(w)) {
            for (int slot = 0; slot < view_->state().BoxCount; ++slot)
                if (view_->Box(slot) == box)
                    return box->isVisible() ? slot : -1;
            return -1;
        }
    return -1;
}

bool ViewKeys::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride && type != QEvent::ContextMenu)
        return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w)
        return false;
    if (type == QEvent::KeyPress && (qobject_cast<QMenu*>(w) || qobject_cast<QMenuBar*>(w)))
        return menuLetter(w, static_cast<QKeyEvent*>(event));
    if (!belongs(w)) {
        if (type == QEvent::KeyPress && asksFor(w))
            return dialogLetter(w, static_cast<QKeyEvent*>(event));
        return false;
    }
    if (type == QEvent::ContextMenu) {
        const auto* menu = static_cast<QContextMenuEvent*>(event);
        const int slot = boxOf(w);
        if (menu->reason() != QContextMenuEvent::Keyboard || slot < 0)
            return false;
        menuKeyTaken_ = true;
        view_->popupBox(slot);
        return true;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    if (type == QEvent::ShortcutOverride) {
        if (!isEntryKey(key))
            return false;
        // Accepted, the key goes to the edit control; ignored, to the window's shortcut.
        if (key->key() != Qt::Key_F3 && isEditControl(w))
            key->accept();
        else
            key->ignore();
        return true;
    }
    return keyPress(w, key);
}

bool ViewKeys::keyPress(QWidget* target, QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = modifiersOf(event);
    const int key = event->key();
    const int slot = boxOf(target);
    if (slot >= 0)
        view_->typingStarts(replacesSelection(target, event));
    const bool menuKey = key == Qt::Key_Menu && mods == Qt::NoModifier;
    if (key != Qt::Key_Menu)
        menuKeyTaken_ = false;
    if (slot >= 0 && (menuKey || (key == Qt::Key_F10 && mods == Qt::ShiftModifier))) {
        if (menuKey && menuKeyTaken_) {
            menuKeyTaken_ = false;
            return true;
        }
        view_->popupBox(slot);
        return true;
    }
    if ((key == Qt::Key_Tab && mods == Qt::ControlModifier)
        || ((key == Qt::Key_Backtab || key == Qt::Key_Tab)
            && mods == (Qt::ControlModifier | Qt::ShiftModifier))) {
        view_->focusBoxStep(mods & Qt::ShiftModifier ? -1 : 1);
        return true;
    }
    const bool alt = (mods & Qt::AltModifier) && !(mods & (Qt::ControlModifier | Qt::MetaModifier));
    if (slot >= 0 && alt && isArrow(key)) {
        const karv::KarvState& s = view_->state();
        // Alt+Shift+Up and Alt+Shift+Down move the entry shown, as Ctrl+Up and Ctrl+Down do
        // outside the boxes; on the form row they move the box by a pixel.
        if (!s.FormEdit && (mods & Qt::ShiftModifier) && (key == Qt::Key_Up || key == Qt::Key_Down)) {
            if (key == Qt::Key_Up)
                view_->Lift_Click();
            else
                view_->Low_Click();
            return true;
        }
        if (!s.Editable) {
            view_->tell(QStringLiteral("Карв зафиксирован"));
            return true;
        }
        if (!s.FormEdit) {
            // In the title box the arrows walk the entries, Alt or not.
            if (s.TitleBox == slot + 1)
                return false;
            view_->tell(QStringLiteral("Поля двигаются на строке «000 Форма»"));
            return true;
        }
        const double step = mods & Qt::ShiftModifier ? twips::fromPixels(1, view_)
                                                      : double(layout::NudgeStep);
        const double dx = key == Qt::Key_Left ? -step : key == Qt::Key_Right ? step : 0;
        const double dy = key == Qt::Key_Up ? -step : key == Qt::Key_Down ? step : 0;
        view_->nudgeBox(slot, dx, dy);
        return true;
    }
    if (ctrlByPlace(target, event))
        return true;
    const QString text = event->text();
    if (alt && !text.isEmpty() && text.at(0).isPrint()) {
        const QChar russian = keyplace::russianOnKey(text.at(0));
        if (!russian.isNull())
            altLetter(russian.toLower());
        // Alt with a letter is a command or nothing; it never types.
        return true;
    }
    return false;
}

bool ViewKeys::altLetter(QChar russian)
{
    QMenuBar* bar = view_->menuBar();
    if (QAction* a = markedItem(bar->actions(), russian)) {
        bar->setActiveAction(a);
        return true;
    }
    QWidget* client = view_->centralWidget();
    for (auto* b : client->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
        if (b->isVisible() && b->isEnabled() && keyplace::mnemonicOf(b->text()) == russian) {
            b->setFocus(Qt::ShortcutFocusReason);
            b->animateClick();
            return true;
        }
    for (auto* l : client->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (l->buddy() && l->buddy()->isEnabled() && keyplace::mnemonicOf(l->text()) == russian) {
            l->buddy()->setFocus(Qt::ShortcutFocusReason);
            return true;
        }
    return false;
}

// A layout without Latin letters gives Ctrl and a Cyrillic letter, which no shortcut of the
// window matches (a Latin layout beside it would have let Qt find one). The shortcut of the
// Latin letter on the same key runs instead; a key that is no shortcut of the window goes to
// the control as that Latin key, so Ctrl+A, Ctrl+C and Ctrl+V work there too.
bool ViewKeys::ctrlByPlace(QWidget* target, QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = modifiersOf(event);
    if (!(mods & Qt::ControlModifier) || (mods & (Qt::AltModifier | Qt::MetaModifier)))
        return false;
    const int key = event->key();
    if (key < 0x400 || key > 0x4ff)
        return false;
    const QChar latin = keyplace::latinOnKey(QChar(char16_t(key)).toUpper());
    if (latin.isNull() || !latin.isLetter())
        return false;
    const auto latinKey = Qt::Key(latin.toUpper().unicode());
    const QKeySequence same(QKeyCombination(mods, latinKey));
    for (QAction* a : view_->findChildren<QAction*>())
        if (a->shortcuts().contains(same)) {
            // A shortcut whose command cannot run now takes the key and does nothing, as Qt's do.
            if (a->isEnabled())
                a->trigger();
            return true;
        }
    QKeyEvent latinPress(QEvent::KeyPress, latinKey, event->modifiers(), event->nativeScanCode(),
                         event->nativeVirtualKey(), event->nativeModifiers(), event->text(),
                         event->isAutoRepeat(), event->count());
    QCoreApplication::sendEvent(target, &latinPress);
    return true;
}

// The dialogs and message boxes the window opens.
bool ViewKeys::asksFor(const QWidget* w) const
{
    const QWidget* top = w ? w->window() : nullptr;
    return top && top != view_ && top->isModal() && top->parentWidget()
           && top->parentWidget()->window() == view_;
}

// Alt and a letter in a dialog of the window: a button or label marked with that letter, or
// with the letter of the same key in the other layout (Alt+Y for «&Нет» in a Latin layout,
// Alt+Щ for «&OK» in the Russian one). Where Qt found the letter itself, no key comes here.
bool ViewKeys::dialogLetter(QWidget* w, QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = modifiersOf(event);
    const QString text = event->text();
    if (!(mods & Qt::AltModifier) || (mods & (Qt::ControlModifier | Qt::MetaModifier))
        || text.isEmpty() || !text.at(0).isPrint())
        return false;
    const QChar typed = text.at(0).toLower();
    QChar other = keyplace::russianOnKey(typed);
    if (other.isNull())
        other = keyplace::latinOnKey(typed);
    if (other.isNull())
        return false;
    QWidget* top = w->window();
    for (const QChar letter : {typed, other}) {
        for (auto* b : top->findChildren<QAbstractButton*>())
            if (b->isVisible() && b->isEnabled() && keyplace::mnemonicOf(b->text()) == letter) {
                b->animateClick();
                return true;
            }
        for (auto* l : top->findChildren<QLabel*>())
            if (l->isVisible() && l->buddy() && l->buddy()->isEnabled()
                && keyplace::mnemonicOf(l->text()) == letter) {
                l->buddy()->setFocus(Qt::ShortcutFocusReason);
                return true;
            }
    }
    return false;
}

bool ViewKeys::menuLetter(QWidget* menu, QKeyEvent* event)
{
    // Only the menus of this window: the menu bar, and the menus it or the boxes open.
    const QWidget* owner = menu;
    while (owner && owner != view_)
        owner = owner->parentWidget();
    if (!owner)
        return false;
    const Qt::KeyboardModifiers mods = modifiersOf(event);
    const QString text = event->text();
    if ((mods & ~(Qt::ShiftModifier | Qt::AltModifier)) || text.size() != 1)
        return false;
    const QChar typed = text.at(0).toLower();
    const QChar russian = keyplace::russianOnKey(typed);
    const QList<QAction*> items = menu->actions();
    if (russian.isNull() || markedItem(items, typed) || !markedItem(items, russian))
        return false;
    QKeyEvent same(QEvent::KeyPress, Qt::Key(russian.toUpper().unicode()), event->modifiers(),
                   QString(russian), event->isAutoRepeat());
    QCoreApplication::sendEvent(menu, &same);
    return true;
}
