// The window's keyboard, part 1 of 5: the shortcuts of the commands, shown beside them in
// the menus, and the Alt letters of the menu bar. The rest: window/access.cpp (the letters
// of every item and button, the entry keys), window/viewkeys.* (a box's popup, box moves
// and Ctrl+Tab by key), databox/virtualkey.* (Qt keys to the key codes a box reports) and
// databox/keyplace.* (the letter a caption marks).

#include "window/view.h"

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
}
