// Writes the Windows-1251 code page as a C++ header at build time, as QTextCodec decodes and
// encodes it: the program converts through these tables and loads no codec at run time.
//   codepage_table OUTPUT.h
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QTextCodec>
#include <cstdio>

int main(int argc, char* argv[])
{
    QTextCodec* codec = QTextCodec::codecForName("windows-1251");
    if (argc != 2 || !codec) {
        std::fputs("usage: codepage_table OUTPUT.h (needs QTextCodec's windows-1251)\n", stderr);
        return 1;
    }
    QByteArray text = "// Written by codepage_table from QTextCodec's windows-1251; not to be edited.\n"
                      "#pragma once\n\nnamespace textborder::generated {\n\n"
                      "// The character of each byte; a byte the code page leaves undefined gives U+FFFD.\n"
                      "inline constexpr char16_t ToText[256] = {";
    QByteArray back = "// 1 where the byte's character is encoded as that byte again.\n"
                      "inline constexpr bool RoundTrips[256] = {";
    for (int b = 0; b < 256; ++b) {
        const QByteArray byte(1, static_cast<char>(b));
        const QString c = codec->toUnicode(byte);
        const char16_t u = c.size() == 1 ? c.at(0).unicode() : u'\uFFFD';
        const bool trips = c.size() == 1 && c.at(0) != QChar::ReplacementCharacter && codec->fromUnicode(c) == byte;
        const char* sep = b % 8 == 0 ? "\n    " : " ";
        text += sep + QByteArray("0x") + QByteArray::number(u, 16).rightJustified(4, '0') + ',';
        back += (b % 16 == 0 ? "\n    " : " ") + QByteArray(trips ? "1," : "0,");
    }
    text += "\n};\n\n" + back + "\n};\n\n";
    // The characters without a byte of their own that the codec does not turn into '?':
    // it leaves out the ones meant to be invisible, for example.
    QByteArray odd = "// Characters without a byte of their own that the codec does not make '?', with what it\n"
                     "// makes of them (at most two bytes, -1 for none) and whether it can encode them.\n"
                     "struct Odd {\n    char16_t unit;\n    short first, second;\n    bool encodes;\n};\n"
                     "inline constexpr Odd OddUnits[] = {\n";
    int odds = 0;
    QList<bool> hasByteOf(0x10000, false);
    for (int b = 0; b < 256; ++b) {
        const QByteArray byte(1, static_cast<char>(b));
        const QString c = codec->toUnicode(byte);
        if (c.size() == 1 && codec->fromUnicode(c) == byte)
            hasByteOf[c.at(0).unicode()] = true;
    }
    for (int u = 0; u < 0x10000; ++u) {
        const QChar c{char16_t(u)};
        // Surrogates are told apart by what stands beside them, in textborder itself.
        if (c.isSurrogate())
            continue;
        const QString one(c);
        const QByteArray bytes = codec->fromUnicode(one);
        const bool encodes = codec->canEncode(one);
        if (hasByteOf[u] || (bytes == "?" && !encodes))
            continue;
        if (bytes.size() > 2)
            return 1;
        odd += "    {0x" + QByteArray::number(u, 16) + ", " + QByteArray::number(bytes.size() > 0 ? quint8(bytes[0]) : -1)
               + ", " + QByteArray::number(bytes.size() > 1 ? quint8(bytes[1]) : -1) + ", "
               + (encodes ? "true" : "false") + "},\n";
        ++odds;
    }
    if (odds == 0)
        odd += "    {0, -1, -1, false},\n";
    text += odd + "};\n\n} // namespace textborder::generated\n";
    // Written only when it changed, so that nothing is rebuilt for nothing.
    QFile out(QString::fromLocal8Bit(argv[1]));
    if (out.open(QIODevice::ReadOnly) && out.readAll() == text)
        return 0;
    out.close();
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(text) != text.size())
        return 1;
    return 0;
}
