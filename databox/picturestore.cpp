#include "databox/picturestore.h"

#include <QFile>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <new>
#include <unistd.h>

#include "databox/pictureformat.h"

namespace picturestore {

namespace {

using picturefile::Refusal;

struct Entry {
    QPixmap pixmap;
    QSize natural;
    int users = 0;
    qint64 bytes = 0;
};

QHash<QString, Entry>& entries()
{
    static QHash<QString, Entry> held;
    return held;
}

qint64 held = 0;

Shown refused(Refusal why) { return {QPixmap(), QSize(), why, QString()}; }

} // namespace

Shown take(const QString& path, const QSize& room)
{
    const picturefile::Opened opened = picturefile::openPicture(path);
    if (opened.refusal != Refusal::None)
        return refused(opened.refusal);
    QFile file;
    if (!file.open(opened.fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(opened.fd);
        return refused(Refusal::CannotOpen);
    }
    const QString key = QStringLiteral("%1 %2x%3").arg(opened.identity).arg(room.width()).arg(room.height());
    if (auto found = entries().find(key); found != entries().end()) {
        ++found->users;
        return {found->pixmap, found->natural, Refusal::None, key};
    }

    try {
        // Told by its content; a PNG or BMP picture goes straight to Qt's own reader.
        const QByteArray format = pictureformat::builtInFormat(file.peek(pictureformat::HeadBytes));
        QImageReader reader(&file, format);
        if (format.isEmpty())
            reader.setDecideFormatFromContent(true);
        else
            reader.setAutoDetectImageFormat(false);
        QImageReader::setAllocationLimit(static_cast<int>(picturefile::MaxPicturesBytes >> 20));
        // The size from the header, where the format tells it, bounds the decoding before it.
        QSize natural = reader.size();
        if (natural.isValid()) {
            if (picturefile::decodedBytes(natural) > picturefile::MaxPicturesBytes)
                return refused(Refusal::TooLarge);
            const QRect part = picturefile::shownPart(natural, room);
            if (held + picturefile::decodedBytes(part.size()) > picturefile::MaxPicturesBytes)
                return refused(Refusal::NoRoom);
            if (part.size() != natural)
                reader.setClipRect(part);
        }
        QImage image = reader.read();
        if (image.isNull())
            return refused(Refusal::Unreadable);
        if (!natural.isValid()) {
            natural = image.size();
            const QRect part = picturefile::shownPart(natural, room);
            if (part.size() != natural)
                image = image.copy(part);
            if (held + picturefile::decodedBytes(image.size()) > picturefile::MaxPicturesBytes)
                return refused(Refusal::NoRoom);
        }
        Entry e;
        e.pixmap = QPixmap::fromImage(std::move(image));
        if (e.pixmap.isNull())
            return refused(Refusal::OutOfMemory);
        e.natural = natural;
        e.users = 1;
        e.bytes = picturefile::decodedBytes(e.pixmap.size());
        held += e.bytes;
        entries().insert(key, e);
        return {e.pixmap, natural, Refusal::None, key};
    } catch (const std::bad_alloc&) {
        return refused(Refusal::OutOfMemory);
    }
}

void give(const QString& key)
{
    if (key.isEmpty())
        return;
    const auto found = entries().find(key);
    if (found == entries().end())
        return;
    if (--found->users > 0)
        return;
    held -= found->bytes;
    entries().erase(found);
}

qint64 heldBytes() { return held; }

} // namespace picturestore
