/*
 * Carries file names between the system's bytes and QString without losing bytes that are not
 * UTF-8. The decoder turns each such byte into a lone low surrogate, and encode() and shown()
 * recognise it by its range and by the lack of a high surrogate before it. For a name in which Qt
 * has already replaced those bytes, found() reads the folder to get them back.
 */
#include "karv/nativename.h"

#include <QFile>
#include <dirent.h>

#include "karv/textborder.h"

namespace nativename {

namespace {

// Valid UTF-8 yields a low surrogate only behind its high half, so a lone one is free to stand for
// a byte: 0xCF becomes U+DCCF.
constexpr char16_t CarriedFirst = 0xDC80;
constexpr char16_t CarriedLast = 0xDCFF;

// The length of the UTF-8 sequence that starts at `at`, or 0 when the byte there begins none
// (overlong forms, surrogates and code points past U+10FFFF are not valid either).
int validSequence(const QByteArray& s, qsizetype at)
{
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(s.at(i)); };
    const unsigned char c = byte(at);
    if (c < 0x80)
        return 1;
    int length = 0;
    char32_t code = 0;
    // 0xC0 and 0xC1 could only begin overlong forms, so the range starts at 0xC2 and two-byte
    // codes need no test at the end.
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
        code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        code = c & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the name counts as invalid.
    if (at + length > s.size())
        return 0;
    for (int k = 1; k < length; ++k) {
        if ((byte(at + k) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(at + k) & 0x3F);
    }
    // The bytes ED A0 80 give 0xD800, a surrogate, and are refused here.
    if ((length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF)))
        || (length == 4 && (code < 0x10000 || code > 0x10FFFF)))
        return 0;
    return length;
}

} // namespace

QString decode(const QByteArray& name)
{
    QString out;
    out.reserve(name.size());
    qsizetype at = 0;
    while (at < name.size()) {
        const int length = validSequence(name, at);
        if (length == 0) {
            out += QChar(char16_t(0xDC00 + static_cast<unsigned char>(name.at(at))));
            // Only one byte is passed over, since the next may begin a valid character.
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
