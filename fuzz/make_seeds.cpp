// Writes the starting corpus of the reader's fuzzer with the program's own writer: an empty
// karv, one with every kind of box and a password, the same in the older format, and a
// karv of the largest size.
#include <QDir>
#include <QFile>

#include "karv/karvfile.h"

int main(int argc, char** argv)
{
    const QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("corpus"));
    const auto save = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    karv::KarvState s;
    s.reset();
    bool ok = save(QStringLiteral("empty.karv"), *karvfile::writeKarv(s, Coder()));

    s.KarvName = QStringLiteral("Книги");
    const int kinds[] = {0, 1, 2, 3, 4, 5};
    for (int kind : kinds) {
        ++s.BoxCount;
        karv::BoxFormat& f = s.Format(s.BoxCount);
        f.Kind = static_cast<std::int16_t>(kind);
        f.HeadPose = static_cast<std::int16_t>(1 + kind * 2);
        f.Header = QStringLiteral("Поле %1").arg(kind);
        f.Left = static_cast<std::int16_t>(120 * kind);
        f.Top = static_cast<std::int16_t>(300 * kind);
    }
    s.TitleBox = 2;
    s.LockPass = QStringLiteral("$argon2id$v=19$m=1,t=1,p=1$fuzzsaltfuzz$70");
    for (int p = 0; p < 3; ++p) {
        karv::insertEntryAfter(s, p);
        s.Values(p + 1, 2) = QStringLiteral("имя, \"%1\"").arg(p);
        s.Values(p + 1, 3) = QStringLiteral("a\r\nb\t ");
        s.Values(p + 1, 4) = QStringLiteral(".\\Книги\\%1.bmp").arg(p);
        s.Values(p + 1, 5) = QChar(11) + QStringLiteral("x") + QChar(11) + QStringLiteral("y");
    }
    const QByteArray current = *karvfile::writeKarv(s, Coder());
    ok = save(QStringLiteral("rich.karv"), current) && ok;
    // The older format: the same without the version and name lines.
    const qsizetype second = current.indexOf('\n', current.indexOf('\n') + 1);
    ok = save(QStringLiteral("older.karv"), current.mid(second + 1)) && ok;

    // 50 boxes of every kind in turn, 500 entries of short values.
    karv::KarvState full;
    full.reset();
    full.KarvName = QStringLiteral("Полный");
    full.BoxCount = karv::MaxBoxes;
    for (int b = 1; b <= karv::MaxBoxes; ++b) {
        karv::BoxFormat& f = full.Format(b);
        f.Kind = static_cast<std::int16_t>(b % 6);
        f.HeadPose = static_cast<std::int16_t>(1 + b % 12);
        f.Header = QStringLiteral("П%1").arg(b);
        f.Left = static_cast<std::int16_t>(100 * b);
        f.Top = static_cast<std::int16_t>(50 * b);
        full.OutOrder(b) = static_cast<std::int16_t>(karv::MaxBoxes + 1 - b);
    }
    full.TitleBox = 7;
    for (int p = 0; p < karv::MaxEntries; ++p) {
        karv::insertEntryAfter(full, p);
        for (int b = 1; b <= karv::MaxBoxes; ++b)
            full.Values(p + 1, b) = QString(QChar(u'а' + (p + b) % 32));
    }
    ok = save(QStringLiteral("full.karv"), *karvfile::writeKarv(full, Coder())) && ok;
    return ok ? 0 : 1;
}
