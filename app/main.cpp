#include <QApplication>
#include <QCommandLineParser>

#include <QTimer>

#include "karv/nativename.h"
#include "karv/recovery.h"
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
    // Unsaved work is kept aside in the user's state folder while it is unsaved.
    view.keepRecovery(recovery::folder());
    view.show();
    // The name as the system passed it: Qt's own decoding loses bytes that are not UTF-8.
    if (!parser.positionalArguments().isEmpty()) {
        for (int i = 1; i < argc; ++i) {
            if (argv[i][0] != '-' || qstrcmp(argv[i], "-") == 0) {
                view.openAtStart(nativename::decode(QByteArray(argv[i])));
                break;
            }
        }
    }
    // What a window that is gone left unsaved is offered once this one shows.
    QTimer::singleShot(0, &view, [&view] { view.offerRecovery(); });
    return app.exec();
}
