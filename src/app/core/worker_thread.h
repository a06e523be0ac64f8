#pragma once

#include "core/failure.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace mirelo {

namespace detail {

template <typename Value> struct WorkerOutcome {
    std::optional<Value> value;
    std::optional<Failure> failure;
};

} // namespace detail

// Runs `work` on a thread of Qt's global pool and resumes on the calling thread once it has
// returned: for reading, parsing or writing a whole file, which would otherwise stop the window.
// `work` must own everything it touches (capture by value) and touch no service. A Failure it
// throws is thrown here again; any other exception becomes a Failure of kind other. Callers
// name the callable they pass rather than writing it in the co_await expression (see below).
template <typename Work>
auto onWorkerThread(Work work) -> QCoro::Task<std::invoke_result_t<Work&>> {
    using Result = std::invoke_result_t<Work&>;
    using Value = std::conditional_t<std::is_void_v<Result>, std::monostate, Result>;
    using Outcome = detail::WorkerOutcome<Value>;
    // Named, not temporaries: GCC 12 may destroy twice a temporary with a destructor in a
    // co_await expression.
    auto run = [work = std::move(work)]() mutable {
        Outcome result;
        try {
            if constexpr (std::is_void_v<Result>) {
                work();
                result.value.emplace();
            } else {
                result.value.emplace(work());
            }
        } catch (const Failure& failure) {
            result.failure = failure;
        } catch (const std::exception& error) {
            result.failure = Failure(FailureKind::other, describeError(error));
        }
        return result;
    };
    const QFuture<Outcome> future = QtConcurrent::run(std::move(run));
    Outcome outcome = co_await future;
    if (outcome.failure) {
        throw *outcome.failure;
    }
    if constexpr (!std::is_void_v<Result>) {
        co_return std::move(*outcome.value);
    }
}

} // namespace mirelo
