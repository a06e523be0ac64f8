#pragma once

#include "core/failure.h"

#include <QCoro/QCoroTask>
#include <optional>

namespace mirelo::test {

// What a task ended with: its value or the Failure it threw.
template <typename T> struct Outcome {
    std::optional<T> value;
    std::optional<Failure> failure;

    FailureKind kind() const { return failure ? failure->kind() : FailureKind::other; }
};

namespace detail {
template <typename T> QCoro::Task<Outcome<T>> capture(QCoro::Task<T> task) {
    Outcome<T> outcome;
    try {
        outcome.value = co_await std::move(task);
    } catch (const Failure& failure) {
        outcome.failure = failure;
    }
    co_return outcome;
}
} // namespace detail

// Runs the task to its end in a nested event loop.
template <typename T> Outcome<T> runToEnd(QCoro::Task<T> task) {
    return QCoro::waitFor(detail::capture(std::move(task)));
}

} // namespace mirelo::test
