#pragma once
// Karv files line by line in tests, also damaged ones the writer would never produce, and
// files of the other kinds the reader meets: FIFOs, devices, huge sparse files.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "coder/coder.h"
#include "karv/textborder.h"

namespace rawkarv {

struct FileBuilder {
    Coder cod;
    QByteArray bytes;
    FileBuilder& raw(const std::string& line)
    {
        bytes.append(line.data(), static_cast<qsizetype>(line.size()));
        bytes.append("\r\n");
        return *this;
    }
    FileBuilder& num(int n) { return raw(cod.Hexx(static_cast<std::int16_t>(n))); }
    // Any bytes of the code page, control codes included, as the encoder stores them.
    FileBuilder& bytesText(const std::string& cp1251) { return raw(cod.Minus2(cp1251)); }
    FileBuilder& text(const QString& t) { return bytesText(textborder::toCp1251String(t)); }
    FileBuilder& version(int n = 1)
    {
        return raw(cod.Minus2("version ") + cod.Hexx(static_cast<std::int16_t>(n)));
    }
    // Name, counts and the window size: the head of a file of the current format.
    FileBuilder& head(const QString& name, int boxes, int entries)
    {
        return version().text(name).num(boxes).num(entries).num(8880).num(7725);
    }
    FileBuilder& box(int kind, int left, int top, int pose, const QString& form,
                     const QString& header)
    {
        return num(kind).num(left).num(top).num(pose).text(form).text(header);
    }
    FileBuilder& box(int kind, const QString& form, const QString& header, int pose = 1)
    {
        return box(kind, 200, 1200, pose, form, header);
    }
};

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

inline bool makeFifo(const QString& path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// A file of `size` bytes that takes no room where the file system allows holes.
inline bool makeSparse(const QString& path, qint64 size)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.resize(size);
}

} // namespace rawkarv
