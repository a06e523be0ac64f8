#include "core/first_event_wait.h"

namespace mirelo {

PendingWait::PendingWait(std::chrono::milliseconds limit) {
    _limit.setSingleShot(true);
    connect(&_limit, &QTimer::timeout, this, [this] { finish(false); });
    _limit.start(limit);
}

void PendingWait::finish(bool passed) {
    if (_finished) {
        return;
    }
    _finished = true;
    _passed = passed;
    _limit.stop();
    if (_awaiter) {
        resumeLater();
    }
}

void PendingWait::suspend(std::coroutine_handle<> awaiter) {
    _awaiter = awaiter;
    if (_finished) {
        resumeLater();
    }
}

void PendingWait::resumeLater() {
    QMetaObject::invokeMethod(
        this, [this] { std::exchange(_awaiter, {}).resume(); }, Qt::QueuedConnection);
}

} // namespace mirelo
