#pragma once
// A window's caption as the desktop shows it: the "[*]" mark becomes "*" while the window
// is modified and disappears otherwise; "[*][*]" stands for the text "[*]".

#include <QString>
#include <QWidget>

namespace viewtest {

inline QString captionOf(const QWidget& w)
{
    QString t = w.windowTitle();
    const QString mark = w.isWindowModified() ? QStringLiteral("*") : QString();
    QString out;
    for (qsizetype i = 0; i < t.size();) {
        if (t.mid(i, 6) == QLatin1String("[*][*]")) {
            out += QLatin1String("[*]");
            i += 6;
        } else if (t.mid(i, 3) == QLatin1String("[*]")) {
            out += mark;
            i += 3;
        } else {
            out += t.at(i++);
        }
    }
    return out;
}

// A caption of a button or menu item as it reads: the '&' that marks its Alt letter left out,
// "&&" read as one '&'.
inline QString shown(const QString& caption)
{
    QString out;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        out += caption.at(i);
    }
    return out;
}

} // namespace viewtest
