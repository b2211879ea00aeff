/*
 * Sizes and places the main window in the constructor, then hands over to Form_Load, which fills
 * the starting state and the caption.
 */
#include "karv/view.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>

#include "databox/twips.h"

View::View(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("View"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // Client area 8760 x 7035 twips; the outer size is set once the frame is known.
    resize(twips::toPixels(8760, this), twips::toPixels(7035, this));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    Form_Load();
}

void View::Form_Load()
{
    // A copy, so a later change of the process's directory does not alter it.
    s_.StartDir = QDir::currentPath();
    s_.Changed = false;
    s_.KarvName = QStringLiteral("New");
    // Comes after KarvName is set, since the caption quotes it.
    showCaption();
}

void View::showCaption()
{
    setWindowTitle(QStringLiteral("Карв \"%1\"").arg(s_.KarvName));
}
