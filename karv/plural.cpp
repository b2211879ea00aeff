/*
 * Picks a Russian word form by the last two digits of a number.
 */
#include "karv/plural.h"

namespace karv {

QString plural(qint64 n, const WordForms& forms)
{
    // Negating the remainder, not n, cannot overflow even for the smallest qint64.
    const qint64 a = n < 0 ? -(n % 100) : n % 100;
    const qint64 last = a % 10;
    const char* form = forms.many;
    // 111 leaves 11 and keeps the many form; 121 leaves 21 and takes one.
    if (a < 11 || a > 14) {
        if (last == 1)
            form = forms.one;
        else if (last >= 2 && last <= 4)
            form = forms.few;
    }
    return QString::fromUtf8(form);
}

QString counted(qint64 n, const WordForms& forms)
{
    return QString::number(n) + QLatin1Char(' ') + plural(n, forms);
}

} // namespace karv
