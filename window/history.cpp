// The history of the karv's steps: the one door every change goes through, undo and redo,
// the window shown again from the state, and the bound of what the history keeps.

#include "window/view.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QUndoStack>
#include <algorithm>
#include <utility>
#include <vector>

#include "databox/databox.h"
#include "karv/karvchange.h"
#include "layout/boxsteps.h"

// One step of the history: what it altered, put back or done again on the state, after
// which the window shows the state.
class KarvStep : public QUndoCommand {
public:
    // `starts`: typing that begins a step of its own (it replaced a selection), so that the
    // undo gives back exactly the text replaced.
    KarvStep(View* view, const QString& what, karvchange::Change change, bool typing, bool starts)
        : QUndoCommand(what), view_(view), change_(std::move(change)), typing_(typing),
          starts_(starts), bytes_(change_.bytes())
    {
    }

    // Typing merges with the typing before it into the same cell.
    int id() const override { return typing_ ? 1 : -1; }

    bool mergeWith(const QUndoCommand* other) override
    {
        const auto* next = static_cast<const KarvStep*>(other);
        if (dropped_ || !next->typing_ || next->starts_ || next->text() != text()
            || !karvchange::mergeTyping(change_, next->change_))
            return false;
        bytes_ = change_.bytes();
        // Typed back to what it was: the step is no change and goes.
        const bool back = change_.cells.empty()
                              ? change_.format.front().before == change_.format.front().after
                              : change_.cells.front().before == change_.cells.front().after;
        setObsolete(back);
        return true;
    }

    void undo() override
    {
        karvchange::apply(view_->s_, change_, karvchange::Direction::Undo);
        view_->showState(change_, change_.shownBefore, true, nullptr);
    }

    void redo() override
    {
        // Pushed after it was done.
        if (std::exchange(first_, false))
            return;
        karvchange::apply(view_->s_, change_, karvchange::Direction::Redo);
        view_->showState(change_, change_.shownAfter, true, nullptr);
    }

    std::size_t bytes() const { return bytes_; }
    bool dropped() const { return dropped_; }
    // Lets go of what the step holds; it can no longer be undone.
    void drop()
    {
        change_ = karvchange::Change();
        bytes_ = sizeof(KarvStep);
        dropped_ = true;
    }

private:
    View* view_;
    karvchange::Change change_;
    bool typing_;
    bool starts_;
    bool first_ = true;
    bool dropped_ = false;
    std::size_t bytes_;
};

namespace {

bool isHistoryKey(const QKeyEvent* e)
{
    const QKeyCombination k = e->keyCombination();
    return k == QKeyCombination(Qt::ControlModifier, Qt::Key_Z)
           || k == QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z)
           || k == QKeyCombination(Qt::ControlModifier, Qt::Key_Y);
}

// The value controls of the boxes and the filter line have an undo of their own, which knows
// nothing of the karv; Ctrl+Z and the redo keys there go to the karv's history instead.
class HistoryKeys : public QObject {
public:
    explicit HistoryKeys(View* view) : QObject(view), view_(view) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
            return false;
        if (!isHistoryKey(static_cast<QKeyEvent*>(event)))
            return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || w->window() != view_)
            return false;
        if (w == static_cast<QWidget*>(view_->Filter()))
            return true;   // the filter line's own undo would take back the filter text
        for (QWidget* up = w->parentWidget(); up; up = up->parentWidget())
            if (qobject_cast<DataBox*>(up))
                return true;   // not taken by the control: the window's shortcut runs
        return false;
    }

private:
    View* view_;
};

const QString UndoCaption = QStringLiteral("&Отменить");
const QString RedoCaption = QStringLiteral("&Повторить");

} // namespace

void View::buildHistory()
{
    history_ = new QUndoStack(this);
    history_->setUndoLimit(HistorySteps);
    connect(history_, &QUndoStack::indexChanged, this, &View::followHistory);
    connect(history_, &QUndoStack::cleanChanged, this, &View::followHistory);

    auto* mEdit = new QMenu(QStringLiteral("П&равка"), this);
    mEdit->setObjectName(QStringLiteral("mEdit"));
    mEdit->menuAction()->setObjectName(QStringLiteral("mEditItem"));
    QAction* undo = undoAction_ = mEdit->addAction(UndoCaption);
    undo->setObjectName(QStringLiteral("mUndo"));
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    connect(undo, &QAction::triggered, this, &View::mUndo_Click);
    QAction* redo = redoAction_ = mEdit->addAction(RedoCaption);
    redo->setObjectName(QStringLiteral("mRedo"));
    redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
                        QKeySequence(Qt::CTRL | Qt::Key_Y)});
    connect(redo, &QAction::triggered, this, &View::mRedo_Click);
    menuBar()->insertMenu(menu("mCounting")->menuAction(), mEdit);
    qApp->installEventFilter(new HistoryKeys(this));
    followHistory();
}

bool View::runCommand(const QString& what, const std::function<bool(karv::KarvState&)>& change)
{
    const bool typing = std::exchange(typing_, false);
    const bool starts = typing && std::exchange(typingStarts_, false);
    // What a step sets off joins it; a load or a new karv makes no steps.
    if (inStep_ || quietSteps_)
        return change(s_);
    const QScopedValueRollback<bool> in(inStep_, true);
    const int shown = currentPosition();
    showAfter_.reset();
    karvchange::Recorded r = karvchange::record(s_, change);
    if (r.change.empty())
        return r.result;
    const bool reselect = showAfter_.has_value();
    r.change.shownBefore = shown;
    r.change.shownAfter = showAfter_.value_or(std::min<int>(shown, s_.EntryCount));
    showAfter_.reset();
    // Typing is shown by the box typed into already.
    if (typing)
        showList(r.change);
    else
        showState(r.change, r.change.shownAfter, reselect, &r.change);
    history_->push(new KarvStep(this, what, std::move(r.change), typing, starts));
    boundHistory();
    showHistory();
    followRecovery();
    changeDone();
    return r.result;
}

void View::changeDone()
{
    emit karvChanged();
}

bool View::boxShowsFormat(int b) const
{
    const DataBox* box = Box(b - 1);
    const karv::BoxFormat& f = s_.Format(b);
    const bool number =
        box->BoxType() == karv::KindPhrase && box->Length() == karv::NumberBoxLength;
    const int kind = number ? int(karv::KindNumber) : box->BoxType();
    return kind == f.Kind && box->HeadPose() == f.HeadPose && box->Header() == f.Header;
}

// Only the boxes whose record the step altered are looked at, and of them only what differs
// from the state is touched: typing into a box leaves the box alone. `adopt`, when a step
// is being done: a box laid out anew may keep its form value in its own form (an empty list
// is one separator); the state and the step take that form.
void View::showState(const karvchange::Change& c, int shown, bool reselect,
                     karvchange::Change* adopt)
{
    const QScopedValueRollback<bool> quiet(showing_, true);
    if (c.formWidth || c.formHeight)
        setOuterSize(s_.FormWidth, s_.FormHeight);
    std::vector<int> looked;
    for (const auto& f : c.format)
        looked.push_back(f.index);
    if (c.boxCount)
        for (int b = std::min(c.boxCount->before, c.boxCount->after) + 1;
             b <= std::max(c.boxCount->before, c.boxCount->after); ++b)
            looked.push_back(b);
    if (c.titleBox)
        for (int b : {c.titleBox->before, c.titleBox->after})
            if (b >= 1)
                looked.push_back(b);
    std::sort(looked.begin(), looked.end());
    looked.erase(std::unique(looked.begin(), looked.end()), looked.end());

    bool chain = !c.outOrder.empty();
    for (int b : looked) {
        DataBox* box = Box(b - 1);
        if (b > s_.BoxCount) {
            if (!box->isHidden()) {
                box->hide();
                chain = true;
            }
            if (box->Font().Bold())
                box->Font().setBold(false);
            continue;
        }
        const bool fresh = box->isHidden();
        if (fresh || !boxShowsFormat(b)) {
            applyFormat(b);
            chain = true;
            if (adopt && box->Data() != s_.Format(b).FormValue)
                adoptFormValue(*adopt, b, box->Data());
        }
        if (box->Font().Bold() != (b == s_.TitleBox))
            box->Font().setBold(b == s_.TitleBox);
        const karv::BoxFormat& f = s_.Format(b);
        const QPointF at = boxPlace(b - 1);
        if (fresh || layout::storedTwips(at.x()) != f.Left || layout::storedTwips(at.y()) != f.Top)
            moveBox(b - 1, f.Left, f.Top);
        if (fresh)
            box->show();
    }
    if (chain)
        applyTabOrder();
    {
        const QSignalBlocker blocker(karvList_);
        while (karvList_->count() > s_.EntryCount + 1)
            delete karvList_->takeItem(karvList_->count() - 1);
        while (karvList_->count() < s_.EntryCount + 1)
            karvList_->addItem(karv::Zeroes(karvList_->count(), 3));
    }
    freshList();
    shown = std::min<int>(shown, s_.EntryCount);
    if (reselect || shown != currentPosition()) {
        selectPosition(shown);
    } else if (shown >= 0) {
        for (int b = 1; b <= s_.BoxCount; ++b) {
            const QString& value = shown == 0 ? s_.Format(b).FormValue
                                              : s_.Values(s_.EntryOrder(shown), b);
            if (Box(b - 1)->Data() != value)
                fillBox(b - 1, value, true);
        }
    }
    // Entries that moved, came or went meet the filter again: the entry shown gives way
    // where it does not match.
    if (c.entryCount || !c.entryOrder.empty())
        applyFilter(true);
}

void View::adoptFormValue(karvchange::Change& c, int b, const QString& value)
{
    karv::BoxFormat& f = s_.Format(b);
    auto it = std::find_if(c.format.begin(), c.format.end(),
                           [b](const karvchange::Item<karv::BoxFormat>& i) { return i.index == b; });
    if (it == c.format.end())
        it = c.format.insert(c.format.end(), {b, f, f});
    f.FormValue = value;
    it->after.FormValue = value;
}

void View::showList(const karvchange::Change& c)
{
    const QSignalBlocker blocker(karvList_);
    for (const karvchange::Cell& cell : c.cells) {
        if (cell.box != s_.TitleBox)
            continue;
        for (int p = 1; p <= s_.EntryCount && p < karvList_->count(); ++p)
            if (s_.EntryOrder(p) == cell.row)
                karvList_->item(p)->setText(karv::Zeroes(p, 3) + QLatin1Char(' ') + cell.after);
    }
}

bool View::boxStep(int slot, const QString& what, const std::function<void()>& act)
{
    {
        const QScopedValueRollback<bool> quiet(showing_, true);
        act();
    }
    const QString value = Box(slot)->Data();
    const int p = currentPosition();
    return runCommand(what,
                      [&](karv::KarvState& s) { return karv::storeValue(s, p, slot + 1, value); });
}

// No step undoes such a command, so no state of the history is the saved one any more.
void View::markChanged()
{
    history_->resetClean();
    s_.Changed = true;
}

bool View::canUndo() const
{
    const int i = history_->index();
    return s_.Editable && i > 0
           && !static_cast<const KarvStep*>(history_->command(i - 1))->dropped();
}

bool View::canRedo() const
{
    return s_.Editable && history_->canRedo();
}

void View::mUndo_Click()
{
    if (!canUndo())
        return;
    {
        const QScopedValueRollback<bool> in(inStep_, true);
        history_->undo();
        showHistory();
        followRecovery();
    }
    changeDone();
}

void View::mRedo_Click()
{
    if (!canRedo())
        return;
    {
        const QScopedValueRollback<bool> in(inStep_, true);
        history_->redo();
        showHistory();
        followRecovery();
    }
    changeDone();
}

// The history starts anew when another karv takes the place of this one.
void View::clearHistory()
{
    history_->clear();
    // clear() leaves an empty stack as it is, also one that a lock password set without a
    // step marked as not saved: the karv that starts now is the saved one.
    history_->setClean();
    followHistory();
    changeDone();
}

std::size_t View::historyBytes() const
{
    std::size_t n = 0;
    for (int i = 0; i < history_->count(); ++i)
        n += static_cast<const KarvStep*>(history_->command(i))->bytes();
    return n;
}

std::size_t View::historyBudget() const
{
    return std::max(HistoryFloor, HistoryTimes * karvchange::stateBytes(s_));
}

// The newest step is always kept, however large.
void View::boundHistory()
{
    std::size_t total = historyBytes();
    if (total <= HistoryFloor)
        return;
    const std::size_t budget = historyBudget();
    for (int i = 0; i + 1 < history_->index() && total > budget; ++i) {
        auto* step = static_cast<KarvStep*>(const_cast<QUndoCommand*>(history_->command(i)));
        if (step->dropped())
            continue;
        total -= step->bytes();
        step->drop();
        total += step->bytes();
    }
}

void View::followHistory()
{
    if (!history_)
        return;
    s_.Changed = !history_->isClean();
    // Setting the mark sets the caption again even when it stays.
    if (isWindowModified() != s_.Changed)
        setWindowModified(s_.Changed);
    showHistory();
    followRecovery();
}

void View::showHistory()
{
    QAction* undo = undoAction_;
    QAction* redo = redoAction_;
    if (!undo || !redo)
        return;
    const bool canBack = canUndo();
    const bool canOn = canRedo();
    undo->setEnabled(canBack);
    redo->setEnabled(canOn);
    const QString undoText =
        canBack ? UndoCaption + QLatin1Char(' ') + history_->undoText() : UndoCaption;
    const QString redoText =
        canOn ? RedoCaption + QLatin1Char(' ') + history_->redoText() : RedoCaption;
    if (undo->text() != undoText)
        undo->setText(undoText);
    if (redo->text() != redoText)
        redo->setText(redoText);
}
