#pragma once
// The main window: owns the karv state, the entry list, the boxes and the dialogs.

#include <QMainWindow>

#include "karv/karvstate.h"

class View : public QMainWindow {
    Q_OBJECT
public:
    explicit View(QWidget* parent = nullptr);

    karv::KarvState& state() { return s_; }
    const karv::KarvState& state() const { return s_; }

    // The window caption for the current KarvName.
    void showCaption();

private:
    void Form_Load();

    karv::KarvState s_;
};
