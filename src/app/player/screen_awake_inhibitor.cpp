#include "screen_awake_inhibitor.h"

#include "core/log.h"

#ifdef Q_OS_WIN
#include <windows.h>
#elif defined(MIRELO_HAS_DBUS)
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#endif

namespace mirelo {

ScreenAwakeInhibitor::ScreenAwakeInhibitor(ScreenSaverAddress address, QObject* parent)
    : QObject(parent), _address(std::move(address)) {}

ScreenAwakeInhibitor::~ScreenAwakeInhibitor() {
    if (_wanted) {
        _wanted = false;
        _release();
    }
}

void ScreenAwakeInhibitor::setInhibited(bool inhibited) {
    if (_wanted == inhibited) {
        return;
    }
    _wanted = inhibited;
    if (inhibited) {
        _inhibit();
    } else {
        _release();
    }
}

#ifdef Q_OS_WIN

void ScreenAwakeInhibitor::_inhibit() {
    SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED);
    emit applied(true);
}

void ScreenAwakeInhibitor::_release() {
    SetThreadExecutionState(ES_CONTINUOUS);
    emit applied(false);
}

#elif defined(MIRELO_HAS_DBUS)

namespace {

QDBusMessage screenSaverCall(const ScreenSaverAddress& address, const QString& method) {
    return QDBusMessage::createMethodCall(address.service, address.path, address.interface, method);
}

void sendUnInhibit(const ScreenSaverAddress& address, uint cookie) {
    QDBusMessage call = screenSaverCall(address, QStringLiteral("UnInhibit"));
    call << cookie;
    // Nobody waits for the answer: a screen saver that went away has dropped the inhibition.
    QDBusConnection::sessionBus().asyncCall(call);
}

} // namespace

void ScreenAwakeInhibitor::_inhibit() {
    if (_inhibitPending || _cookie) {
        return;
    }
    QDBusMessage call = screenSaverCall(_address, QStringLiteral("Inhibit"));
    call << QStringLiteral("Mirelo") << QStringLiteral("Lecture d’une vidéo");
    _inhibitPending = true;
    // Not a child of the inhibitor: a cookie that arrives after it has gone is still given back.
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call));
    connect(watcher, &QDBusPendingCallWatcher::finished,
            [self = QPointer<ScreenAwakeInhibitor>(this),
             address = _address](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<uint> reply = *finished;
                if (reply.isError()) {
                    Log::line(QStringLiteral("[YT-PLAYER] display not kept awake: %1")
                                  .arg(reply.error().message()));
                    if (self) {
                        self->_inhibitPending = false;
                    }
                    return;
                }
                if (!self) {
                    sendUnInhibit(address, reply.value());
                    return;
                }
                self->_inhibitPending = false;
                self->_cookie = reply.value();
                if (self->_wanted) {
                    emit self->applied(true);
                } else {
                    self->_release();
                }
            });
}

void ScreenAwakeInhibitor::_release() {
    if (!_cookie) {
        return;
    }
    sendUnInhibit(_address, *_cookie);
    _cookie.reset();
    emit applied(false);
}

#else

void ScreenAwakeInhibitor::_inhibit() {}

void ScreenAwakeInhibitor::_release() {}

#endif

} // namespace mirelo
