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

// QCoro::waitFor never returns from a task that throws: the task runs inside one that catches.
template <typename T> QCoro::Task<std::optional<Failure>> caught(QCoro::Task<T> run) {
    try {
        co_await std::move(run);
    } catch (const Failure& failure) {
        co_return failure;
    }
    co_return std::nullopt;
}

// The failure `run` ends with, nothing when it succeeds.
template <typename T> std::optional<Failure> failureOf(QCoro::Task<T> run) {
    return QCoro::waitFor(caught(std::move(run)));
}

} // namespace mirelo::test
