#include "databox/pictureformat.h"

namespace pictureformat {

QByteArray builtInFormat(const QByteArray& head)
{
    if (head.startsWith("\x89PNG\r\n\x1a\n"))
        return QByteArrayLiteral("png");
    // "BM", then the file size and two reserved 16-bit words of zero.
    if (head.size() >= HeadBytes && head.startsWith("BM") && head.at(6) == 0 && head.at(7) == 0)
        return QByteArrayLiteral("bmp");
    return {};
}

} // namespace pictureformat
