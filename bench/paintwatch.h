#pragma once
// Runs the event loop until a window has been painted once: the end of the start figure and
// of every figure that waits for what the user sees.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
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

} // namespace bench
