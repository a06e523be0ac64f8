#pragma once

#include "core/failure.h"

#include <QCoroTask>
#include <optional>

namespace mirelo::test {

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
