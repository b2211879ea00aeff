#pragma once
// The box control in tests: packed list values and a box shown in a window of its own.

#include "databox/databox.h"

#include <QListWidget>
#include <QStringList>
#include <QTest>

namespace boxtest {

inline QString packed(const QStringList& items)
{
    QString s;
    for (const QString& item : items)
        s += DataBox::ItemSep + item;
    return s;
}

inline QStringList itemsOf(const QListWidget* lis)
{
    QStringList out;
    for (int i = 0; i < lis->count(); ++i)
        out << lis->item(i)->text();
    return out;
}

// A box shown in a window of its own, so that focus and clicks behave as on screen.
struct Shown {
    QWidget window;
    DataBox* box;
    Shown() : box(new DataBox(&window))
    {
        window.resize(800, 600);
        window.show();
        window.activateWindow();
        [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(&window);
    }
    template <class T> T* inner(const char* objectName) { return box->findChild<T*>(objectName); }
};

} // namespace boxtest
