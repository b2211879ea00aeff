#pragma once
// The layout editor's commands as changes of the box table: each alters the karv state
// alone and returns whether it altered anything; the window then shows the state.

#include <QString>
#include <QStringList>
#include <cstdint>

#include "karv/karvstate.h"

namespace layout {

// A place or size as the box table keeps it: whole twips within a 16-bit number.
std::int16_t storedTwips(double tw);

// Adds box number BoxCount + 1 with the record `f`, last in the output order; the first box
// added with `titled` becomes the title box. False when MaxAddedBoxes boxes exist.
bool addBox(karv::KarvState& s, const karv::BoxFormat& f, bool titled);

// Gives box b the kind `kind` and the form value `formValue`. A list, picture or word box
// cannot title the entries: the title goes when its box becomes one.
bool retypeBox(karv::KarvState& s, int b, int kind, const QString& formValue);

// The header's position (1..12), the header and the place of box b.
bool setHeadPose(karv::KarvState& s, int b, int pose);
bool setHeader(karv::KarvState& s, int b, const QString& header);
bool placeBox(karv::KarvState& s, int b, double left, double top);

// Box b (or none) titles the entries.
bool setTitle(karv::KarvState& s, int b);

// Names the karv `name`. A picture value inside the karv's folder follows it:
// ".\Old\cat.bmp" becomes ".\New\\cat.bmp", which names the same file inside the new folder.
bool renameKarv(karv::KarvState& s, const QString& name);

// Whether an entry's picture value names a folder, which a new name of the karv moves.
bool picturesInAFolder(const karv::KarvState& s);

// The values of every picture box in every entry, empty ones left out.
QStringList pictureValues(const karv::KarvState& s);

} // namespace layout
