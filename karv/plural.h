#pragma once
// Russian words that agree with a number: 1 месте, 2 местах, 5 местах, 21 месте. Every
// message the program adds beside its fixed texts puts its numbers through here.

#include <QString>

namespace karv {

// The three forms of a word: for 1, 21, 101 ...; for 2-4, 22-24 ...; for 0, 5-20, 25-30 ...
struct WordForms {
    const char* one;    // UTF-8
    const char* few;
    const char* many;
};

// The form of the word that goes with n (of any sign).
QString plural(qint64 n, const WordForms& forms);

// n in decimal, a space and the form of the word that goes with it: "3 знака".
QString counted(qint64 n, const WordForms& forms);

} // namespace karv
