#pragma once
// Runs `act` on the modal dialog as soon as one is up, for tests that drive the real dialogs
// while they run modally. A dialog that has not opened within `waitMs` fails the test running
// then, and is waited for no longer: a missing dialog must not keep the event loop polling
// until the suite's time runs out.

#include <QApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace whenmodal_detail {

inline void attempt(const std::function<void(QWidget*)>& act, QDeadlineTimer deadline, int delay)
{
    QTimer::singleShot(delay, [act, deadline] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            act(modal);
            return;
        }
        if (deadline.hasExpired()) {
            QTest::qFail("the awaited modal dialog never opened", __FILE__, __LINE__);
            return;
        }
        attempt(act, deadline, 5);
    });
}

} // namespace whenmodal_detail

inline void whenModal(std::function<void(QWidget*)> act, int waitMs = 20000)
{
    whenmodal_detail::attempt(act, QDeadlineTimer(waitMs), 0);
}
