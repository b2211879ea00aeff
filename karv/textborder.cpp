#include "karv/textborder.h"

#include <QTextCodec>
#include <array>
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

// The code page as two tables, built once from the codec, which stays the authority: a
// single-byte code page needs no converter per value.
struct CodePage {
    std::array<char16_t, 256> toText{};        // byte -> UTF-16 code unit
    std::array<unsigned char, 65536> toByte{}; // code unit -> byte, where `encodable`
    std::bitset<65536> encodable;              // the code unit has a byte of its own
    std::bitset<65536> carried;                // ... and that byte lies in the encoder's domain
};

const CodePage& page()
{
    static const CodePage* const table = [] {
        auto* t = new CodePage;
        for (int b = 0; b < 256; ++b) {
            const QByteArray byte(1, static_cast<char>(b));
            const QString c = codec()->toUnicode(byte);
            t->toText[static_cast<std::size_t>(b)] = c.size() == 1 ? c.at(0).unicode() : u'\uFFFD';
            // A byte the code page does not define decodes to U+FFFD, which no byte encodes.
            if (c.size() != 1 || c.at(0) == QChar::ReplacementCharacter || codec()->fromUnicode(c) != byte)
                continue;
            const char16_t u = c.at(0).unicode();
            t->toByte[u] = static_cast<unsigned char>(b);
            t->encodable.set(u);
            if (inCoderDomain(static_cast<unsigned char>(b)))
                t->carried.set(u);
        }
        return t;
    }();
    return *table;
}

// The bytes of `text`, or false when a character has no byte of its own; the codec then
// decides, as it always did.
template <class Bytes> bool fromTable(const QString& text, Bytes& out)
{
    const CodePage& p = page();
    const qsizetype n = text.size();
    out.resize(static_cast<decltype(out.size())>(n));
    const char16_t* in = reinterpret_cast<const char16_t*>(text.constData());
    auto* to = reinterpret_cast<unsigned char*>(out.data());
    for (qsizetype i = 0; i < n; ++i) {
        if (!p.encodable.test(in[i]))
            return false;
        to[i] = p.toByte[in[i]];
    }
    return true;
}

} // namespace

QByteArray toCp1251(const QString& text)
{
    QByteArray out;
    return fromTable(text, out) ? out : codec()->fromUnicode(text);
}

std::string toCp1251String(const QString& text)
{
    std::string out;
    if (fromTable(text, out))
        return out;
    const QByteArray bytes = codec()->fromUnicode(text);
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString fromCp1251(const char* bytes, qsizetype size)
{
    const CodePage& p = page();
    QString out(size, Qt::Uninitialized);
    auto* to = reinterpret_cast<char16_t*>(out.data());
    const auto* in = reinterpret_cast<const unsigned char*>(bytes);
    for (qsizetype i = 0; i < size; ++i)
        to[i] = p.toText[in[i]];
    return out;
}

QString fromCp1251(const QByteArray& bytes) { return fromCp1251(bytes.constData(), bytes.size()); }

QString fromCp1251(const std::string& bytes)
{
    return fromCp1251(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

bool canEncode(const QString& text)
{
    const CodePage& p = page();
    for (QChar c : text)
        if (!p.encodable.test(c.unicode()))
            return codec()->canEncode(text);
    return true;
}

qsizetype firstUncarried(const QString& text)
{
    const std::bitset<65536>& table = page().carried;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!table.test(text.at(i).unicode()))
            return i;
    return -1;
}

bool canCarry(const QString& text) { return firstUncarried(text) < 0; }

} // namespace textborder
