#include "output/pictureread.h"

#include <QFile>
#include <QImageReader>
#include <new>
#include <unistd.h>

#include "databox/picturefile.h"

namespace pictureread {

QImage readBounded(const QString& path)
{
    const picturefile::Opened opened = picturefile::openPicture(path);
    if (opened.fd < 0)
        return {};
    QFile device;
    if (!device.open(opened.fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(opened.fd);
        return {};
    }
    QImageReader reader(&device);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    if (size.isValid() && picturefile::decodedBytes(size) > picturefile::MaxPicturesBytes)
        return {};
    try {
        return reader.read();
    } catch (const std::bad_alloc&) {
        return {};
    }
}

} // namespace pictureread
