#pragma once
// The mark of the keyboard focus on the main window: a frame around the control that has the
// focus, drawn over the client area, so that the focused control looks unlike any other
// (the default button wears a frame of its own).

#include <QPointer>
#include <QWidget>

class FocusMark : public QWidget {
    Q_OBJECT
public:
    // The frame stands this many pixels outside the control.
    static constexpr int Margin = 3;
    static constexpr int Thickness = 2;

    explicit FocusMark(QWidget* client);

    // The control the mark stands around, or null while the focus is elsewhere.
    QWidget* marked() const { return marked_; }
    // Follows the focus and the place of the focused control.
    void follow();

protected:
    void paintEvent(QPaintEvent* event) override;
    // The window's activation and the marked control's moves, which no focus change tells.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* client_;
    QPointer<QWidget> marked_;
    // The control whose moves the mark watches, and the box (or other parent) it sits in.
    QPointer<QWidget> watched_;
    QPointer<QWidget> watchedParent_;
};
