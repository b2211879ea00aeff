// Writes the karv that the screen-reader check opens: a box of each kind that has a value
// control, the phrase box as the title, and a picture in the karv's folder.
//   make_sample FOLDER [WIDTH HEIGHT]   writes FOLDER/звери.karv and FOLDER/Звери/ёж.png;
//                                       the window's outer size in twips, 8880 x 7725 unless given
#include <QDir>
#include <QFile>
#include <QImage>

#include <cstdio>
#include <cstdlib>

#include "karv/karvfile.h"

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: make_sample FOLDER [WIDTH HEIGHT]\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    karv::KarvState s;
    s.reset();
    s.KarvName = QStringLiteral("Звери");
    const QString picture = QStringLiteral(".\\Звери\\ёж.png");
    s.BoxCount = 5;
    s.Format(1) = {karv::KindPhrase, QStringLiteral("Имя"), 1, QStringLiteral("Ёж"), 2300, 1000};
    s.Format(2) = {karv::KindText, QStringLiteral("Заметки"), 1, QStringLiteral("колючий\r\nночной"), 2300, 1800};
    s.Format(3) = {karv::KindList, QStringLiteral("Повадки"), 1, QString(QChar(11)) + "спит днём", 2300, 3600};
    s.Format(4) = {karv::KindPicture, QStringLiteral("Фото"), 1, picture, 5600, 1000};
    s.Format(5) = {karv::KindWord, QStringLiteral("Раздел"), 1, QString(), 5600, 3600};
    s.TitleBox = 1;
    if (argc == 4) {
        s.FormWidth = static_cast<std::int16_t>(std::atoi(argv[2]));
        s.FormHeight = static_cast<std::int16_t>(std::atoi(argv[3]));
    }
    for (int k = 1; k <= 5; ++k)
        s.OutOrder(k) = static_cast<std::int16_t>(k);
    const std::optional<QByteArray> bytes = karvfile::writeKarv(s, Coder());
    QFile file(folder.filePath(QStringLiteral("звери.karv")));
    if (!bytes || !file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size())
        return 1;
    QImage image(48, 32, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    return folder.mkpath(QStringLiteral("Звери")) && image.save(folder.filePath(QStringLiteral("Звери/ёж.png")))
               ? 0
               : 1;
}
