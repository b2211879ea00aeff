// The measured side of the start figure: the program's own start, linked as the program is,
// ending at the first paint of its window. Started by bench_karvview.
#include <QApplication>

#include "bench/paintwatch.h"
#include "window/russian.h"
#include "window/view.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ordolin"));
    QGuiApplication::setDesktopFileName(QStringLiteral("ordolin"));
    speakRussian(app);
    View view;
    bench::untilPainted(&view);
    return 0;
}
