#include "karv/getword.h"

#include <stdexcept>

namespace karv {
namespace {

const QChar Space(u' ');

// Only the space is cut off a word; tabs, line breaks and the list separator belong to it.
QString trimSpaces(QStringView word)
{
    qsizetype from = 0;
    qsizetype to = word.size();
    while (from < to && word[from] == Space)
        ++from;
    while (to > from && word[to - 1] == Space)
        --to;
    return word.sliced(from, to - from).toString();
}

// Index of the d2 that closes the d1 at `open`, counting nesting from the start of the
// text; the text's size when it is never closed.
qsizetype closingOf(QStringView frase, qsizetype open, QChar d1, QChar d2)
{
    qsizetype depth = 0;
    for (qsizetype i = 0; i <= open; ++i) {
        if (frase[i] == d1)
            ++depth;
        else if (frase[i] == d2)
            --depth;
    }
    const qsizetype outer = depth - 1;
    for (qsizetype i = open + 1; i < frase.size(); ++i) {
        if (frase[i] == d1) {
            ++depth;
        } else if (frase[i] == d2) {
            if (--depth == outer)
                return i;
        }
    }
    return frase.size();
}

// Word `num` by plain extraction. Indices count from 0 here.
QString plainWord(QStringView frase, qsizetype num, QChar d1, QChar d2)
{
    qsizetype pos = 0;
    for (qsizetype i = 1; i <= num; ++i) {
        if (d1 != Space || i != 1) {
            pos = frase.indexOf(d1, pos);
            if (pos < 0)
                return {};
        }
        if (i < num)
            ++pos;
    }

    qsizetype end;
    if (d1 == d2) {
        end = frase.indexOf(d2, pos + 1);
    } else if (d1 != Space) {
        end = closingOf(frase, pos, d1, d2);
    } else {
        // A space opens and d2 closes, without nesting: spaces cannot nest.
        end = frase.indexOf(d2, pos);
    }
    if (end < 0)
        end = frase.size();

    const qsizetype from = d1 == Space ? pos : pos + 1;
    if (from >= end)
        return {};
    return trimSpaces(frase.sliced(from, end - from));
}

} // namespace

QString GetWord(const QString& Frase, int Num, const QString& divis, const QString& contain)
{
    if (Num < 1)
        throw std::invalid_argument("GetWord: word number below 1");
    const QChar d1 = divis.size() >= 1 ? divis[0] : Space;
    const QChar d2 = divis.size() >= 2 ? divis[1] : Space;

    if (contain.isEmpty())
        return plainWord(Frase, Num, d1, d2);

    // Each pass walks on from the last word looked at until a word is empty or holds
    // `contain`; the last pass decides.
    qsizetype k = 0;
    QString word;
    for (int pass = 1; pass <= Num; ++pass) {
        do
            word = plainWord(Frase, ++k, d1, d2);
        while (!word.isEmpty() && !word.contains(contain));
    }
    return word.contains(contain) ? word : QString();
}

} // namespace karv
