#include "fakes/fake_web_server.h"

#include <QPointer>
#include <QSslServer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

namespace mirelo::test {
namespace {

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 404:
        return "Not Found";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// Parses one complete request from `buffer`; false while more bytes are needed.
bool parseRequest(const QByteArray& buffer, FakeRequest& request) {
    const int headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        return false;
    }
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
    request.method = start.value(0);
    const QUrl target(QString::fromUtf8(start.value(1)));
    request.path = target.path();
    request.query = QUrlQuery(target);
    qsizetype length = 0;
    for (int i = 1; i < lines.size(); ++i) {
        const int colon = lines[i].indexOf(':');
        if (colon > 0) {
            const QByteArray name = lines[i].left(colon).trimmed().toLower();
            request.headers.insert(name, lines[i].mid(colon + 1).trimmed());
            if (name == "content-length") {
                length = lines[i].mid(colon + 1).trimmed().toLongLong();
            }
        }
    }
    if (buffer.size() < headerEnd + 4 + length) {
        return false;
    }
    request.body = buffer.mid(headerEnd + 4, length);
    return true;
}

} // namespace

FakeAnswer FakeAnswer::json(QByteArray body, int status) {
    FakeAnswer answer;
    answer.status = status;
    answer.body = std::move(body);
    return answer;
}

FakeWebServer::FakeWebServer(quint16 port) : _server(std::make_unique<QTcpServer>()) {
    _server->listen(QHostAddress::LocalHost, port);
    connect(_server.get(), &QTcpServer::newConnection, this, &FakeWebServer::_accept);
}

void FakeWebServer::serveOverTls(const QSslConfiguration& tls) {
    auto server = std::make_unique<QSslServer>();
    server->setSslConfiguration(tls);
    server->listen(QHostAddress::LocalHost);
    // A connection is handed over once its handshake is done.
    connect(server.get(), &QSslServer::pendingConnectionAvailable, this, &FakeWebServer::_accept);
    _server = std::move(server);
}

QUrl FakeWebServer::baseUrl() const {
    const bool tls = qobject_cast<QSslServer*>(_server.get()) != nullptr;
    return QUrl(QStringLiteral("%1://127.0.0.1:%2")
                    .arg(tls ? QStringLiteral("https") : QStringLiteral("http"))
                    .arg(_server->serverPort()));
}

void FakeWebServer::on(const QString& path, Handler handler) {
    _handlers.insert(path, std::move(handler));
}

void FakeWebServer::on(const QString& path, FakeAnswer answer) {
    on(path, [answer](const FakeRequest&) { return answer; });
}

int FakeWebServer::requestCount(const QString& path) const {
    int count = 0;
    for (const FakeRequest& request : _requests) {
        count += request.path == path ? 1 : 0;
    }
    return count;
}

void FakeWebServer::_accept() {
    while (QTcpSocket* socket = _server->nextPendingConnection()) {
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            FakeRequest request;
            if (!parseRequest(*buffer, request)) {
                return;
            }
            buffer->clear();
            if (keepRequests) {
                _requests.append(request);
            }
            const auto handler = _handlers.constFind(request.path);
            FakeAnswer answer;
            if (handler == _handlers.constEnd()) {
                answer = FakeAnswer::json("{\"error\":\"not found\"}", 404);
            } else {
                answer = (*handler)(request);
            }
            if (answer.delay.count() > 0) {
                QPointer<QTcpSocket> guard(socket);
                QTimer::singleShot(answer.delay, this, [this, guard, answer] {
                    if (guard) {
                        _answer(guard, answer);
                    }
                });
            } else {
                _answer(socket, answer);
            }
        });
    }
}

void FakeWebServer::_answer(QTcpSocket* socket, const FakeAnswer& answer) {
    if (answer.dropConnection) {
        // Headers and the start of a body, then the connection closes mid-answer.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                      "Content-Length: 4096\r\n\r\n{\"contents\":");
        socket->disconnectFromHost();
        return;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' +
                      reasonPhrase(answer.status) + "\r\n";
    head += "Content-Type: " + answer.contentType + "\r\n";
    head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    for (const auto& [name, value] : answer.extraHeaders) {
        head += name + ": " + value + "\r\n";
    }
    head += "Connection: close\r\n\r\n";
    socket->write(head);
    socket->write(answer.body);
    socket->disconnectFromHost();
}

} // namespace mirelo::test
