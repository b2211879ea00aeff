#pragma once
// The pictures the boxes show, read within bounds and shared: a picture file is opened only
// when it is a regular file of a bounded size, decoded only when it fits in memory, and only
// the part a box can show is kept; boxes that show the same file at the same size share one
// copy, and all the pictures kept together stay within picturefile::MaxPicturesBytes.

#include <QPixmap>
#include <QSize>
#include <QString>

#include "databox/picturefile.h"

namespace picturestore {

struct Shown {
    QPixmap pixmap;    // the part of the picture that can be seen, from its top-left corner
    QSize natural;     // the picture's own size, in pixels
    picturefile::Refusal refusal = picturefile::Refusal::None;
    QString key;       // what the caller holds until it gives it back; empty when nothing
};

// The picture in the regular file `path`, of which at most `room` (pixels) is ever seen.
Shown take(const QString& path, const QSize& room);
// Gives back what take() handed out under `key` (nothing for an empty key).
void give(const QString& key);
// The memory the pictures held take now.
qint64 heldBytes();

} // namespace picturestore
