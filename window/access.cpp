// The window for the keyboard and the eye: the letters of menus and buttons, the entry keys,
// the box popup and box moves by key, the status bar, the mark of the focus, the state of
// "Фиксировать" and the guide.

#include "window/view.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

#include "databox/databox.h"
#include "databox/keyplace.h"
#include "databox/twips.h"
#include "layout/boxnudge.h"
#include "window/focusmark.h"
#include "window/guide.h"
#include "window/lockerbutton.h"
#include "window/statusline.h"
#include "window/viewkeys.h"

namespace {

// A caption and the letter to mark in it, by the control's or item's name. The letters of a
// menu differ from each other; those of the menu bar and of the buttons too, as they share the
// Alt key. "В" is left free in the box popup, and "Р" in the menu bar for "Правка".
struct Mark {
    const char* name;
    const char* letterAt;   // the caption up to and including the marked letter
};

constexpr Mark MenuMarks[] = {
    {"mKarv", "К"}, {"mEdit", "Пр"}, {"mCounting", "П"}, {"mHelp", "Пом"},
    {"mNew", "Н"}, {"mSave", "С"}, {"mSaveAs", "Сохранить к"}, {"mLoad", "З"},
    {"mNaming", "Назв"}, {"mBoxOrder", "П"}, {"mToFile", "Вы"}, {"mExit", "Вых"},
    {"mShortList", "К"}, {"mLongList", "Д"}, {"mThisEntry", "Э"},
    {"mCount", "В"}, {"mEmpty", "П"}, {"mFull", "Н"}, {"mStats", "О"},
    {"mAbout", "О"}, {"mGuide", "С"},
    {"mTypes", "Т"}, {"mHead", "З"}, {"mList", "С"}, {"mFront", "Заг"}, {"mRenew", "О"},
    {"mDelBox", "У"}, {"mFront2", "З"},
    {"mTyp(0)", "С"}, {"mTyp(1)", "Ф"}, {"mTyp(2)", "Т"}, {"mTyp(3)", "К"}, {"mTyp(4)", "Сп"},
    {"mTyp(5)", "Ч"},
    {"mPos(1)", "С"}, {"mPos(2)", "Сверху п"}, {"mPos(3)", "Сверху спр"}, {"mPos(4)", "Сл"},
    {"mPos(5)", "Слева по"}, {"mPos(6)", "Слева вниз"}, {"mPos(7)", "Справа в"},
    {"mPos(8)", "Справа посерёд"}, {"mPos(9)", "Справа вн"}, {"mPos(10)", "Внизу сле"},
    {"mPos(11)", "Вни"}, {"mPos(12)", "Внизу"},
    {"mInsert", "Вставить э"}, {"mAddN", "Д"}, {"mDelItems", "У"}, {"mCopyList", "К"},
    {"mPasteList", "В"},
    {"mImport", "И"}, {"mPrint", "Пе"}, {"mPdf", "Э"}, {"mFindAll", "Н"}, {"mFilter", "Ф"}, {"mSortBy", "У"},
    {"mTable", "Т"}, {"mCountBy", "Пос"}, {"mAddItem", "Н"},
    {"mPicture", "В"}, {"mPicture2", "Выбрать к"},
};

constexpr Mark ButtonMarks[] = {
    {"AddNum", "Добавить ч"}, {"AddPic", "Добавить ка"}, {"AddList", "Добавить с"},
    {"SetPass", "Установить парол"}, {"AddFrase", "Добавить ф"}, {"AddText", "Добавить т"},
    {"Locker", "Фи"}, {"AddKarv", "Д"}, {"Lift", "В"}, {"DelKarv", "У"}, {"Low", "Вниз"},
    {"Find", "Н"}, {"Next", "дале"},
};

// The caption with the letter that ends `letterAt` marked, when the caption begins so.
QString marked(const QString& caption, const char* letterAt)
{
    const QString head = QString::fromUtf8(letterAt);
    if (!caption.startsWith(head) || caption.contains(QLatin1Char('&')))
        return caption;
    return keyplace::withMnemonic(caption, int(head.size()) - 1);
}

} // namespace

void View::markLetters()
{
    for (const Mark& m : MenuMarks) {
        const QString name = QString::fromLatin1(m.name);
        if (auto* menu = findChild<QMenu*>(name))
            menu->setTitle(marked(menu->title(), m.letterAt));
        else if (QAction* a = findChild<QAction*>(name))
            a->setText(marked(a->text(), m.letterAt));
    }
    for (const Mark& m : ButtonMarks)
        if (QPushButton* b = button(m.name))
            b->setText(marked(b->text(), m.letterAt));
    label2_->setText(marked(label2_->text(), "Заг"));
}

void View::buildAccess()
{
    // The guide, beside the about box; F1 opens it.
    QAction* guide = menu("mHelp")->addAction(QStringLiteral("Справка"));
    guide->setObjectName(QStringLiteral("mGuide"));
    if (QAction* about = menuItem("mAbout"))
        about->setShortcut(QKeySequence());
    guide->setShortcut(QKeySequence(Qt::Key_F1));
    connect(guide, &QAction::triggered, this, &View::mGuide_Click);
    if (QAction* readme = menuItem("mReadme"))
        menu("mHelp")->insertAction(readme, guide);

    // The entry keys, from the list and the buttons, and in a box the keys no edit control
    // uses (the edit line and the text area keep Ctrl+Insert, Ctrl+Delete, Ctrl+Up and
    // Ctrl+Down for themselves). The buttons name both in their tips. In a box Alt+Shift+Up
    // and Alt+Shift+Down are the box keys' own (viewkeys.cpp): on the form row they move the
    // box by a pixel.
    struct EntryKey {
        const char* button;
        QKeySequence key;
        QKeySequence inBox;
        bool boxKeyIsAction;
        void (View::*command)();
    };
    const EntryKey entryKeys[] = {
        {"Lift", QKeySequence(Qt::CTRL | Qt::Key_Up), QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_Up),
         false, &View::Lift_Click},
        {"Low", QKeySequence(Qt::CTRL | Qt::Key_Down),
         QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_Down), false, &View::Low_Click},
        {"AddKarv", QKeySequence(Qt::CTRL | Qt::Key_Insert), QKeySequence(Qt::ALT | Qt::Key_Insert),
         true, &View::AddKarv_Click},
        {"DelKarv", QKeySequence(Qt::CTRL | Qt::Key_Delete), QKeySequence(Qt::ALT | Qt::Key_Delete),
         true, &View::DelKarv_Click},
        {"Next", QKeySequence(Qt::SHIFT | Qt::Key_F3), QKeySequence(), false, &View::countAgain},
    };
    for (const EntryKey& k : entryKeys) {
        auto* press = new QAction(this);
        press->setObjectName(QString::fromLatin1(k.button) + QStringLiteral("EntryKey"));
        if (k.boxKeyIsAction)
            press->setShortcuts({k.key, k.inBox});
        else
            press->setShortcut(k.key);
        addAction(press);
        const auto command = k.command;
        connect(press, &QAction::triggered, this, [this, command] { (this->*command)(); });
        QPushButton* b = button(k.button);
        const QString key = k.key.toString(QKeySequence::NativeText);
        if (!b->toolTip().isEmpty())
            b->setToolTip(b->toolTip() + QStringLiteral(", %1 — число совпадений").arg(key));
        else
            b->setToolTip(QStringLiteral("%1 (%2; в поле %3)")
                              .arg(b->text(), key, k.inBox.toString(QKeySequence::NativeText)));
    }
    markLetters();

    // A box's popup by key, box moves, and Ctrl+Tab from box to box.
    keys_ = new ViewKeys(this);

    // "Фиксировать" keeps its caption and stays a button that fixes and unfixes, also for a
    // screen reader, whose press runs it; it looks pressed while the karv is fixed.
    QPushButton* locker = button("Locker");
    connect(locker, &QPushButton::clicked, this, [this] { followState(); });

    statusLine_ = new StatusLine(this, statusBar());
    focusMark_ = new FocusMark(centralWidget());
    // The fields follow the karv whenever the window has handled what there was to handle,
    // and a few times a second besides, for event loops that never wait.
    if (QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance())
        connect(loop, &QAbstractEventDispatcher::aboutToBlock, this, [this] { followState(); });
    auto* again = new QTimer(this);
    connect(again, &QTimer::timeout, this, [this] { followState(); });
    again->start(300);
}

void View::followState()
{
    if (auto* locker = static_cast<LockerButton*>(button("Locker"))) {
        locker->setFixedLook(!s_.Editable);
        const QString state = s_.Editable ? QStringLiteral("Карв редактируется")
                                          : QStringLiteral("Карв зафиксирован");
        if (locker->accessibleDescription() != state)
            locker->setAccessibleDescription(state);
    }
    if (statusLine_)
        statusLine_->follow();
    if (focusMark_)
        focusMark_->follow();
}

int View::statusRoom() const
{
    const QStatusBar* bar = findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly);
    return bar && !bar->isHidden() ? bar->sizeHint().height() : 0;
}

// As a right click on the middle of the box.
void View::popupBox(int slot)
{
    if (slot < 0 || slot >= s_.BoxCount)
        return;
    const DataBox* box = Box(slot);
    const float x = float(twips::fromPixels(box->width() / 2.0, this));
    const float y = float(twips::fromPixels(box->height() / 2.0, this));
    Box_MouseUp(slot, 2, 0, x, y);
}

bool View::nudgeBox(int slot, double dx, double dy)
{
    if (!s_.FormEdit || slot < 0 || slot >= s_.BoxCount)
        return false;
    const QPointF from = boxPlace(slot);
    std::optional<QPointF> to;
    const bool moved = runCommand(QStringLiteral("перемещение поля"), [&](karv::KarvState& s) {
        to = layout::nudgeBox(s, slot + 1, from, dx, dy);
        return to.has_value();
    });
    if (!moved) {
        tell(QStringLiteral("Левее 2200 и выше 900 твипов поле не ставится"));
        return false;
    }
    moveBox(slot, to->x(), to->y());
    followState();
    return true;
}

// Ctrl+Tab walks the boxes in output order, each kind alike: Tab passes over a word or
// picture box, which has no value to type, but its popup and its moves need the focus on it.
void View::focusBoxStep(int step)
{
    QList<int> shown;
    for (int k = 1; k <= s_.BoxCount; ++k)
        if (const int slot = s_.OutOrder(k) - 1; Box(slot)->isVisible())
            shown << slot;
    if (shown.isEmpty())
        return;
    int at = -1;
    for (const QWidget* w = QApplication::focusWidget(); w && at < 0; w = w->parentWidget())
        for (qsizetype i = 0; i < shown.size(); ++i)
            if (w == Box(shown[i]))
                at = int(i);
    const qsizetype n = shown.size();
    const qsizetype next = at < 0 ? (step > 0 ? 0 : n - 1) : ((at + step) % n + n) % n;
    Box(shown[next])->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

QWidget* View::tabFromBox(const QList<QWidget*>& chain, bool next) const
{
    // The output place of each control of the chain: 0 for the filter line and the list, the
    // box's place for the inner controls of a box, BoxCount + 1 for the controls after the boxes.
    auto placeOf = [this](const QWidget* w) {
        if (w == karvList_ || w == static_cast<const QWidget*>(filter_))
            return 0;
        for (int k = 1; k <= s_.BoxCount; ++k)
            if (Box(s_.OutOrder(k) - 1)->isAncestorOf(w))
                return k;
        return s_.BoxCount + 1;
    };
    int here = -1;
    for (int k = 1; k <= s_.BoxCount; ++k)
        if (QApplication::focusWidget() == Box(s_.OutOrder(k) - 1))
            here = k;
    if (here < 0)
        return nullptr;
    auto usable = [](const QWidget* w) {
        return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
    };
    if (next) {
        for (QWidget* w : chain)
            if (placeOf(w) > here && usable(w))
                return w;
        return karvList_;
    }
    for (qsizetype i = chain.size() - 1; i >= 0; --i)
        if (placeOf(chain[i]) < here && usable(chain[i]))
            return chain[i];
    return karvList_;
}

void View::mGuide_Click()
{
    if (!guide_)
        guide_ = new Guide(this);
    guide_->show();
    guide_->raise();
    guide_->activateWindow();
}
