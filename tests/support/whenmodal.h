#pragma once
// Runs `act` on the modal dialog as soon as one is up, for tests that drive the real dialogs
// while they run modally.

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

inline void whenModal(std::function<void(QWidget*)> act)
{
    QTimer::singleShot(0, [act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            whenModal(act);
            return;
        }
        act(modal);
    });
}
