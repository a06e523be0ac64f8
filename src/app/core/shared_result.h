#pragma once

#include <QCoroTask>
#include <QFuture>
#include <QPromise>
#include <memory>

namespace mirelo {

namespace detail {
template <typename T>
QCoro::Task<> fulfil(std::shared_ptr<QPromise<T>> promise, QCoro::Task<T> work) {
    promise->addResult(co_await std::move(work));
    promise->finish();
}
} // namespace detail

// Starts `work` (which must not fail) and returns a future that any number of callers can
// await, before or after it has finished: one run shared by everybody who asks meanwhile.
template <typename T> QFuture<T> shareResult(QCoro::Task<T> work) {
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    QFuture<T> future = promise->future();
    detail::fulfil(promise, std::move(work));
    return future;
}

} // namespace mirelo
