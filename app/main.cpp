#include <QApplication>

#include "karv/russian.h"
#include "karv/view.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ordolin"));
    QApplication::setApplicationVersion(QStringLiteral(ORDOLIN_VERSION));

    // Standard buttons and file dialogs speak Russian like the rest of the window.
    speakRussian(app);

    View view;
    view.show();
    return app.exec();
}
