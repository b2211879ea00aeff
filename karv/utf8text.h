#pragma once
// UTF-8 bytes to text at the speed of the vectors for what tables hold most: ASCII and the
// characters of two bytes (Cyrillic among them), and the three-byte ones one at a time.

#include <QByteArrayView>
#include <QString>

namespace utf8text {

// The text of `bytes` into `text`, as Qt's decoder makes it, when every character is an
// ordinary one of one, two or three bytes; false (and `text` of no use) for anything else: a
// character of four bytes, a noncharacter, bytes that are not UTF-8, or a byte-order mark at
// the start, which Qt's decoder then reads as it knows every case.
bool decodeCommon(QByteArrayView bytes, QString& text);

// True when decodeCommon would take `bytes`: every character an ordinary one of one, two or
// three bytes, no byte-order mark at the start. Nothing is kept.
bool isCommon(QByteArrayView bytes);

// The length of the UTF-8 sequence that starts at `at` of the `size` bytes of `s`, or 0 when
// the byte there begins none (overlong forms, surrogates and code points past U+10FFFF are
// not valid either).
int sequenceLength(const char* s, qsizetype size, qsizetype at);

} // namespace utf8text
