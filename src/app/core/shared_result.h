#pragma once

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QPromise>
#include <memory>

namespace mirelo {

namespace detail {
template <typename T>
QCoro::Task<> fulfil(std::shared_ptr<QPromise<T>> promise, QCoro::Task<T> work) {
    try {
        promise->addResult(co_await std::move(work));
    } catch (...) {
        promise->setException(std::current_exception());
    }
    promise->finish();
}
} // namespace detail

// Starts `work` and returns a future that any number of callers can await, before or after it
// has finished: one run shared by everybody who asks meanwhile. A failure reaches every caller.
template <typename T> QFuture<T> shareResult(QCoro::Task<T> work) {
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    QFuture<T> future = promise->future();
    detail::fulfil(promise, std::move(work));
    return future;
}

} // namespace mirelo
