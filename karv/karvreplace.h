#pragma once
// Replacing a file the way trusted editors do. Where nothing stands in the way, the new
// content is written into an unnamed file of the same folder and synced, takes the name of
// the backup, NAME.karv~, and trades places with the old file in one step, so that no moment
// of the save, not even a kill, leaves a torn file or a temporary one beside it.
//
// The file keeps what the user relies on besides its content: a read-only file is not
// replaced; a file with more than one name, or whose owner, group or extended attributes
// (ACLs among them) the new file cannot take, or that lies in a folder this user may not
// write, is written in place after a synced copy of it became the backup; a symbolic link
// stays a link, and the file and the backup are those beside its target. A failed save
// leaves the folder as it was, the backup included.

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
    Unknown,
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
    DeviceWrap wrap;
};

struct Outcome {
    bool written = false;
    Reason reason = Reason::None;
    // Set on a save that was written but could keep no backup.
    BackupLoss backupLoss = BackupLoss::None;
    Reason backupReason = Reason::None;
    // The name of the backup the save kept or meant to keep: beside the file a link leads to.
    QString backup;
};

// Writes `bytes` as the whole content of `path`.
Outcome replaceFile(const QString& path, const QByteArray& bytes, const Options& options = {});

// The way taken where the file system has no unnamed files: a work file of a fixed name,
// ".NAME.save", which the next save of the same file takes back should a kill leave it.
// Tests force it to run the same cases on both ways.
void forceNamedWay(bool on);

// The message of a save that wrote nothing: what was not written and why. `notWritten` ends it
// ("Карв не сохранён.").
QString failureMessage(const Outcome& outcome, const QString& shownPath, const QString& notWritten);
// The message of a save that could keep no backup.
QString backupLossMessage(const Outcome& outcome);

} // namespace karvreplace
