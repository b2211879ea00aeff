#pragma once
// Copying a chosen picture into the karv's picture folder, which may lie in a folder that
// other users write (a shared folder as /tmp). The folder is made or opened without following
// a link and must be this user's; the copy is written by the program into a file nobody else
// can reach until it is whole, gets its mode on the open file, and is linked in under a name
// that is free, never over a file that is there.

#include <QString>
#include <QStringList>
#include <functional>

namespace picturecopy {

enum class Refusal {
    None,
    NotAFile,       // the source is no regular file
    NoFolder,       // the picture folder could not be made or opened
    FolderIsLink,   // a link stands under the picture folder's name
    NotAFolder,     // a file stands under the picture folder's name
    FolderNotMine,  // the picture folder belongs to another user
    NotCopied,      // the copy could not be written
};

struct Copied {
    Refusal refusal = Refusal::None;
    int error = 0;
    QString fileName;
};

// Copies `source` into the folder `name` (one component) of `parent`, made when missing,
// under `nameFor()`: called again for another name as long as the one it gave was taken.
Copied copyInto(const QString& source, const QString& parent, const QString& name,
                const std::function<QString()>& nameFor);

// A test seam: called once the picture folder is opened and before the copy is linked in.
void setStepHook(std::function<void(const char* step)> hook);
// The way taken where the file system has no unnamed files: the copy made exclusively under
// its name. Tests force it to run the same cases on both ways.
void forceNamedWay(bool on);

} // namespace picturecopy
