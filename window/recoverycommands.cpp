// The work kept aside while the karv has unsaved changes, and its offer at the next start.

#include "window/view.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QUndoStack>
#include <unistd.h>

#include "karv/karvcheck.h"
#include "karv/karvinput.h"
#include "karv/nativename.h"
#include "karv/recovery.h"

namespace {

// A short pause in the changes, and the longest time changes go on unwritten.
constexpr int PauseMs = 2000;
constexpr int MostMs = 30000;

} // namespace

void View::keepRecovery(const QString& folder)
{
    dropRecovery();
    recoveryFolder_ = folder;
    if (!recoveryPause_) {
        recoveryPause_ = new QTimer(this);
        recoveryPause_->setSingleShot(true);
        recoveryPause_->setInterval(PauseMs);
        connect(recoveryPause_, &QTimer::timeout, this, &View::writeRecovery);
        recoveryMost_ = new QTimer(this);
        recoveryMost_->setSingleShot(true);
        recoveryMost_->setInterval(MostMs);
        connect(recoveryMost_, &QTimer::timeout, this, &View::writeRecovery);
    }
    followRecovery();
}

recovery::Writer& View::recoveryWriter()
{
    if (!recoveryWriter_)
        recoveryWriter_ = std::make_unique<recovery::Writer>();
    return *recoveryWriter_;
}

void View::setRecoveryPauses(int pauseMs, int mostMs)
{
    if (!recoveryPause_)
        keepRecovery(recoveryFolder_);
    recoveryPause_->setInterval(pauseMs);
    recoveryMost_->setInterval(mostMs);
}

// Each change puts the write off until the changes pause, but no longer than the longest
// time; a karv that is unchanged again (saved, or undone to what was saved) needs none.
void View::followRecovery()
{
    if (recoveryFolder_.isEmpty() || !recoveryPause_)
        return;
    if (!s_.Changed) {
        dropRecovery();
        return;
    }
    recoveryPause_->start();
    if (!recoveryMost_->isActive())
        recoveryMost_->start();
}

// The state is copied here (its texts are shared, not copied) and written on the writer's
// thread, encoding included.
void View::writeRecovery()
{
    recoveryPause_->stop();
    recoveryMost_->stop();
    if (recoveryFolder_.isEmpty() || !s_.Changed)
        return;
    if (recoveryName_.isEmpty())
        recoveryName_ = recovery::freshName();
    GetFormat();
    recovery::Note note;
    // A karv loaded and not yet saved belongs to the file it was loaded from.
    note.karvFile = s_.KarvPath.isEmpty() ? heldFile_ : s_.KarvPath;
    note.karvFolder = s_.KarvFolder;
    if (known_)
        note.known = known_;
    note.when = QDateTime::currentDateTimeUtc();
    note.name = s_.KarvName;
    note.editable = s_.Editable;
    note.position = std::max(0, currentPosition());
    note.host = QString();
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) == 0)
        note.host = QString::fromLocal8Bit(host);
    note.pid = ::getpid();
    recoveryWriter().write(recoveryFolder_, recoveryName_, s_, std::move(note));
}

// The file goes; the next change of this karv, or of the next one, starts a file of a new name.
void View::dropRecovery()
{
    if (recoveryPause_) {
        recoveryPause_->stop();
        recoveryMost_->stop();
    }
    if (recoveryName_.isEmpty())
        return;
    recoveryWriter().remove(recoveryFolder_, std::exchange(recoveryName_, QString()));
}

void View::offerRecovery()
{
    if (recoveryFolder_.isEmpty())
        return;
    for (const recovery::Found& found : recovery::orphans(recoveryFolder_)) {
        if (!recovery::claim(found))
            continue;
        switch (prompter_->message(recovery::question(found),
                                   Prompter::Buttons::RestoreDeleteLater)) {
        case Prompter::Answer::Yes:
            if (!restoreRecovery(found))
                recovery::release(found);
            break;
        case Prompter::Answer::No:
            recoveryWriter().remove(recoveryFolder_, found.name);
            break;
        case Prompter::Answer::Ok:
        case Prompter::Answer::Cancel:
            recovery::release(found);
            break;
        }
    }
}

// The karv comes back as it was: changed, fixed or not, with its password, and belonging to
// its karv file, so that a save writes there, still asking when that file changed meanwhile.
// This window then keeps the recovery file as its own.
bool View::restoreRecovery(const recovery::Found& found)
{
    const QString shown = QDir::toNativeSeparators(nativename::shown(found.karv));
    const karvinput::FileBytes file = karvinput::readFileBytes(found.karv);
    if (file.refusal) {
        prompter_->message(karvinput::refusalMessage(*file.refusal, shown), Prompter::Buttons::Ok);
        return false;
    }
    if (const std::optional<karvfile::Damage> d = karvfile::findDamage(file.bytes, cod_)) {
        prompter_->message(recovery::damagedMessage(shown, d->line, d->field + QStringLiteral(", ")
                                                                        + d->problem),
                           Prompter::Buttons::Ok);
        return false;
    }
    // What is kept aside now is this karv again; another one's file of this window goes.
    if (!askToSave())
        return false;
    dropRecovery();
    if (!LoadFrom(found.karv))
        return false;
    const recovery::Note& note = found.note;
    s_.KarvPath = note.karvFile;
    s_.KarvFolder = note.karvFile.isEmpty() ? note.karvFolder
                                            : QFileInfo(note.karvFile).absolutePath();
    showPictureFolder();
    if (!note.karvFile.isEmpty())
        filesName_ = note.karvFile;
    holdFile(note.karvFile);
    known_ = note.known;
    if (note.editable)
        setFixed(false);
    recoveryName_ = found.name;
    // Unsaved, as it was when the window went.
    history_->resetClean();
    if (note.position <= s_.EntryCount)
        selectPosition(note.position);
    followRecovery();
    return true;
}
