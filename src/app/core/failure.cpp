#include "core/failure.h"

namespace mirelo {

Failure::Failure(FailureKind kind, QString message)
    : _kind(kind), _message(std::move(message)), _utf8(_message.toUtf8()) {}

QString failureKindName(FailureKind kind) {
    switch (kind) {
    case FailureKind::requestLimit:
        return QStringLiteral("requestLimit");
    case FailureKind::transient:
        return QStringLiteral("transient");
    case FailureKind::fatal:
        return QStringLiteral("fatal");
    case FailureKind::network:
        return QStringLiteral("network");
    case FailureKind::timeout:
        return QStringLiteral("timeout");
    case FailureKind::unavailable:
        return QStringLiteral("unavailable");
    case FailureKind::other:
        break;
    }
    return QStringLiteral("other");
}

QString describeError(const std::exception& error) {
    if (const auto* failure = dynamic_cast<const Failure*>(&error)) {
        return failure->message();
    }
    return QString::fromUtf8(error.what());
}

} // namespace mirelo
