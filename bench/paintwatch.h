#pragma once
// Runs the event loop until a window has been painted once: the end of the start figure and
// of every figure that waits for what the user sees. And a key typed into a widget.

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace bench {

class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* w) { w->installEventFilter(this); }
    bool painted = false;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

// Shows `w` and waits for its first paint (or a second).
inline void untilPainted(QWidget* w)
{
    PaintWatch watch(w);
    w->show();
    QElapsedTimer t;
    t.start();
    while (!watch.painted && t.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// A key pressed and let go in `w`, `text` what it types.
inline void key(QWidget* w, int code, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
}

} // namespace bench
