// The document commands: new, save, save as, load, naming, exit, about, and closing.

#include "window/view.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QFile>
#include <QFileInfo>
#include <memory>

#include "databox/databox.h"
#include "karv/karvfile.h"
#include "karv/karvinput.h"
#include "karv/karvreplace.h"
#include "karv/nativename.h"
#include "karv/lockpass.h"
#include "karv/savefile.h"
#include "karv/savename.h"
#include "layout/boxsteps.h"

namespace {

const QString AskToSaveText = QStringLiteral("Карв был изменён. Сохранить?");
const QString MigrationText = QStringLiteral(
    "При переходе в новую версию необходимо дать карву имя и переместить картинки в папку "
    "с тем же названием.");

QString shownPath(const QString& path)
{
    return QDir::toNativeSeparators(nativename::shown(path));
}

} // namespace

// The file is written whole beside the old one and only then put in its place, so a save
// that fails leaves the previous file as it was.
bool View::SaveTo(const QString& path)
{
    GetFormat();
    // Nothing is written when a value holds a character the file cannot carry; the user is
    // told where it is.
    const std::optional<QByteArray> bytes = karvfile::writeKarv(s_, cod_);
    if (!bytes) {
        if (const std::optional<karvfile::Uncarried> u = karvfile::findUncarried(s_))
            prompter_->message(karvfile::uncarriedMessage(*u, s_), Prompter::Buttons::Ok);
        return false;
    }
    // A file the reader would refuse is not written either.
    if (bytes->size() > karvinput::MaxFileBytes) {
        prompter_->message(karvinput::tooLargeToSaveMessage(), Prompter::Buttons::Ok);
        return false;
    }
    // The old file becomes the backup; the file keeps its links, owner and attributes, and a
    // read-only one is not replaced.
    karvreplace::Options options;
    options.wrap = saveDevice_;
    const karvreplace::Outcome out = karvreplace::replaceFile(path, *bytes, options);
    if (!out.written) {
        prompter_->message(karvreplace::failureMessage(out, shownPath(path),
                                                       QStringLiteral("Карв не сохранён.")),
                           Prompter::Buttons::Ok);
        return false;
    }
    doc_.setKarvFolder(QFileInfo(path).absolutePath());
    showPictureFolder();
    known_ = fileguard::knownNow(path);
    if (out.backupLoss == karvreplace::BackupLoss::None) {
        backupLossTold_.clear();
    } else if (backupLossTold_ != out.backup) {
        backupLossTold_ = out.backup;
        prompter_->message(karvreplace::backupLossMessage(out), Prompter::Buttons::Ok);
    }
    return true;
}

// Only a regular file that plainly holds a karv is read; any other is refused with a word,
// before anything of the current karv is touched. What a damaged file brought that no karv
// can hold is dropped, and the user is told once, after the load.
bool View::LoadFrom(const QString& path)
{
    // Known as it was before the read: a write during the read is then a change on disk.
    const fileguard::Known before = fileguard::knownNow(path);
    karvinput::FileBytes file = karvinput::readFileBytes(path);
    if (!file.refusal && !karvinput::looksLikeKarv(file.bytes, cod_))
        file.refusal = karvinput::Refusal::NotAKarv;
    if (file.refusal) {
        prompter_->message(karvinput::refusalMessage(*file.refusal, shownPath(path)),
                           Prompter::Buttons::Ok);
        return false;
    }

    // The values of the karv shown before are let go of, freed after the new one shows. A
    // file of the older format asks for its name over the window emptied by Reset; any other
    // is read in the same step as the reset, and the window is set up once, for it.
    const QString folder = QFileInfo(path).absolutePath();
    const bool asksName = karvfile::formatOf(file.bytes, cod_) == karvfile::FileFormat::Older;
    if (asksName) {
        Reset();
        doc_.setKarvFolder(folder);
        showPictureFolder();
    } else {
        clearForAnother();
    }
    // The load is no step: what it changes, the name asked of an older file included, is
    // the karv the history starts from.
    karvfile::ReadNotes notes;
    karvfile::FileFormat format{};
    std::optional<QString> lockDamage;
    std::vector<karvinput::Dropped> dropped;
    bool cleaned = false;
    // The boxes are laid out while the values are decoded: the layout reads the box table,
    // which is in by then, and sees no value yet. A karv that is cleaned afterwards, which
    // may change its box table, is laid out again.
    const auto layOutBoxes = [this] {
        showPictureFolder();
        Organize();
    };
    doc_.replace([&](karv::KarvState& s) {
        if (!asksName) {
            letGoOf(s);
            s.KarvFolder = folder;
        }
        format = karvfile::readKarv(file.bytes, s, cod_, [this] {
            prompter_->message(MigrationText, Prompter::Buttons::Ok);
            mNaming_Click();
            return s_.KarvName;
        }, &notes, asksName ? std::function<void()>() : std::function<void()>(layOutBoxes));
        lockDamage = lockpass::dropDamaged(s.LockPass);
        // The reader tells a karv that needs no cleaning as it decodes; only another is
        // cleaned.
        const bool clean = notes.plain && format == karvfile::FileFormat::Current;
        if (!clean) {
            dropped = karvinput::cleanLoaded(s, format == karvfile::FileFormat::Current);
            cleaned = true;
        }
    });
    file.bytes.clear();
    known_ = before;
    showCaption();
    rebuildList();
    if (asksName || cleaned)
        Organize();
    selectPosition(0);
    TurnEdit(true);
    clearHistory();
    if (!dropped.empty())
        prompter_->message(karvinput::droppedMessage(dropped, s_), Prompter::Buttons::Ok);
    if (lockDamage)
        prompter_->message(*lockDamage, Prompter::Buttons::Ok);
    return true;
}

// Yes goes on only when the karv was saved: a cancelled dialog or a failed write must not
// lead on to emptying the karv or ending the program.
bool View::askToSave()
{
    if (!s_.Changed)
        return true;
    switch (prompter_->message(AskToSaveText, Prompter::Buttons::YesNoCancel)) {
    case Prompter::Answer::Yes:
        mSave_Click();
        return !s_.Changed;
    case Prompter::Answer::No:
        // The changes are given up: nothing of them is kept aside either.
        dropRecovery();
        return true;
    case Prompter::Answer::Ok:
    case Prompter::Answer::Cancel:
        break;
    }
    return false;
}

bool View::Form_Unload()
{
    return askToSave();
}

void View::mNew_Click()
{
    if (!askToSave())
        return;
    Reset();
    holdFile(QString());
    prompter_->message(QStringLiteral("Как назвать карв?"), Prompter::Buttons::Ok);
    // The name of the new karv is part of it, no step.
    doc_.replace([this](karv::KarvState&) { mNaming_Click(); });
}

void View::mSave_Click()
{
    if (s_.KarvPath.isEmpty()) {
        mSaveAs_Click();
        return;
    }
    if (!mayOverwrite(s_.KarvPath) || !SaveTo(s_.KarvPath))
        return;
    doc_.markSaved();
    holdFile(s_.KarvPath);
    tell(QStringLiteral("Сохранено: %1").arg(QFileInfo(s_.KarvPath).fileName()));
    prompter_->message(QStringLiteral("Сохранено успешно."), Prompter::Buttons::Ok);
}

void View::mSaveAs_Click()
{
    const std::optional<QString> chosen = askFile(true, s_.StartDir, filesName_);
    if (!chosen)
        return;
    filesName_ = karvfile::withKarvExtension(*chosen);
    doc_.setKarvPath(filesName_);
    if (!mayOverwrite(s_.KarvPath) || !SaveTo(s_.KarvPath))
        return;
    doc_.markSaved();
    holdFile(s_.KarvPath);
    prompter_->beep();
    tell(QStringLiteral("Сохранено: %1").arg(QFileInfo(s_.KarvPath).fileName()));
}

bool View::mayOverwrite(const QString& path)
{
    // A name that leads to another file than the one loaded or saved asks with both names.
    const std::optional<QString> elsewhere = fileguard::leadsElsewhere(known_, path);
    if (!elsewhere && !fileguard::changedOnDisk(known_, path))
        return true;
    const QString question =
        elsewhere ? fileguard::leadsElsewhereQuestion(shownPath(path), shownPath(known_->path),
                                                      shownPath(*elsewhere))
                  : fileguard::changedOnDiskQuestion(shownPath(path));
    switch (prompter_->message(question, Prompter::Buttons::OverwriteSaveAsCancel)) {
    case Prompter::Answer::Yes:
        return true;
    case Prompter::Answer::No:
        mSaveAs_Click();
        return false;
    case Prompter::Answer::Ok:
    case Prompter::Answer::Cancel:
        break;
    }
    return false;
}

void View::holdFile(const QString& path, bool takeOver)
{
    if (!heldFile_.isEmpty() && fileguard::lockName(heldFile_) != fileguard::lockName(path))
        fileguard::releaseLock(heldFile_);
    heldFile_ = path;
    if (path.isEmpty()) {
        known_.reset();
        return;
    }
    // A lock file of another user that keeps this window's lock away is said once, not
    // hidden: one that cannot be replaced, or one that names a holder alive.
    QString others;
    if (!takeOver && fileguard::lockHolder(path))
        others = fileguard::othersLockOwner(path);
    else
        others = fileguard::takeLock(path).othersFile;
    if (others.isEmpty()) {
        othersLockTold_.clear();
    } else if (othersLockTold_ != path) {
        othersLockTold_ = path;
        prompter_->message(fileguard::othersLockMessage(shownPath(path), others),
                           Prompter::Buttons::Ok);
    }
}

std::optional<QString> View::askFile(bool save, const QString& folder, const QString& offered)
{
    // The window and the control that had the focus have it again when the dialog is gone:
    // some window managers leave no window active then, and keys went nowhere until a click.
    const QPointer<QWidget> focused = focusWidget();
    const std::optional<QString> chosen =
        save ? prompter_->saveFileName(folder, offered) : prompter_->openFileName(folder, offered);
    QDir::setCurrent(s_.StartDir);
    if (isVisible()) {
        if (!isActiveWindow())
            activateWindow();
        if (focused && focused->window() == this && focused->isVisible() && focused->isEnabled())
            focused->setFocus(Qt::ActiveWindowFocusReason);
    }
    return chosen;
}

void View::mLoad_Click()
{
    if (!askToSave())
        return;
    const std::optional<QString> chosen = askFile(false, s_.StartDir, filesName_);
    if (!chosen)
        return;
    filesName_ = *chosen;
    // The dialog hands over a name that is not UTF-8 with its bytes replaced.
    loadChosen(nativename::found(*chosen));
}

// LoadFrom tells the user why a file was refused. A karv open in another window is loaded
// here too only when the user says so.
void View::loadChosen(const QString& path)
{
    const std::optional<fileguard::Holder> holder = fileguard::lockHolder(path);
    if (holder
        && prompter_->message(fileguard::heldElsewhereQuestion(shownPath(path), *holder),
                              Prompter::Buttons::YesNo)
               != Prompter::Answer::Yes)
        return;
    // The window that goes on after the warning holds the lock from now on, so that a third
    // window is warned of this one even after the first has gone.
    if (LoadFrom(path))
        holdFile(path, holder.has_value());
}

// A file named on the command line (a double click on a karv) loads as if it had been
// chosen in the open dialog: nothing is asked first, since the karv is the fresh one.
void View::openAtStart(const QString& path)
{
    const QString full = QFileInfo(path).absoluteFilePath();
    filesName_ = full;
    loadChosen(full);
}

// Picture values follow the new name (see layout::renameKarv).
void View::mNaming_Click()
{
    // Closed without OK: the karv keeps its name and its picture values.
    const std::optional<QString> name =
        prompter_->getString(QString(), QStringLiteral("Название карва:"), false);
    if (!name)
        return;
    const QString oldName = s_.KarvName;
    const bool picturesMoved = layout::picturesInAFolder(s_);
    const QStringList oldValues = layout::pictureValues(s_);
    runCommand(QStringLiteral("переименование карва"),
               [&](karv::KarvState& s) { return layout::renameKarv(s, *name); });
    showCaption();
    // The pictures follow their values, when the user lets their folder follow the name; the
    // boxes then show the pictures from there.
    if (picturesMoved) {
        offerFolderRename(oldName, oldValues);
        if (currentPosition() >= 0)
            ShowEntry(currentPosition());
    }
}

void View::mExit_Click()
{
    if (askToSave())
        endProgram();
}

void View::mAbout_Click()
{
    const QString version = QCoreApplication::applicationVersion();
    prompter_->message(
        QStringLiteral("Ordolin%1\n\n"
                       "Картотека: карточка из полей и записи по ней, с поиском, подсчётом "
                       "и выводом списков в текстовые файлы.\n\n"
                       "Об ошибках пишите разработчикам Ordolin; приложите файл карва "
                       "и опишите шаги.")
            .arg(version.isEmpty() ? QString() : QStringLiteral(", версия ") + version),
        Prompter::Buttons::Ok);
}
