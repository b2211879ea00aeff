#pragma once
// The kinds of box, as the box control's BoxType and the karv file number them. The number
// kind lives only in the box table and the file: on the control it is a phrase box.

#include <cstdint>

namespace box {

enum BoxKind : std::int16_t {
    KindWord = 0,
    KindPhrase = 1,
    KindText = 2,
    KindPicture = 3,
    KindList = 4,
    KindNumber = 5,
};

} // namespace box
