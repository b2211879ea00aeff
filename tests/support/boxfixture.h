#pragma once
// The box control in tests: packed list values, a box shown in a window of its own, and a
// current folder that is given back however the test ends.

#include "databox/databox.h"

#include <QDir>
#include <QLineEdit>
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

    // A line edit beside the box that takes the focus away from it.
    QLineEdit* focusElsewhere()
    {
        if (!other) {
            other = new QLineEdit(&window);
            other->move(600, 500);
            other->show();
        }
        other->setFocus();
        return other;
    }

private:
    QLineEdit* other = nullptr;
};

// Picture values are relative to the current folder: work in `path` until the end of the scope.
class InFolder {
public:
    explicit InFolder(const QString& path) { QDir::setCurrent(path); }
    ~InFolder() { QDir::setCurrent(before); }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    const QString before = QDir::currentPath();
};

} // namespace boxtest
