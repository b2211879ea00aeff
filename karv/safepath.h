#pragma once
// Names in folders that other users may write. A symbolic link is followed only where the
// kernel itself would follow it for this user under its protected-links rule, and stricter:
// the link and every folder on the way to it belong to this user or to root, and a link in a
// sticky folder belongs to this user or to the folder's owner. A link that someone else could
// have planted is not followed, and a new file is never made through a link.

#include <QByteArray>
#include <QString>
#include <sys/types.h>

namespace safepath {

struct Resolved {
    // The file the name leads to, absolute and without links; set also when it does not exist.
    QByteArray file;
    // 0, or why the name cannot be followed: ELOOP for a link that is not to be followed (or
    // too many of them), ENOENT or ENOTDIR for a folder on the way that is missing.
    int error = 0;
    bool exists = false;      // something stands at `file`
    bool throughLink = false; // at least one link was followed
};

// Follows `path` (bytes of the system's names) by the rule above.
Resolved resolve(const QByteArray& path);

// True when a link owned by `linkOwner`, standing in the folder `folder` (already without
// links), may be followed by this user.
bool mayFollow(uid_t linkOwner, const QByteArray& folder);

// `name` is one component: not empty, not "." or "..", no '/' or '\\' (which a picture value
// reads as a separator) and no NUL. Paths made of a karv's name are made only of such names.
bool isOneComponent(const QString& name);

// A random name of six letters and digits, for a work file made exclusively.
QByteArray randomTag();

// The process's umask, read without changing it (umask() would set it, for every thread).
mode_t currentUmask();

} // namespace safepath
