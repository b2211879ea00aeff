// Dragging text out of a box ends with the mouse button's release. The text area scrolls on
// its own while the mouse is held outside it; when a drag took the release, its scrolling
// timer went on and started a drag that nothing ended.

#include <QCursor>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QtTest>

#include "databox/databox.h"
#include "support/boxfixture.h"

class TestTextDrag : public QObject {
    Q_OBJECT
private slots:
    void scrollingStopsOnceTheButtonIsUp();
};

// The press and the move come straight to the area, as the drag's own loop leaves them:
// the application sees no button held. The area's scrolling timer then fires with the
// mouse below it; the guard ends the scrolling at its first tick instead of handing the
// area moves with the left button down, which scrolled it on and on and, on a selection,
// started a drag.
void TestTextDrag::scrollingStopsOnceTheButtonIsUp()
{
    boxtest::Shown shown;
    DataBox* box = shown.box;
    QStringList lines;
    for (int i = 0; i < 200; ++i)
        lines << QStringLiteral("строка %1").arg(i);
    box->ChangeAll(2, QStringLiteral("Заметки"), lines.join(QStringLiteral("\r\n")), 1);
    auto* area = box->findChild<QPlainTextEdit*>(QStringLiteral("Tex"));
    QVERIFY(area && area->isVisible());
    QWidget* view = area->viewport();
    QCOMPARE(QGuiApplication::mouseButtons(), Qt::NoButton);

    const QPoint inside(view->width() / 2, view->height() / 2);
    const QPoint below(view->width() / 2, view->height() + 40);
    QMouseEvent press(QEvent::MouseButtonPress, inside, view->mapToGlobal(inside), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &press);
    QCursor::setPos(view->mapToGlobal(below));
    QMouseEvent move(QEvent::MouseMove, below, view->mapToGlobal(below), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    // The first tick may still bring the cursor to where the mouse is; then nothing moves.
    QTest::qWait(300);
    const int scrolled = area->verticalScrollBar()->value();
    QTest::qWait(600);
    QCOMPARE(area->verticalScrollBar()->value(), scrolled);
    QCOMPARE(QGuiApplication::mouseButtons(), Qt::NoButton);
}

QTEST_MAIN(TestTextDrag)
#include "tst_textdrag_widget.moc"
