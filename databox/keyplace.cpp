#include "databox/keyplace.h"

namespace keyplace {

namespace {

// The letter keys row by row, as the US and the Russian layouts mark them.
const QString UsKeys = QStringLiteral("`qwertyuiop[]asdfghjkl;'zxcvbnm,.");
const QString RuKeys = QStringLiteral("ёйцукенгшщзхъфывапролджэячсмитьбю");

} // namespace

QChar russianOnKey(QChar latin)
{
    const qsizetype at = UsKeys.indexOf(latin.toLower());
    if (at < 0)
        return {};
    const QChar ru = RuKeys.at(at);
    return latin.isUpper() ? ru.toUpper() : ru;
}

QChar latinOnKey(QChar russian)
{
    const qsizetype at = RuKeys.indexOf(russian.toLower());
    if (at < 0)
        return {};
    const QChar us = UsKeys.at(at);
    return russian.isUpper() ? us.toUpper() : us;
}

QChar mnemonicOf(const QString& caption)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption.at(i) != QLatin1Char('&'))
            continue;
        if (caption.at(i + 1) != QLatin1Char('&'))
            return caption.at(i + 1).toLower();
        ++i;   // "&&" is the character itself
    }
    return {};
}

QString withMnemonic(const QString& caption, int at)
{
    if (at < 0 || at >= caption.size())
        return caption;
    QString marked = caption;
    marked.insert(at, QLatin1Char('&'));
    return marked;
}

} // namespace keyplace
