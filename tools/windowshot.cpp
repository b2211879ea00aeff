// Draws the main window with a sample card (a box of each kind, three entries) into a PNG,
// to look at the window's layout by eye.
//   windowshot OUT.png [fixed]
#include "databox/databox.h"
#include "window/view.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>

// Drives a real View through the same click handlers the user's buttons call, then grabs it to an
// image file. Boxes are created first and entries filled afterwards, since the filling addresses
// boxes by slot. Exit code 2 means no output name was given, 1 that the image could not be
// written.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: windowshot OUT.png [fixed]\n");
        return 2;
    }
    // Made absolute before the current folder changes below; a relative OUT.png would otherwise
    // land in the temporary folder and vanish with it.
    const QString out = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();

    // Pictures are found relative to the current folder, in the folder named after the karv.
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    QDir().mkpath("New");
    QImage picture(96, 72, QImage::Format_RGB32);
    picture.fill(QColor(70, 130, 180));
    QPainter(&picture).drawText(picture.rect(), Qt::AlignCenter, "cat");
    picture.save("New/cat.bmp", "BMP");

    View view;
    view.show();
    struct Add {
        void (View::*click)();
        const char* header;
        double left, top;
    };
    // Row order fixes the slots filled later: row 3 is the list, so Box(3) takes the separated
    // items, and row 4 takes the picture path.
    const Add adds[] = {
        {&View::AddFrase_Click, "Имя", 2300, 900},      {&View::AddNum_Click, "Год", 2300, 1800},
        {&View::AddText_Click, "Заметки", 4400, 900},   {&View::AddList_Click, "Дети", 2300, 2700},
        {&View::AddPic_Click, "cat.bmp", 4400, 3000},   {&View::AddFrase_Click, "Город", 2300, 5800},
    };
    int slot = 0;
    for (const Add& a : adds) {
        view.HeadNam()->setText(QString::fromUtf8(a.header));
        (view.*a.click)();
        view.moveBox(slot++, a.left, a.top);
    }
    view.HeadNam()->setText("Новое поле");

    // The list value also starts with the separator. The years come out as 1950, 1967 and 1984.
    const QChar sep = DataBox::ItemSep;
    const QStringList names = {"Анна Каренина", "Пётр Иванов", "Ёлкин Семён"};
    for (int i = 0; i < names.size(); ++i) {
        view.AddKarv_Click();
        view.Box(0)->setData(names[i]);
        view.Box(1)->setData(QString::number(1950 + 17 * i));
        view.Box(2)->setData("Первая строка заметки\r\nвторая строка");
        view.Box(3)->setData(QString(sep) + "Маша" + sep + "Саша");
        view.Box(4)->setData(".\\New\\cat.bmp");
        view.Box(5)->setData("Москва");
    }
    if (argc > 2 && QByteArray(argv[2]) == "fixed")
        view.TurnEdit(true);
    // No event loop runs here, so pending events are handled once by hand before the grab.
    app.processEvents();

    if (!view.grab().save(out)) {
        std::fprintf(stderr, "windowshot: cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("%s\n", qPrintable(out));
    return 0;
}
