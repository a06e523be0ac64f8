#pragma once

#include "core/failure.h"
#include "core/first_event_wait.h"
#include "core/shared_result.h"

#include <QCoroTask>
#include <QFutureWatcher>
#include <chrono>

namespace mirelo {

// Gives what `work` gives, or fails with a timeout carrying `message` when `limit` passes first.
// Work that outlives its limit runs on to its end and its result is dropped.
template <typename T>
QCoro::Task<T> withinTimeLimit(QCoro::Task<T> work, std::chrono::milliseconds limit,
                               QString message) {
    const QFuture<T> result = shareResult(std::move(work));
    PendingWait wait(limit);
    QFutureWatcher<T> watcher;
    QObject::connect(&watcher, &QFutureWatcher<T>::finished, &wait, [&wait] { wait.finish(true); });
    watcher.setFuture(result);
    if (!co_await wait) {
        throw Failure(FailureKind::timeout, message);
    }
    co_return result.result();
}

} // namespace mirelo
