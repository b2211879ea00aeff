// The window's side of the karv's history: the one door every change goes through hands the
// step to the document, the window shows the state again when a step is done, undone or
// redone, and the menu "Правка" follows what undo and redo would do.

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
#include <algorithm>
#include <utility>
#include <vector>

#include "databox/databox.h"
#include "karv/karvchange.h"
#include "layout/boxsteps.h"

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

    // The window follows the document: the state shown after every step, the menu after
    // every move of the history, the caption's mark after Changed.
    connect(&doc_, &karv::KarvDocument::stepDone, this,
            [this](const karvchange::Change& c, bool typing) {
                if (typing)
                    showList(c);
                else
                    showState(c, c.shownAfter, reselect_, true);
            });
    connect(&doc_, &karv::KarvDocument::stepUndone, this,
            [this](const karvchange::Change& c) { showState(c, c.shownBefore, true, false); });
    connect(&doc_, &karv::KarvDocument::stepRedone, this,
            [this](const karvchange::Change& c) { showState(c, c.shownAfter, true, false); });
    connect(&doc_, &karv::KarvDocument::historyChanged, this, &View::showHistory);
    connect(&doc_, &karv::KarvDocument::changedChanged, this, &View::setWindowModified);
    connect(&doc_, &karv::KarvDocument::nameChanged, this, &View::showCaption);
    // The work kept aside follows every change, and every return to the saved karv.
    connect(&doc_, &karv::KarvDocument::historyChanged, this, &View::followRecovery);
    connect(&doc_, &karv::KarvDocument::changedChanged, this, &View::followRecovery);
    // The views beside the window follow every move of the history and every new karv.
    connect(&doc_, &karv::KarvDocument::historyChanged, this, &View::changeDone);
    showHistory();
}

bool View::runCommand(const QString& what, const std::function<bool(karv::KarvState&)>& change)
{
    const bool typing = std::exchange(typing_, false);
    const bool starts = typing && std::exchange(typingStarts_, false);
    // What a step sets off joins it, as does what a load or a new karv runs.
    if (doc_.running())
        return doc_.run(what, change);
    const int shown = currentPosition();
    showAfter_.reset();
    karv::KarvDocument::Placing place;
    place.typing = typing;
    place.starts = starts;
    place.shownBefore = shown;
    place.shownAfter = [this, shown](const karv::KarvState& s) {
        reselect_ = showAfter_.has_value();
        return showAfter_.value_or(std::min<int>(shown, s.EntryCount));
    };
    const bool result = doc_.run(what, change, place);
    showAfter_.reset();
    reselect_ = false;
    return result;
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
void View::showState(const karvchange::Change& c, int shown, bool reselect, bool adopt)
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
                doc_.settleFormValue(b, box->Data());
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
    doc_.markUnsaved();
}

bool View::canUndo() const
{
    return doc_.canUndo();
}

bool View::canRedo() const
{
    return doc_.canRedo();
}

void View::mUndo_Click()
{
    doc_.undo();
}

void View::mRedo_Click()
{
    doc_.redo();
}

// The history starts anew when another karv takes the place of this one.
void View::clearHistory()
{
    doc_.clearHistory();
}

std::size_t View::historyBytes() const
{
    return doc_.historyBytes();
}

std::size_t View::historyBudget() const
{
    return doc_.historyBudget();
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
        canBack ? UndoCaption + QLatin1Char(' ') + doc_.undoText() : UndoCaption;
    const QString redoText =
        canOn ? RedoCaption + QLatin1Char(' ') + doc_.redoText() : RedoCaption;
    if (undo->text() != undoText)
        undo->setText(undoText);
    if (redo->text() != redoText)
        redo->setText(redoText);
}
