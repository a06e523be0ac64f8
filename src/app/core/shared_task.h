#pragma once

#include <QCoro/QCoroTask>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace mirelo {

// One run of a task whose result many callers await: it starts at construction, and every
// result() (before or after it ends) gives the same value or rethrows the same failure.
template <typename T> class SharedTask {
public:
    explicit SharedTask(QCoro::Task<T> task) : _state(std::make_shared<State>()) {
        run(_state, std::move(task));
    }

    QCoro::Task<T> result() const {
        const std::shared_ptr<State> state = _state;
        co_await Awaiter{state.get()};
        if (state->error) {
            std::rethrow_exception(state->error);
        }
        // A copy: every caller gets the value, and QCoro moves from what it is given.
        co_return T(*state->value);
    }

    bool isDone() const { return _state->done; }

private:
    struct State {
        std::optional<T> value;
        std::exception_ptr error;
        bool done = false;
        std::vector<std::coroutine_handle<>> waiters;
    };

    struct Awaiter {
        State* state;
        bool await_ready() const noexcept { return state->done; }
        void await_suspend(std::coroutine_handle<> waiter) { state->waiters.push_back(waiter); }
        void await_resume() const noexcept {}
    };

    static QCoro::Task<> run(std::shared_ptr<State> state, QCoro::Task<T> task) {
        try {
            state->value = co_await std::move(task);
        } catch (...) {
            state->error = std::current_exception();
        }
        state->done = true;
        const auto waiters = std::move(state->waiters);
        for (std::coroutine_handle<> waiter : waiters) {
            waiter.resume();
        }
    }

    std::shared_ptr<State> _state;
};

} // namespace mirelo
