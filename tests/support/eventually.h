#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <chrono>
#include <functional>

namespace mirelo::test {

// Lets the event loop run until `condition` holds; false when it still does not after `patience`.
// Events are handled as soon as they come, as in the application; the timer checks again what
// no event announces (a file written by a child process, an engine property).
inline bool eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds patience = std::chrono::seconds(10)) {
    const QDeadlineTimer deadline(patience);
    QTimer checkAgain;
    checkAgain.start(5);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

} // namespace mirelo::test
