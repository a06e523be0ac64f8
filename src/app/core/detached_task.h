#pragma once

#include "core/failure.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <type_traits>

namespace mirelo {

// Where the failures of tasks nobody awaits are told, so that none is silently lost: besides
// the log line, whoever shows messages to the user listens here.
class DetachedTaskFailures : public QObject {
    Q_OBJECT

public:
    static DetachedTaskFailures& instance();

signals:
    // `what` names the task ("Recherche"); `message` is meant for the user: the Failure's own
    // message, or "{what} a échoué." for any other error.
    void failed(const QString& what, const QString& message);
};

using DetachedFailureHandler = std::function<void(const Failure& failure)>;

namespace detail {

QCoro::Task<> watchDetached(QCoro::Task<> task, QPointer<QObject> context, QString what,
                            DetachedFailureHandler onFailure);

template <typename T> QCoro::Task<> withoutValue(QCoro::Task<T> task) {
    co_await std::move(task);
}

} // namespace detail

// Starts `task`, which nobody awaits (a user action, a write that runs on by itself). When it
// fails, the failure is logged ("[TASK] {what} a échoué : {message}"), told through
// DetachedTaskFailures and handed to `onFailure` if `context` still exists then.
template <typename T>
void detached(QCoro::Task<T> task, QObject* context, QString what,
              DetachedFailureHandler onFailure = {}) {
    if constexpr (std::is_void_v<T>) {
        detail::watchDetached(std::move(task), context, std::move(what), std::move(onFailure));
    } else {
        detail::watchDetached(detail::withoutValue(std::move(task)), context, std::move(what),
                              std::move(onFailure));
    }
}

} // namespace mirelo
