#pragma once
// Keys by their place: the Russian letter that the same key carries in the Russian layout
// as a letter of the US layout, so that Alt letters and menu letters marked in Cyrillic
// work whichever of the two layouts is active.

#include <QChar>
#include <QString>

namespace keyplace {

// The Russian letter on the key that carries `latin` in the US layout, in the same case
// ('r' -> 'к', 'R' -> 'К', ';' -> 'ж'), or a null QChar for a character of no such key.
QChar russianOnKey(QChar latin);

// The other way: the US letter on the key that carries `russian` in the Russian layout, in the
// same case ('к' -> 'r', 'Я' -> 'Z'), or a null QChar for a character of no such key.
QChar latinOnKey(QChar russian);

// The marked letter of a caption (the character after a single '&'), lower-cased, or a
// null QChar when it has none.
QChar mnemonicOf(const QString& caption);

// The caption with the character at `at` marked; unchanged when `at` is not in it.
QString withMnemonic(const QString& caption, int at);

} // namespace keyplace
