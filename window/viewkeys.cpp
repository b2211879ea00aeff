#include "window/viewkeys.h"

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
    if (!belongs(w))
        return false;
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
