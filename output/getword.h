#pragma once
// The word extractor: cuts a text into words by a pair of delimiter characters.

#include <QString>

namespace output {

// Word `Num` (from 1) of `Frase`, delimited by the first two characters of `divis`
// (a missing character counts as a space). With a non-empty `contain`, the `Num`-th word
// that holds it. A `Num` below 1 throws std::invalid_argument.
QString GetWord(const QString& Frase, int Num, const QString& divis, const QString& contain = QString());

} // namespace output
