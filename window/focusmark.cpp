#include "window/focusmark.h"

#include <QApplication>
#include <QPainter>

FocusMark::FocusMark(QWidget* client) : QWidget(client), client_(client)
{
    setObjectName(QStringLiteral("FocusMark"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    connect(qApp, &QApplication::focusChanged, this, [this] { follow(); });
    client_->window()->installEventFilter(this);
}

bool FocusMark::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ActivationChange:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        if (watched != client_->window() || event->type() == QEvent::ActivationChange)
            follow();
        break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

void FocusMark::follow()
{
    QWidget* focused = QApplication::focusWidget();
    const bool inside = focused && focused != this && client_->isAncestorOf(focused)
                        && focused->isVisible() && client_->window()->isActiveWindow();
    marked_ = inside ? focused : nullptr;
    QWidget* parent = marked_ && marked_->parentWidget() != client_ ? marked_->parentWidget() : nullptr;
    if (watched_ != marked_ || watchedParent_ != parent) {
        for (QWidget* w : {watched_.data(), watchedParent_.data()})
            if (w)
                w->removeEventFilter(this);
        watched_ = marked_;
        watchedParent_ = parent;
        for (QWidget* w : {watched_.data(), watchedParent_.data()})
            if (w)
                w->installEventFilter(this);
    }
    if (!marked_) {
        if (isVisible())
            hide();
        return;
    }
    const QRect at(marked_->mapTo(client_, QPoint(0, 0)), marked_->size());
    const QRect around = at.adjusted(-Margin, -Margin, Margin, Margin);
    if (geometry() != around)
        setGeometry(around);
    if (!isVisible())
        show();
    // Above the controls it frames; raised only when another stands above it, since every
    // raise repaints.
    if (client_->children().constLast() != this)
        raise();
}

void FocusMark::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QPen pen(palette().color(QPalette::Highlight), Thickness);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const qreal half = Thickness / 2.0;
    p.drawRect(QRectF(rect()).adjusted(half, half, -half, -half));
}
