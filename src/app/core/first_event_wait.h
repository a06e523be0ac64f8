#pragma once

#include <QCoroTask>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <coroutine>
#include <functional>
#include <optional>
#include <utility>

namespace mirelo {

// An awaitable that finishes once, either by finish() or when its time limit passes. The
// waiting coroutine is resumed from the event loop, never from inside the code that finished
// the wait, so a waiter may freely destroy what it was waiting on.
class PendingWait : public QObject {
public:
    explicit PendingWait(std::chrono::milliseconds limit);

    void finish(bool passed);
    bool isFinished() const { return _finished; }

    // What a coroutine co_awaits; gives whether the wait passed.
    struct Awaiter {
        PendingWait* wait;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> awaiter) { wait->suspend(awaiter); }
        bool await_resume() const noexcept { return wait->_passed; }
    };
    Awaiter operator co_await() { return Awaiter{this}; }

private:
    void suspend(std::coroutine_handle<> awaiter);
    void resumeLater();

    QTimer _limit;
    std::coroutine_handle<> _awaiter;
    bool _finished = false;
    bool _passed = false;
};

// Waits for the first emission of `signal` whose value passes `test`, at most `limit`. Gives the
// value, or nothing when the limit passed or `sender` was destroyed first. Connects before it
// returns, so nothing emitted after the call is missed.
template <typename Sender, typename Value>
QCoro::Task<std::optional<Value>> firstEvent(Sender* sender, void (Sender::*signal)(Value),
                                             std::function<bool(const Value&)> test,
                                             std::chrono::milliseconds limit) {
    PendingWait wait(limit);
    std::optional<Value> passed;
    QObject::connect(sender, signal, &wait, [&wait, &passed, &test](Value value) {
        if (!wait.isFinished() && test(value)) {
            passed = std::move(value);
            wait.finish(true);
        }
    });
    QObject::connect(sender, &QObject::destroyed, &wait, [&wait] { wait.finish(false); });
    co_await wait;
    co_return passed;
}

template <typename Value> QCoro::Task<bool> hasValue(QCoro::Task<std::optional<Value>> task) {
    const std::optional<Value> value = co_await std::move(task);
    co_return value.has_value();
}

} // namespace mirelo
