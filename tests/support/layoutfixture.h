#pragma once
// The layout editor in tests: the real window with boxes added, right clicks that choose a
// popup item through the scripted prompter, and real mouse events on a box.

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>

#include "databox/twips.h"
#include "support/viewfixture.h"

namespace layouttest {

struct Window : viewtest::Window {
    Window() { view.seedRandom(7); }

    QWidget* client() { return view.centralWidget(); }

    // Adds boxes by their add buttons, in order.
    void add(const QStringList& buttons)
    {
        for (const QString& b : buttons)
            click(b);
    }

    // Sends a mouse event to a box at a point in its own pixels.
    void mouse(QEvent::Type type, int slot, QPoint at, Qt::MouseButton button,
               Qt::MouseButtons held)
    {
        DataBox* b = box(slot);
        QMouseEvent e(type, QPointF(at), QPointF(b->mapToGlobal(at)), button, held,
                      Qt::NoModifier);
        QApplication::sendEvent(b, &e);
    }

    // A right click on the box that chooses the item `choice` (none when empty).
    void rightClick(int slot, const QString& choice = QString())
    {
        ask->choices.enqueue(choice);
        mouse(QEvent::MouseButtonPress, slot, {2, 2}, Qt::RightButton, Qt::RightButton);
        mouse(QEvent::MouseButtonRelease, slot, {2, 2}, Qt::RightButton, Qt::NoButton);
    }

    QAction* item(const char* name) { return view.menuItem(name); }
    QMenu* lastPopup() { return ask->popups.isEmpty() ? nullptr : ask->popups.last(); }

    // The kinds and header positions checked in the box menu.
    QList<int> checkedKinds()
    {
        QList<int> checked;
        for (int k = 0; k <= 5; ++k)
            if (view.menuItem(QStringLiteral("mTyp(%1)").arg(k).toLatin1())->isChecked())
                checked << k;
        return checked;
    }
    QList<int> checkedPoses()
    {
        QList<int> checked;
        for (int p = 1; p <= 12; ++p)
            if (view.menuItem(QStringLiteral("mPos(%1)").arg(p).toLatin1())->isChecked())
                checked << p;
        return checked;
    }

    int px(double tw) { return twips::toPixels(tw, &view); }
    double tw(int px) { return twips::fromPixels(px, &view); }
};

} // namespace layouttest
