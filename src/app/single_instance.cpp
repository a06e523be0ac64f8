#include "single_instance.h"

#include "core/json.h"
#include "core/log.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QThread>
#include <QWindow>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace mirelo {
namespace {

// Arguments travel as one line of JSON, answered by "ok".
constexpr qint64 maxMessageBytes = 64 * 1024;
constexpr std::chrono::seconds handOverPatience{10};
constexpr std::chrono::milliseconds retryInterval{100};

QByteArray encodeArguments(const QStringList& arguments) {
    Json list = Json::array();
    for (const QString& argument : arguments) {
        list.push_back(stdString(argument));
    }
    return QByteArray::fromStdString(list.dump()) + '\n';
}

std::optional<QStringList> decodeArguments(const QByteArray& line) {
    const std::optional<Json> parsed = parseJson(QString::fromUtf8(line));
    if (!parsed || !parsed->is_array()) {
        return std::nullopt;
    }
    QStringList arguments;
    for (const Json& item : *parsed) {
        if (!item.is_string()) {
            return std::nullopt;
        }
        arguments.append(qs(item.get<std::string>()));
    }
    return arguments;
}

} // namespace

SingleInstance::SingleInstance(const QString& dataFolder, QObject* parent)
    : QObject(parent), _names(instanceNames(dataFolder)), _lock(_names.lockFile) {
    // Held for the whole run: never taken for a stale lock because of its age.
    _lock.setStaleLockTime(0);
    connect(&_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = _server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, socket,
                    [this, socket] { _readArguments(socket); });
        }
    });
}

SingleInstance::Claim SingleInstance::claim(const QStringList& arguments) {
    const QDeadlineTimer patience(handOverPatience);
    for (;;) {
        if (_lock.tryLock(0)) {
            _listen();
            return Claim::run;
        }
        // A running one may be starting and not listen yet: asked again until it answers.
        if (_handOver(arguments)) {
            Log::line(QStringLiteral("[STARTUP] Mirelo already runs: arguments handed over"));
            return Claim::handedOver;
        }
        if (_lock.error() != QLockFile::LockFailedError) {
            Log::line(
                QStringLiteral("[STARTUP] instance lock unavailable (%1): starting without it")
                    .arg(_names.lockFile));
            _listen();
            return Claim::run;
        }
        if (patience.hasExpired()) {
            Log::line(QStringLiteral("[STARTUP] another Mirelo holds the instance lock and does "
                                     "not answer: not starting"));
            return Claim::noAnswer;
        }
        QThread::msleep(static_cast<unsigned long>(retryInterval.count()));
    }
}

void SingleInstance::raiseOnArguments(QWindow* window) {
    connect(this, &SingleInstance::argumentsReceived, window, [window] {
        window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
        window->show();
        window->raise();
        window->requestActivate();
    });
}

void SingleInstance::_listen() {
    // Left by a run that ended without closing it; the lock says nobody uses it now.
    QLocalServer::removeServer(_names.serverName);
    _server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!_server.listen(_names.serverName)) {
        Log::line(QStringLiteral("[STARTUP] a second start cannot reach this one: %1")
                      .arg(_server.errorString()));
    }
}

void SingleInstance::_readArguments(QLocalSocket* socket) {
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > maxMessageBytes) {
            socket->abort();
        }
        return;
    }
    const std::optional<QStringList> arguments = decodeArguments(socket->readLine(maxMessageBytes));
    if (!arguments) {
        socket->abort();
        return;
    }
    socket->write("ok\n");
    socket->disconnectFromServer();
    Log::line(QStringLiteral("[STARTUP] arguments from a second start: %1")
                  .arg(arguments->join(QLatin1Char(' '))));
    emit argumentsReceived(*arguments);
}

bool SingleInstance::_handOver(const QStringList& arguments) {
    QLocalSocket socket;
    socket.connectToServer(_names.serverName);
    if (!socket.waitForConnected(1000)) {
        return false;
    }
#ifdef Q_OS_WIN
    // Lets the running window come to the front: only the process in the foreground may.
    AllowSetForegroundWindow(ASFW_ANY);
#endif
    socket.write(encodeArguments(arguments));
    if (!socket.waitForBytesWritten(5000)) {
        return false;
    }
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(5000)) {
            return false;
        }
    }
    return socket.readLine().trimmed() == "ok";
}

} // namespace mirelo
