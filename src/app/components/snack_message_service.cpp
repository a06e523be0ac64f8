#include "components/snack_message_service.h"

#include <utility>

namespace mirelo {

SnackMessageService& SnackMessageService::instance() {
    static SnackMessageService service(nullptr);
    return service;
}

SnackMessageService::SnackMessageService(QObject* parent) : QObject(parent) {
    _expiry.setSingleShot(true);
    connect(&_expiry, &QTimer::timeout, this, &SnackMessageService::hideCurrent);
}

void SnackMessageService::show(const QString& text, std::chrono::milliseconds duration) {
    _present(text, {}, {}, duration);
}

void SnackMessageService::showWithAction(const QString& text, const QString& actionLabel,
                                         std::function<void()> action,
                                         std::chrono::milliseconds duration) {
    _present(text, actionLabel, std::move(action), duration);
}

void SnackMessageService::hideCurrent() {
    _expiry.stop();
    _action = nullptr;
    if (!_visible) {
        return;
    }
    _visible = false;
    emit messageChanged();
}

void SnackMessageService::triggerAction() {
    if (!_visible || !_action) {
        return;
    }
    // Closed before the action runs, so that a message the action shows stays up.
    const std::function<void()> action = std::exchange(_action, nullptr);
    hideCurrent();
    action();
}

void SnackMessageService::_present(const QString& text, const QString& actionLabel,
                                   std::function<void()> action,
                                   std::chrono::milliseconds duration) {
    _expiry.stop();
    _text = text;
    _actionLabel = actionLabel;
    _action = std::move(action);
    _visible = true;
    ++_serial;
    _expiry.start(duration);
    emit messageChanged();
    emit shown(text, duration);
}

} // namespace mirelo
