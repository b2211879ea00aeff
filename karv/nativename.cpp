#include "karv/nativename.h"

#include <QFile>
#include <dirent.h>

#include "karv/textborder.h"
#include "karv/utf8text.h"

namespace nativename {

namespace {

// Valid UTF-8 yields a low surrogate only behind its high half, so a lone one is free to stand for
// a byte: 0xCF becomes U+DCCF.
constexpr char16_t CarriedFirst = 0xDC80;
constexpr char16_t CarriedLast = 0xDCFF;

} // namespace

QString decode(const QByteArray& name)
{
    QString out;
    out.reserve(name.size());
    qsizetype at = 0;
    while (at < name.size()) {
        const int length = utf8text::sequenceLength(name.constData(), name.size(), at);
        if (length == 0) {
            out += QChar(char16_t(0xDC00 + static_cast<unsigned char>(name.at(at))));
            ++at;
            continue;
        }
        out += QString::fromUtf8(name.constData() + at, length);
        at += length;
    }
    return out;
}

QByteArray encode(const QString& name)
{
    QByteArray out;
    out.reserve(name.size());
    qsizetype from = 0;
    // Goes one step past the end so that the last stretch is written too. For 'a', U+DCCF, 'b' it
    // writes 'a' and the byte 0xCF at i = 1, then 'b' at i = 3.
    for (qsizetype i = 0; i <= name.size(); ++i) {
        // The low half of a pair that decode() made of a valid sequence is no carried byte.
        const bool carried = i < name.size() && name.at(i).unicode() >= CarriedFirst
                             && name.at(i).unicode() <= CarriedLast
                             && !(i > 0 && name.at(i - 1).isHighSurrogate());
        if (!carried && i < name.size())
            continue;
        out += QFile::encodeName(name.mid(from, i - from));
        if (carried)
            out += static_cast<char>(name.at(i).unicode() - 0xDC00);
        from = i + 1;
    }
    return out;
}

QString shown(const QString& name)
{
    QString out;
    out.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        // The pair test matters for characters such as U+1F480, whose halves are D83D and DC80:
        // the second lies in the carried range.
        if (c.unicode() >= CarriedFirst && c.unicode() <= CarriedLast
            && !(i > 0 && name.at(i - 1).isHighSurrogate()))
            out += textborder::fromCp1251(QByteArray(1, static_cast<char>(c.unicode() - 0xDC00)));
        else
            out += c;
    }
    return out;
}

QString found(const QString& name)
{
    // Without U+FFFD nothing was lost in decoding, and the folder need not be read.
    if (!name.contains(QChar::ReplacementCharacter))
        return name;
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash >= 0 ? name.left(slash) : QStringLiteral(".");
    const QString base = name.mid(slash + 1);
    // A name directly under the root leaves an empty folder part, which has to be opened as "/".
    DIR* dir = ::opendir(encode(folder.isEmpty() ? QStringLiteral("/") : folder).constData());
    if (!dir)
        return name;
    QString match;
    int matches = 0;
    while (const dirent* e = ::readdir(dir)) {
        const QByteArray entry(e->d_name);
        if (QFile::decodeName(entry) == base) {
            match = decode(entry);
            ++matches;
        }
    }
    ::closedir(dir);
    // Different bad bytes all decode to U+FFFD, so two entries can look alike, and neither is
    // chosen then.
    if (matches != 1)
        return name;
    return (slash >= 0 ? name.left(slash + 1) : QString()) + match;
}

} // namespace nativename
