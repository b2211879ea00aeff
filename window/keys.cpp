// The window's keyboard: the shortcuts of the commands, shown beside them in the menus, the
// Alt letters of the menu bar, and the modified mark of the caption.

#include "window/view.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QPushButton>

namespace {

struct MenuKey {
    const char* item;
    QKeySequence key;
};

} // namespace

void View::buildKeys()
{
    const MenuKey menuKeys[] = {
        {"mNew", QKeySequence(Qt::CTRL | Qt::Key_N)},
        {"mSave", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"mSaveAs", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
        {"mLoad", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"mExit", QKeySequence(Qt::CTRL | Qt::Key_Q)},
        {"mAbout", QKeySequence(Qt::Key_F1)},
    };
    for (const MenuKey& k : menuKeys)
        menuItem(k.item)->setShortcut(k.key);

    // Alt and the marked letter open a menu of the menu bar; the captions read as before.
    menu("mKarv")->setTitle(QStringLiteral("&Карв"));
    menu("mCounting")->setTitle(QStringLiteral("&Посчитать"));
    menu("mHelp")->setTitle(QStringLiteral("По&мощь"));

    // The search buttons have keys of their own. A shortcut of the button itself would take
    // the focus to it, so a window action clicks it instead, and its tooltip names the key.
    const MenuKey buttonKeys[] = {
        {"Find", QKeySequence(Qt::CTRL | Qt::Key_F)},
        {"Next", QKeySequence(Qt::Key_F3)},
    };
    for (const MenuKey& k : buttonKeys) {
        QPushButton* b = button(k.item);
        auto* press = new QAction(this);
        press->setObjectName(QString::fromLatin1(k.item) + QStringLiteral("Key"));
        press->setShortcut(k.key);
        addAction(press);
        connect(press, &QAction::triggered, b, [b] {
            if (b->isEnabled())
                b->click();
        });
        b->setToolTip(QStringLiteral("%1 (%2)").arg(b->text(),
                                                  k.key.toString(QKeySequence::NativeText)));
    }

    // The caption marks unsaved changes; commands set Changed in many places, so the mark
    // follows it whenever the window has handled what there was to handle.
    if (QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance())
        connect(loop, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            if (isWindowModified() != s_.Changed)
                setWindowModified(s_.Changed);
        });
}
