#pragma once
// The border between in-memory text (QString) and the Windows-1251 bytes of the karv file,
// the text outputs and the encoder. Nothing else converts.

#include <QByteArray>
#include <QString>
#include <string>

namespace textborder {

// The bytes of `text` in Windows-1251. Only call it with text for which canCarry() or
// canEncode() holds: a character the code page lacks would otherwise become '?'.
QByteArray toCp1251(const QString& text);
std::string toCp1251String(const QString& text);

// Windows-1251 bytes back to text. The one byte the code page leaves undefined (0x98)
// becomes U+0098 and goes back to 0x98, so every byte survives the trip.
// Both ways go through tables of the code page, built once from the codec.
QString fromCp1251(const QByteArray& bytes);
QString fromCp1251(const char* bytes, qsizetype size);
QString fromCp1251(const std::string& bytes);

// True when `bytes` hold no control code but the tab and the list separator (code 11): such
// bytes give a text that canCarry() accepts and that holds no line end. The reader's quick
// test of what it decodes; a text that fails it is looked at more closely.
bool plainBytes(const char* bytes, qsizetype size);

// The bytes of `text` into `bytes`, when every character is one that canCarry() accepts;
// false (and `bytes` of no use) otherwise. The fast way of the karv writer.
bool carryToCp1251(const QString& text, std::string& bytes);
// The same into `to`, which has room for text.size() bytes.
bool carryInto(const QString& text, char* to);

// True when every character of `text` exists in Windows-1251.
bool canEncode(const QString& text);

// True when `text` survives the karv file: every character exists in Windows-1251 and lies
// in the encoder's domain (codes 32..255, tab, line feed, carriage return and the list
// separator, code 11).
bool canCarry(const QString& text);

// Index of the first character that canCarry() refuses, or -1.
qsizetype firstUncarried(const QString& text);

} // namespace textborder
