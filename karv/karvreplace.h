#pragma once
// Replacing a file the way trusted editors do. Where nothing stands in the way, the new
// content is written into an unnamed file of the same folder and synced and takes a work
// name; the old file, by a hard link under a work name, replaces the backup NAME.karv~ in one
// rename, and the new file then replaces the old one in one rename (where there are no hard
// links, the new file trades places with the old one, which then takes the backup's name):
// no moment of the save, not even a kill, leaves a torn file or no backup.
//
// The file keeps what the user relies on besides its content: a read-only file is not
// replaced; a file with more than one name, or whose owner, group or extended attributes
// (ACLs among them) the new file cannot take, or that lies in a folder this user may not
// write, is written in place after a synced copy of it became the backup; a symbolic link
// stays a link, and the file and the backup are those beside its target. A failed save
// leaves the folder as it was, the backup included.
//
// In a folder that other users may write, a link is followed only by the rule of safepath.h,
// a new file is never made through a link (a link to nothing is refused), and every work file
// gets a random name made exclusively. A kill at any moment leaves the file whole, the backup
// either the earlier one or the new one, and at most work files of the names
// ".NAME.XXXXXX.save" or ".NAME~.XXXXXX.save", which the next save of the file takes back.

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <functional>
#include <memory>

namespace karvreplace {

// The device the bytes go through on their way into the file; tests put one here that fails.
// A failing device may leave errno saying why.
using DeviceWrap = std::function<std::unique_ptr<QIODevice>(QIODevice* file)>;

// Why a file was not written, or why no backup could be kept.
enum class Reason {
    None,
    ReadOnlyFile,     // the file may not be written by this user
    ReadOnlyFolder,   // the folder may not be written, and there is no file to write in place
    ReadOnlyDisk,     // the file system is mounted read-only
    NotRegular,       // a folder, a device or a FIFO stands under the name
    NoFolder,         // the folder named does not exist
    NoPermission,
    DiskFull,
    TooLarge,         // larger than this process may write
    ForeignLink,      // the name leads through a link that someone else could have planted
    LinkToNothing,    // the name is a link to a file that does not exist
    Appeared,         // a file came under the name while the new one was written
    Replaced,         // the file under the name was replaced while the save ran
    NameTooLong,
    Unknown,          // see `error`
};

enum class BackupLoss {
    None,
    FolderReadOnly,   // the file was written in place; the folder takes no new name
    NameTaken,        // a folder, link or FIFO stands under the backup's name
    Failed,           // the copy could not be written (see backupReason)
};

struct Options {
    // A karv keeps NAME.karv~; a text output keeps nothing.
    bool keepBackup = true;
    // Only a new file is made: a name that is taken, by a link too, is refused as Appeared.
    bool onlyNew = false;
    DeviceWrap wrap;
};

struct Outcome {
    bool written = false;
    Reason reason = Reason::None;
    int error = 0;   // the system's error number behind the reason
    // Set on a save that was written but could keep no backup.
    BackupLoss backupLoss = BackupLoss::None;
    Reason backupReason = Reason::None;
    // The name of the backup the save kept or meant to keep: beside the file a link leads to.
    QString backup;
};

// Writes `bytes` as the whole content of `path`.
Outcome replaceFile(const QString& path, const QByteArray& bytes, const Options& options = {});

// The way taken where the file system has no unnamed files: a work file of a random name,
// ".NAME.XXXXXX.save", which the next save of the same file takes back should a kill leave it.
// Tests force it to run the same cases on both ways.
void forceNamedWay(bool on);

// A test seam: called at every step of a save with its name ("checked", "exchanging: linked",
// ...), between the checks and the writes and between each two writes, so that a test can
// change the folder or end the process there. Empty in the program.
using StepHook = std::function<void(const char* step)>;
void setStepHook(StepHook hook);

// The message of a save that wrote nothing: what was not written and why. `notWritten` ends it
// ("Карв не сохранён.").
QString failureMessage(const Outcome& outcome, const QString& shownPath, const QString& notWritten);
// Why a file was not written, as the messages say it ("нет прав на запись"); empty when
// nothing more than that it was not written is known.
QString reasonText(const Outcome& outcome);
// The message of a save that could keep no backup.
QString backupLossMessage(const Outcome& outcome);

} // namespace karvreplace
