// The reference of the start figure: a bare Qt program linked with Qt Widgets alone, a
// QMainWindow with one button, ending at its first paint. Started by bench_karvview.
#include <QApplication>
#include <QMainWindow>
#include <QPushButton>

#include "bench/paintwatch.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow w;
    w.setCentralWidget(new QPushButton(QStringLiteral("Добавить")));
    bench::untilPainted(&w);
    return 0;
}
