#pragma once
// The button "Фиксировать": a plain button that fixes and unfixes the karv (a screen reader
// presses it like any other), drawn pressed while the karv is fixed.

#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>

class LockerButton : public QPushButton {
public:
    using QPushButton::QPushButton;

    bool fixedLook() const { return fixed_; }
    void setFixedLook(bool fixed)
    {
        if (fixed_ == fixed)
            return;
        fixed_ = fixed;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        if (fixed_)
            option.state |= QStyle::State_Sunken;
        painter.drawControl(QStyle::CE_PushButton, option);
    }

private:
    bool fixed_ = false;
};
