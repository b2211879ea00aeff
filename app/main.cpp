#include <QApplication>
#include <QCommandLineParser>

#include "window/russian.h"
#include "window/view.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ordolin"));
    QApplication::setApplicationVersion(QStringLiteral(ORDOLIN_VERSION));
    // The desktop entry the window belongs to, for its icon and name in the task bar.
    QGuiApplication::setDesktopFileName(QStringLiteral("ordolin"));

    // Standard buttons and file dialogs speak Russian like the rest of the window.
    speakRussian(app);

    // One optional karv file, as the desktop passes a double-clicked file.
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Ordolin — картотека."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("файл"),
                                 QStringLiteral("Файл карва, загружаемый при запуске."),
                                 QStringLiteral("[файл.karv]"));
    parser.process(app);

    View view;
    view.show();
    if (const QStringList files = parser.positionalArguments(); !files.isEmpty())
        view.openAtStart(files.front());
    return app.exec();
}
