#pragma once
// Picture files of a karv: where a picture value is looked for, where a chosen picture is
// filed, under which name, and what the value then holds. No widget: the window and the box
// ask these and show the result.
//
// A picture value is the relative path ".\" + karv name + "\" + file name, with the
// backslashes of the karv file. It is looked for in the start folder first and then in the
// folder of the karv file, so that a karv opened from anywhere finds the pictures beside it.

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

namespace picturefile {

// The value with this platform's separators.
QString localPath(const QString& value);

// The file name a value names: what follows its last separator.
QString fileNameOf(const QString& value);

// What a picture value stores for `fileName` in the folder of `karvName`, the same text a
// double click on a picture box stores.
QString pictureValue(const QString& karvName, const QString& fileName);

struct Found {
    QString path;        // the file found, or the first place it was looked for
    bool found = false;  // a regular file is there
};

// Where `value` names a file: an absolute path as it is; a relative one in each folder of
// `folders` in turn (empty folders skipped), the first regular file winning. Anything that
// is no regular file (a folder, a pipe) counts as missing.
Found resolve(const QString& value, const QStringList& folders);

// The folders a relative value is looked for in: the start folder, then the folder of the
// karv file when the karv has one (once, when both are the same).
QStringList searchFolders(const QString& startDir, const QString& karvFolder);

// The karv's picture folder that chosen pictures are copied into: the folder named after the
// karv beside the karv file, or under the start folder while the karv has no file. None for a
// name that is no single folder name.
QString pictureFolder(const QString& startDir, const QString& karvFolder, const QString& karvName);

// True when something of that name is there, a dangling link included.
bool taken(const QString& path);

// `wanted` if no folder of `folders` holds that name, else the first free of "name (2).ext",
// "name (3).ext", ... A backslash, which a value reads as a separator, becomes '_'.
QString freeName(const QString& wanted, const QStringList& folders);

struct Placed {
    // BadName: the karv's name is no single folder name (empty, ".", "..", a separator);
    // FolderIsLink, FolderNotMine: the picture folder is a link, or another user's.
    enum class Error { None, NotAFile, NoFolder, NotCopied, BadName, FolderIsLink, FolderNotMine };
    Error error = Error::None;
    QString fileName;  // the name inside the picture folder
    bool copied = false;
    QString folder;    // the picture folder the file was meant for
};

// Files the picture `source` for the karv named `karvName`: when the value for its own name
// already names this very file (it lies in a picture folder the value is looked for in), it
// stays where it is; otherwise it is copied into `pictureFolder(...)`, made when missing,
// under a name free in every picture folder a value is looked for in, so that the copy is
// what the value finds and no file of the user's is ever replaced.
Placed placePicture(const QString& source, const QString& startDir, const QString& karvFolder,
                    const QString& karvName);

// The file dialog's filter for the picture formats the reader reads, out of the usual ones:
// "Картинки (*.bmp *.gif ...)".
QString dialogFilter(const QList<QByteArray>& readable);

// ---- reading a picture within bounds ----

// The largest picture file read; a larger one is not opened for a picture.
inline constexpr qint64 MaxFileBytes = 64LL * 1024 * 1024;
inline const QString MaxFileText = QStringLiteral("64 МБ");
// The memory all pictures shown at once may take, decoded (4 bytes a pixel), and the most one
// picture may take while it is decoded.
inline constexpr qint64 MaxPicturesBytes = 256LL * 1024 * 1024;
inline const QString MaxPicturesText = QStringLiteral("256 МБ");

// Why a picture file found is not shown.
enum class Refusal {
    None,
    CannotOpen,     // gone, or not readable
    NotAFile,       // a folder, a pipe, a device: never read, so nothing can hang
    FileTooLarge,   // larger than MaxFileBytes
    TooLarge,       // decoded, it would take more than MaxPicturesBytes
    NoRoom,         // with the pictures shown already, all together would
    OutOfMemory,    // the memory ran out while it was decoded
    Unreadable,     // not a picture the reader reads
};

// A picture file opened for reading: without blocking and without becoming the terminal of
// the program, and only when what was opened is a regular file of at most MaxFileBytes; so
// a file swapped for a FIFO between the look and the open never hangs the window. `fd` is
// the caller's to close, -1 with a refusal.
struct Opened {
    int fd = -1;
    Refusal refusal = Refusal::None;
    // What the picture read depends on: the device, inode, size and times of the open file.
    QString identity;
};
Opened openPicture(const QString& path);

// The part of a picture of `natural` size that can be seen where it is shown at most
// `shown` (pixels) from its top-left corner, as a picture box draws it: only that part is
// kept once decoded.
QRect shownPart(const QSize& natural, const QSize& shown);
// The memory a decoded picture of `size` takes, 4 bytes a pixel.
qint64 decodedBytes(const QSize& size);

// What assistive technology hears of a picture that is not shown, and why.
QString refusalDescription(const QString& value, Refusal why);

// What an empty frame says for a value that names no readable picture, and what assistive
// technology hears of it.
QString missingText(const QString& value, bool unreadable);
QString missingDescription(const QString& value, bool unreadable);

// Renaming the karv: the karv's own picture folder, `pictureFolder(startDir, karvFolder,
// oldName)`, when both names are single folder names, it is a folder (not a link) and a
// picture value of `values` (as they were under the old name) names a file in it; it moves
// unless the new name is taken.
struct FolderMove {
    QString from, to;
};
struct FolderPlan {
    QList<FolderMove> moves;
    QList<FolderMove> blocked;  // old folders that stay, since the new name is taken
};
FolderPlan folderRenames(const QString& startDir, const QString& karvFolder,
                         const QStringList& values, const QString& oldName, const QString& newName);

} // namespace picturefile
