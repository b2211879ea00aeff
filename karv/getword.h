#pragma once
// The word extractor: cuts a text into words by a pair of delimiter characters.

#include <QString>

namespace karv {

// Word `Num` (from 1) of `Frase`, delimited by the first two characters d1, d2 of `divis`
// (a missing character counts as a space); spaces at either end of the word are removed.
// - d1 == d2: word n runs from the n-th d1 to the next one. With the space the first word
//   needs no space in front of it; with any other delimiter the text is expected to begin
//   with one, as packed list values (separator char 11) do.
// - d1 != d2: word n is what the n-th d1 and its matching d2 enclose, with nesting; an
//   unclosed d1 runs to the end. With a space as d1 the word runs from the space (or the
//   start, for word 1) to the next d2, without nesting.
// With a non-empty `contain`, the `Num`-th word that holds it, an empty word ending each
// search. A `Num` below 1 throws std::invalid_argument.
QString GetWord(const QString& Frase, int Num, const QString& divis, const QString& contain = QString());

} // namespace karv
