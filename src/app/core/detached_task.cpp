#include "core/detached_task.h"

#include "core/log.h"

#include <optional>

namespace mirelo {

DetachedTaskFailures& DetachedTaskFailures::instance() {
    static DetachedTaskFailures failures;
    return failures;
}

namespace detail {

QCoro::Task<> watchDetached(QCoro::Task<> task, QPointer<QObject> context, QString what,
                            DetachedFailureHandler onFailure) {
    const bool hadContext = context;
    std::optional<Failure> failure;
    QString userMessage;
    try {
        co_await std::move(task);
        co_return;
    } catch (const Failure& error) {
        failure = error;
        userMessage = error.message();
    } catch (const std::exception& error) {
        failure = Failure(FailureKind::other, describeError(error));
        userMessage = QStringLiteral("%1 a échoué.").arg(what);
    } catch (...) {
        failure = Failure(FailureKind::other, QStringLiteral("erreur inconnue"));
        userMessage = QStringLiteral("%1 a échoué.").arg(what);
    }
    Log::line(QStringLiteral("[TASK] %1 a échoué : %2").arg(what, failure->message()));
    emit DetachedTaskFailures::instance().failed(what, userMessage);
    if (onFailure && (!hadContext || context)) {
        onFailure(*failure);
    }
}

} // namespace detail
} // namespace mirelo
