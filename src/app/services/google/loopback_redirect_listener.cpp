#include "services/google/loopback_redirect_listener.h"

#include "core/first_event_wait.h"

#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace mirelo {
namespace {

const QByteArray donePage = QByteArrayLiteral(
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>Mirelo</title></head>"
    "<body style=\"background:#111;color:#fff;font-family:'Segoe UI',Arial,sans-serif;"
    "padding:40px\"><h2>Connexion termin\xc3\xa9"
    "e</h2>"
    "<p>Tu peux fermer cet onglet et revenir dans Mirelo.</p></body></html>");

// The bytes a socket still has to send once its answer is written; an unread peer gets this long.
constexpr std::chrono::seconds answerFlushLimit{5};

} // namespace

LoopbackRedirectListener::LoopbackRedirectListener() {
    connect(&_server, &QTcpServer::newConnection, this, &LoopbackRedirectListener::_accept);
}

LoopbackRedirectListener::~LoopbackRedirectListener() {
    close();
}

bool LoopbackRedirectListener::listen() {
    if (!_server.listen(QHostAddress::LocalHost, 0)) {
        return false;
    }
    _port = _server.serverPort();
    return true;
}

QString LoopbackRedirectListener::redirectUri() const {
    return QStringLiteral("http://127.0.0.1:%1/").arg(_port);
}

QCoro::Task<std::optional<QHash<QString, QString>>>
LoopbackRedirectListener::waitForRedirect(std::chrono::milliseconds limit) {
    PendingWait wait(limit);
    _wait = &wait;
    if (_parameters) {
        wait.finish(true);
    }
    co_await wait;
    _wait = nullptr;
    close();
    const std::optional<QHash<QString, QString>> parameters = _parameters;
    co_return parameters;
}

void LoopbackRedirectListener::close() {
    _server.close();
    for (const QPointer<QTcpSocket>& socket : std::as_const(_connections)) {
        if (socket) {
            socket->abort();
            socket->deleteLater();
        }
    }
    _connections.clear();
}

void LoopbackRedirectListener::_accept() {
    while (QTcpSocket* socket = _server.nextPendingConnection()) {
        _connections.removeAll(nullptr);
        if (_parameters || _connections.size() >= maxConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        _connections.append(socket);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { _read(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void LoopbackRedirectListener::_read(QTcpSocket* socket) {
    if (_parameters) {
        return;
    }
    const QByteArray received = socket->peek(maxHeaderBytes + 4);
    const qsizetype headerEnd = received.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        if (received.size() > maxHeaderBytes) {
            socket->abort();
        }
        return;
    }
    const QByteArray requestLine = received.left(received.indexOf("\r\n"));
    const QList<QByteArray> parts = requestLine.split(' ');
    _parameters = queryParameters(parts.size() >= 2 ? parts.at(1) : QByteArray());
    _answer(socket);
    close();
    if (_wait) {
        _wait->finish(true);
    }
}

void LoopbackRedirectListener::_answer(QTcpSocket* socket) {
    // The answer outlives the listener: the socket leaves it and goes once its bytes are out.
    _connections.removeAll(socket);
    socket->disconnect(this);
    socket->setParent(nullptr);
    QTimer::singleShot(answerFlushLimit, socket, [socket] { socket->abort(); });
    socket->write("HTTP/1.1 200 OK\r\n"
                  "Content-Type: text/html; charset=utf-8\r\n"
                  "Content-Length: " +
                  QByteArray::number(donePage.size()) +
                  "\r\n"
                  "Cache-Control: no-store\r\n"
                  "Connection: close\r\n\r\n");
    socket->write(donePage);
    socket->disconnectFromHost();
}

QHash<QString, QString> LoopbackRedirectListener::queryParameters(const QByteArray& target) {
    QHash<QString, QString> parameters;
    const qsizetype mark = target.indexOf('?');
    if (mark < 0) {
        return parameters;
    }
    QByteArray query = target.mid(mark + 1);
    const qsizetype fragment = query.indexOf('#');
    if (fragment >= 0) {
        query.truncate(fragment);
    }
    for (const QByteArray& pair : query.split('&')) {
        if (pair.isEmpty()) {
            continue;
        }
        const qsizetype equals = pair.indexOf('=');
        const auto decoded = [](QByteArray text) {
            return QString::fromUtf8(QByteArray::fromPercentEncoding(text.replace('+', ' ')));
        };
        const QString name = decoded(equals < 0 ? pair : pair.left(equals));
        if (!parameters.contains(name)) {
            parameters.insert(name, equals < 0 ? QString() : decoded(pair.mid(equals + 1)));
        }
    }
    return parameters;
}

} // namespace mirelo
