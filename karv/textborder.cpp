#include "karv/textborder.h"

#include <QTextCodec>
#include <bitset>

namespace textborder {
namespace {

QTextCodec* codec()
{
    static QTextCodec* const c = QTextCodec::codecForName("windows-1251");
    return c;
}

bool inCoderDomain(unsigned char b)
{
    return b >= 32 || b == '\t' || b == '\n' || b == '\r' || b == 11;
}

} // namespace

QByteArray toCp1251(const QString& text) { return codec()->fromUnicode(text); }

std::string toCp1251String(const QString& text)
{
    const QByteArray bytes = toCp1251(text);
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString fromCp1251(const QByteArray& bytes) { return codec()->toUnicode(bytes); }

QString fromCp1251(const std::string& bytes)
{
    return fromCp1251(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

bool canEncode(const QString& text) { return codec()->canEncode(text); }

// One bit per UTF-16 code unit: set for the characters the karv file carries. Built once
// from the code page itself, so it agrees with toCp1251 by construction.
namespace {

const std::bitset<65536>& carried()
{
    static const std::bitset<65536> table = [] {
        std::bitset<65536> t;
        for (int b = 0; b < 256; ++b) {
            if (!inCoderDomain(static_cast<unsigned char>(b)))
                continue;
            const QString c = codec()->toUnicode(QByteArray(1, static_cast<char>(b)));
            // A byte the code page does not define decodes to U+FFFD, which no byte encodes.
            if (c.size() == 1 && c.at(0) != QChar::ReplacementCharacter
                && codec()->fromUnicode(c) == QByteArray(1, static_cast<char>(b)))
                t.set(c.at(0).unicode());
        }
        return t;
    }();
    return table;
}

} // namespace

qsizetype firstUncarried(const QString& text)
{
    const std::bitset<65536>& table = carried();
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!table.test(text.at(i).unicode()))
            return i;
    return -1;
}

bool canCarry(const QString& text) { return firstUncarried(text) < 0; }

} // namespace textborder
