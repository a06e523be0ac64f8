#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <chrono>
#include <functional>

// Tests wait one way: `eventually` for what must happen, `staysFor` for what must not. Both let
// the event loop run as the application's does, never sleep blind, and check the condition
// between events; the timer checks again what no event announces (a file written by a child
// process, an engine property).

namespace mirelo::test {

namespace detail {
// Handles the events that come, or those of the next 5 ms, and the objects given to deleteLater
// meanwhile (as QTest's waits and the application's loop do).
inline void handleEvents() {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
} // namespace detail

// Lets the event loop run until `condition` holds; false when it still does not after `patience`.
inline bool eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds patience = std::chrono::seconds(10)) {
    const QDeadlineTimer deadline(patience);
    QTimer checkAgain;
    checkAgain.start(5);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        detail::handleEvents();
    }
    return true;
}

// Lets the event loop run for `duration` while `condition` holds; false as soon as it does not.
// For what must not happen: the duration is how long the test gives it the chance to.
inline bool staysFor(const std::function<bool()>& condition, std::chrono::milliseconds duration) {
    const QDeadlineTimer deadline(duration);
    QTimer checkAgain;
    checkAgain.start(5);
    while (condition()) {
        if (deadline.hasExpired()) {
            return true;
        }
        detail::handleEvents();
    }
    return false;
}

} // namespace mirelo::test
