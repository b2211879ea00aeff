// Draws one box of each laid-out kind at each of the twelve header positions into one
// PNG sheet, with a picture and a list it makes itself, to look at the layout by eye.
//   gallery OUT.png
#include "databox/databox.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// The rows of the sheet: each kind, a picture box of a fixed size (wider and lower than
// its picture, so that both the cut edge and the uncovered part show), and a picture box
// that has no picture yet.
struct Row {
    int kind;
    const char* name;
    bool empty;
    int length = 0, tall = 0;
};
const Row Rows[] = {{0, "Слово", false},
                    {1, "Фраза", false},
                    {2, "Текст", false},
                    {3, "Картинка", false},
                    {3, "Картинка 1200 × 450", false, 1200, 450},
                    {4, "Список", false},
                    {3, "Без картинки", true}};
constexpr int RowCount = sizeof Rows / sizeof Rows[0];

// A small picture with a frame and a diagonal, so that cut-off edges show.
bool makePicture(const QString& path)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(70, 130, 180));
    QPainter p(&image);
    p.setPen(QPen(Qt::white, 2));
    p.drawRect(1, 1, 61, 45);
    p.drawLine(0, 0, 63, 47);
    p.end();
    return image.save(path, "BMP");
}

QString sampleValue(int kind)
{
    const QChar sep = DataBox::ItemSep;
    switch (kind) {
    case 1: return "Иван Петров";
    case 2: return "Первая строка\r\nВторая строка, подлиннее";
    case 3: return ".\\sample\\cat.bmp";
    case 4: return QString(sep) + "кот" + sep + "собака" + sep + "  пёс  " + sep + "ёж";
    default: return "hidden";
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: gallery OUT.png\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);

    QTemporaryDir dir;
    if (!dir.isValid() || !QDir(dir.path()).mkdir("sample") || !makePicture(dir.filePath("sample/cat.bmp"))) {
        std::fprintf(stderr, "gallery: cannot make the sample picture\n");
        return 1;
    }
    const QString outPath = QFileInfo(out).absoluteFilePath();
    QDir::setCurrent(dir.path());

    // One column per header position, one row per kind; each cell is large enough for its box.
    const int cellW = 330, cellH = 250, margin = 24;
    QWidget sheet;
    sheet.setAutoFillBackground(true);
    // The face of the main window, so that the boxes look as they do there.
    QFont face = sheet.font();
    face.setPointSize(8);
    sheet.setFont(face);
    sheet.resize(margin + 12 * cellW, margin + RowCount * cellH);
    QList<DataBox*> boxes;
    for (int row = 0; row < RowCount; ++row) {
        const Row& r = Rows[row];
        for (int pose = 1; pose <= 12; ++pose) {
            auto* caption = new QLabel(QString("%1, %2").arg(r.name).arg(pose), &sheet);
            caption->move(margin + (pose - 1) * cellW, margin / 2 + row * cellH);
            auto* box = new DataBox(&sheet);
            box->ChangeAll(r.kind, "Заголовок", r.empty ? QString() : sampleValue(r.kind), pose, r.length, r.tall);
            box->move(margin + (pose - 1) * cellW + 10, margin + 12 + row * cellH);
            boxes << box;
        }
    }
    sheet.show();
    app.processEvents();

    QImage image = sheet.grab().toImage();
    // The box's own outline, to see what lies outside it.
    QPainter p(&image);
    p.setPen(QPen(QColor(220, 0, 0), 1, Qt::DotLine));
    for (const DataBox* box : boxes)
        p.drawRect(box->geometry().adjusted(-1, -1, 0, 0));
    p.end();
    if (!image.save(outPath)) {
        std::fprintf(stderr, "gallery: cannot write %s\n", qPrintable(outPath));
        return 1;
    }
    return 0;
}
