#pragma once
// The open karv as a document: the one object that owns the state and its history. Every
// change of what the file stores goes through run() as a step (or through replace() for a
// karv that starts anew); the fields that are no part of the file's content and no step have
// setters of their own. Whoever shows the karv reads state() and follows the signals.

#include <QObject>
#include <QString>
#include <cstddef>
#include <functional>
#include <vector>

#include "karv/karvchange.h"
#include "karv/karvstate.h"

namespace karv {

// Where a step is shown (0 = the form row); the window's. `shownAfter`, when set, is asked
// after the change ran; without it the position shown stays, within the entries.
struct StepPlace {
    bool typing = false;   // typing merges with the typing before it into the same cell
    // Typing that begins a step of its own (it replaced a selection), so that its undo gives
    // back exactly the text replaced.
    bool starts = false;
    int shownBefore = 0;
    std::function<int(const KarvState&)> shownAfter;
};

class KarvDocument : public QObject {
    Q_OBJECT
public:
    using Command = std::function<bool(KarvState&)>;

    // The most the history may hold: HistoryTimes the karv's own texts, HistoryFloor bytes
    // at the least; beyond it the oldest steps are let go (the newest is always kept), and at
    // most HistorySteps steps are kept.
    static constexpr std::size_t HistoryTimes = 4;
    static constexpr std::size_t HistoryFloor = std::size_t(4) << 20;
    static constexpr int HistorySteps = 10000;

    explicit KarvDocument(QObject* parent = nullptr);
    ~KarvDocument() override;

    const KarvState& state() const { return s_; }

    using Placing = StepPlace;

    // The one door for a change of what the karv stores: runs `change` on the state as one
    // step named `what` (the caption its undo carries). `change` returns false when it
    // changed nothing; what it returns is returned. A run from within a step, a replace or a
    // shown undo joins it and makes no step of its own.
    bool run(const QString& what, const Command& change, const Placing& place = {});
    bool running() const { return running_ > 0; }

    // A karv that starts anew ("Новый", a load, an import): `fill` makes the state, what it
    // runs meanwhile joins it, and the history starts anew with the karv counting as saved.
    void replace(const std::function<void(KarvState&)>& fill);
    void replace(const KarvState& state);

    // While the step just done is being shown: box b's form value takes the form its control
    // gives it (an empty list is one separator), the step then holding that form.
    void settleFormValue(int b, const QString& value);

    // The history.
    bool canUndo() const;
    bool canRedo() const;
    bool undo();
    bool redo();
    QString undoText() const;
    QString redoText() const;
    int count() const { return int(steps_.size()); }
    int index() const { return index_; }
    // What the history holds on to, in bytes (every character of its texts counted, shared or
    // not), and the most it may hold.
    std::size_t historyBytes() const;
    std::size_t historyBudget() const;
    // The history starts anew, the karv as it is counting as saved.
    void clearHistory();

    // Changed: the karv differs from the one last saved (or started anew) in what its file
    // would hold, or a change outside the history (the lock) was made since. Steps that undo
    // each other leave it unchanged; the window's size is no change.
    bool changed() const { return s_.Changed; }
    // The karv as it is now has been written.
    void markSaved();
    // The karv now differs from what was saved, though by no step.
    void markUnsaved();

    // The session's fields: no step, and no change of what was saved but for the lock.
    void setEditable(bool editable);
    void setFormEdit(bool formEdit);
    void setLockPass(const QString& hash);
    void setKarvPath(const QString& path);
    void setKarvFolder(const QString& folder);
    void setStartDir(const QString& folder);
    void setSearchWord(const QString& word);
    void setListBuffer(const QString& buffer);
    void setMenuBox(int slot);
    void setGrab(std::int16_t x, std::int16_t y);
    // The window's outer size, which only the window knows; stored at the next save.
    void setFormSize(std::int16_t width, std::int16_t height);

signals:
    // A step was done, undone or redone; `c` says what it altered and where it is shown
    // (c.shownAfter after a step done or redone, c.shownBefore after an undo).
    void stepDone(const karvchange::Change& c, bool typing);
    void stepUndone(const karvchange::Change& c);
    void stepRedone(const karvchange::Change& c);
    // The karv was replaced whole.
    void replaced();
    // The history moved: what undo and redo would do now.
    void historyChanged();
    void changedChanged(bool changed);
    void fixedChanged(bool fixed);
    void nameChanged(const QString& name);

private:
    struct Step {
        QString what;
        karvchange::Change change;
        bool typing = false;
        bool dropped = false;
        std::size_t bytes = 0;
    };
    // Puts Changed into the state and tells what moved since the last telling. `last`, the
    // step just done or undone, is where a difference from the saved karv is looked for first.
    void tell(const karvchange::Change* last = nullptr);
    // True when what `c` altered shows the karv to differ from the saved one; false says
    // nothing.
    bool differsWhere(const karvchange::Change& c) const;
    // The karv as it is now counts as saved.
    void saved();
    void boundHistory();
    bool shown(karvchange::Direction d);

    KarvState s_;
    // The karv as last saved, and whether a change outside the history was made since.
    KarvState saved_;
    bool unsaved_ = false;
    std::vector<Step> steps_;
    int index_ = 0;   // steps_[0, index_) are done
    int clean_ = 0;   // the index of the saved karv, -1 when none is
    int running_ = 0;
    bool settling_ = false;
    karvchange::Change* pending_ = nullptr;   // the step being shown before it is kept
    // What was last told.
    bool toldChanged_ = false;
    bool toldEditable_ = true;
    QString toldName_;
};

} // namespace karv
