#pragma once
// A written file in tests: its bytes, and its lines as they end in LF.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

namespace filetest {

// The whole file, or nothing when it cannot be read.
inline QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each line keeps its CR; nothing follows the last line end.
inline QList<QByteArray> linesOf(const QByteArray& bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    lines.removeLast();
    return lines;
}

} // namespace filetest
