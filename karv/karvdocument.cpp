#include "karv/karvdocument.h"

#include <algorithm>
#include <vector>

#include "karv/karvfile.h"
#include <utility>

namespace karv {

namespace {

// Counts the runs under way while it lives.
class Running {
public:
    explicit Running(int& n) : n_(n) { ++n_; }
    ~Running() { --n_; }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

private:
    int& n_;
};

// Typed back to what it was: the merged step is no change.
bool typedBack(const karvchange::Change& c)
{
    return c.cells.empty() ? c.format.front().before == c.format.front().after
                           : c.cells.front().before == c.cells.front().after;
}

} // namespace

KarvDocument::KarvDocument(QObject* parent) : QObject(parent), toldName_(s_.KarvName) {}

KarvDocument::~KarvDocument() = default;

bool KarvDocument::run(const QString& what, const Command& change, const Placing& place)
{
    if (running_ > 0)
        return change(s_);
    karvchange::Recorded r;
    {
        const Running in(running_);
        r = karvchange::record(s_, change);
    }
    if (r.change.empty()) {
        tell();
        return r.result;
    }
    r.change.shownBefore = place.shownBefore;
    r.change.shownAfter =
        place.shownAfter ? place.shownAfter(s_) : std::min<int>(place.shownBefore, s_.EntryCount);
    {
        // Shown before it is kept, so that the form a control gives a value can join it.
        const Running in(running_);
        settling_ = true;
        pending_ = &r.change;
        emit stepDone(r.change, place.typing);
        pending_ = nullptr;
        settling_ = false;
    }

    // A new step lets go of the steps undone before it.
    if (index_ < count()) {
        steps_.erase(steps_.begin() + index_, steps_.end());
        if (clean_ > index_)
            clean_ = -1;
    }
    Step* top = index_ > 0 ? &steps_[std::size_t(index_ - 1)] : nullptr;
    // Typing merges into the typing before it, unless that is the saved karv.
    if (place.typing && !place.starts && top && top->typing && !top->dropped && top->what == what
        && index_ != clean_ && karvchange::mergeTyping(top->change, r.change)) {
        if (typedBack(top->change)) {
            steps_.pop_back();
            --index_;
        } else {
            top->bytes = top->change.bytes();
        }
    } else {
        Step step;
        step.what = what;
        step.change = std::move(r.change);
        step.typing = place.typing;
        step.bytes = step.change.bytes();
        steps_.push_back(std::move(step));
        ++index_;
        if (count() > HistorySteps) {
            const int gone = count() - HistorySteps;
            steps_.erase(steps_.begin(), steps_.begin() + gone);
            index_ -= gone;
            clean_ = clean_ < gone ? -1 : clean_ - gone;
        }
    }
    boundHistory();
    tell(index_ > 0 && index_ == count() ? &steps_.back().change : nullptr);
    emit historyChanged();
    return r.result;
}

void KarvDocument::settleFormValue(int b, const QString& value)
{
    if (!settling_ || !pending_)
        return;
    karvchange::Change& c = *pending_;
    BoxFormat& f = s_.Format(b);
    auto it = std::find_if(c.format.begin(), c.format.end(),
                           [b](const karvchange::Item<BoxFormat>& i) { return i.index == b; });
    if (it == c.format.end())
        it = c.format.insert(c.format.end(), {b, f, f});
    f.FormValue = value;
    it->after.FormValue = value;
}

void KarvDocument::replace(const std::function<void(KarvState&)>& fill)
{
    {
        const Running in(running_);
        fill(s_);
    }
    steps_.clear();
    index_ = 0;
    saved();
    emit replaced();
    tell();
    emit historyChanged();
}

void KarvDocument::replace(const KarvState& state)
{
    replace([&](KarvState& s) { s = state; });
}

bool KarvDocument::canUndo() const
{
    return s_.Editable && index_ > 0 && !steps_[std::size_t(index_ - 1)].dropped;
}

bool KarvDocument::canRedo() const
{
    return s_.Editable && index_ < count();
}

bool KarvDocument::shown(karvchange::Direction d)
{
    const bool back = d == karvchange::Direction::Undo;
    if (back ? !canUndo() : !canRedo())
        return false;
    const Step& step = steps_[std::size_t(back ? index_ - 1 : index_)];
    karvchange::apply(s_, step.change, d);
    index_ += back ? -1 : 1;
    {
        // What showing it sets off joins it.
        const Running in(running_);
        if (back)
            emit stepUndone(step.change);
        else
            emit stepRedone(step.change);
    }
    tell(&step.change);
    emit historyChanged();
    return true;
}

bool KarvDocument::undo()
{
    return shown(karvchange::Direction::Undo);
}

bool KarvDocument::redo()
{
    return shown(karvchange::Direction::Redo);
}

QString KarvDocument::undoText() const
{
    return index_ > 0 ? steps_[std::size_t(index_ - 1)].what : QString();
}

QString KarvDocument::redoText() const
{
    return index_ < count() ? steps_[std::size_t(index_)].what : QString();
}

std::size_t KarvDocument::historyBytes() const
{
    std::size_t n = 0;
    for (const Step& step : steps_)
        n += step.bytes;
    return n;
}

std::size_t KarvDocument::historyBudget() const
{
    return std::max(HistoryFloor, HistoryTimes * karvchange::stateBytes(s_));
}

// The newest step is always kept, however large.
void KarvDocument::boundHistory()
{
    std::size_t total = historyBytes();
    if (total <= HistoryFloor)
        return;
    const std::size_t budget = historyBudget();
    for (int i = 0; i + 1 < index_ && total > budget; ++i) {
        Step& step = steps_[std::size_t(i)];
        if (step.dropped)
            continue;
        total -= step.bytes;
        step.change = karvchange::Change();
        step.bytes = sizeof(Step);
        step.dropped = true;
        total += step.bytes;
    }
}

void KarvDocument::clearHistory()
{
    steps_.clear();
    index_ = 0;
    saved();
    tell();
    emit historyChanged();
}

void KarvDocument::saved()
{
    clean_ = index_;
    unsaved_ = false;
    saved_ = s_;
}

void KarvDocument::markSaved()
{
    saved();
    tell();
}

void KarvDocument::markUnsaved()
{
    clean_ = -1;
    unsaved_ = true;
    tell();
}

void KarvDocument::setEditable(bool editable)
{
    s_.Editable = editable;
    tell();
    // A fixed karv undoes nothing.
    emit historyChanged();
}

void KarvDocument::setFormEdit(bool formEdit)
{
    s_.FormEdit = formEdit;
}

// The lock is no step, but the file saved last has another: no step of the history is the
// saved karv now.
void KarvDocument::setLockPass(const QString& hash)
{
    s_.LockPass = hash;
    markUnsaved();
}

void KarvDocument::setKarvPath(const QString& path)
{
    s_.KarvPath = path;
}

void KarvDocument::setKarvFolder(const QString& folder)
{
    s_.KarvFolder = folder;
}

void KarvDocument::setStartDir(const QString& folder)
{
    s_.StartDir = folder;
}

void KarvDocument::setSearchWord(const QString& word)
{
    s_.SearchWord = word;
}

void KarvDocument::setListBuffer(const QString& buffer)
{
    s_.ListBuffer = buffer;
}

void KarvDocument::setMenuBox(int slot)
{
    s_.MenuBox = static_cast<std::int16_t>(slot);
}

void KarvDocument::setGrab(std::int16_t x, std::int16_t y)
{
    s_.GrabX = x;
    s_.GrabY = y;
}

void KarvDocument::setFormSize(std::int16_t width, std::int16_t height)
{
    s_.FormWidth = width;
    s_.FormHeight = height;
}

// Most steps leave the karv unlike the saved one right where they altered it, which a few
// comparisons show; only a karv that may be the saved one again is compared whole.
bool KarvDocument::differsWhere(const karvchange::Change& c) const
{
    if (s_.EntryCount != saved_.EntryCount || s_.BoxCount != saved_.BoxCount
        || s_.TitleBox != saved_.TitleBox || s_.KarvName != saved_.KarvName)
        return true;
    const int boxes = std::clamp<int>(s_.BoxCount, 0, MaxBoxes);
    const int entries = std::clamp<int>(s_.EntryCount, 0, MaxEntries);
    for (const auto& f : c.format)
        if (f.index <= boxes && !(s_.Format(f.index) == saved_.Format(f.index)))
            return true;
    const auto positionDiffers = [&](int p) {
        for (int b = 1; b <= boxes; ++b)
            if (s_.Values(s_.EntryOrder(p), b) != saved_.Values(saved_.EntryOrder(p), b))
                return true;
        return false;
    };
    for (const auto& e : c.entryOrder)
        if (e.index <= entries && positionDiffers(e.index))
            return true;
    if (c.cells.empty())
        return false;
    // The position of each row now.
    std::vector<std::int16_t> at(std::size_t(MaxEntries) + 1, 0);
    for (int p = 1; p <= entries; ++p)
        if (const int row = s_.EntryOrder(p); row >= 1 && row <= MaxEntries)
            at[std::size_t(row)] = static_cast<std::int16_t>(p);
    for (const auto& cell : c.cells) {
        const int p = cell.row >= 1 && cell.row <= MaxEntries ? at[std::size_t(cell.row)] : 0;
        if (p >= 1 && cell.box <= boxes
            && s_.Values(cell.row, cell.box) != saved_.Values(saved_.EntryOrder(p), cell.box))
            return true;
    }
    return false;
}

void KarvDocument::tell(const karvchange::Change* last)
{
    // Where the history stands at the saved karv the content is the saved one.
    s_.Changed = unsaved_
                 || (index_ != clean_ && ((last && differsWhere(*last))
                                          || !karvfile::sameContent(s_, saved_)));
    if (s_.Changed != toldChanged_) {
        toldChanged_ = s_.Changed;
        emit changedChanged(toldChanged_);
    }
    if (s_.Editable != toldEditable_) {
        toldEditable_ = s_.Editable;
        emit fixedChanged(!toldEditable_);
    }
    if (s_.KarvName != toldName_) {
        toldName_ = s_.KarvName;
        emit nameChanged(toldName_);
    }
}

} // namespace karv
