#include "fakes/static_media_server.h"

#include <QFile>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

namespace mirelo::test {

StaticMediaServer::StaticMediaServer() {
    _server.listen(QHostAddress::LocalHost);
    connect(&_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = _server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                if (!socket->canReadLine() || socket->property("answered").toBool()) {
                    return;
                }
                const QByteArray head = socket->peek(64 * 1024);
                if (!head.contains("\r\n\r\n")) {
                    return;
                }
                Request request;
                const QList<QByteArray> lines = head.left(head.indexOf("\r\n\r\n")).split('\n');
                request.path = lines.value(0).split(' ').value(1);
                for (qsizetype i = 1; i < lines.size(); ++i) {
                    const qsizetype colon = lines[i].indexOf(':');
                    if (colon > 0) {
                        request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                               lines[i].mid(colon + 1).trimmed());
                    }
                }
                socket->setProperty("answered", true);
                _requests.append(request);
                answer(*socket, request);
            });
        }
    });
}

void StaticMediaServer::serve(const QByteArray& path, const QString& file) {
    _files.insert(path, file);
}

void StaticMediaServer::trickle(const QByteArray& path, const QString& file,
                                qint64 bytesPerSecond) {
    _files.insert(path, file);
    _trickleRates.insert(path, bytesPerSecond);
}

QString StaticMediaServer::address(const QByteArray& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2")
        .arg(_server.serverPort())
        .arg(QString::fromLatin1(path));
}

void StaticMediaServer::answer(QTcpSocket& socket, const Request& request) {
    QFile file(_files.value(request.path));
    if (!_files.contains(request.path) || !file.open(QIODevice::ReadOnly)) {
        socket.write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket.disconnectFromHost();
        return;
    }
    const QByteArray content = file.readAll();
    if (_trickleRates.contains(request.path)) {
        trickleAnswer(socket, content, _trickleRates.value(request.path));
        return;
    }
    const qint64 size = content.size();
    qint64 first = 0;
    qint64 last = size - 1;
    const auto range = QRegularExpression(QStringLiteral("^bytes=(\\d+)-(\\d*)$"))
                           .match(QString::fromLatin1(request.headers.value("range")));
    if (range.hasMatch()) {
        first = range.captured(1).toLongLong();
        if (!range.captured(2).isEmpty()) {
            last = std::min(last, range.captured(2).toLongLong());
        }
    }
    QByteArray head = range.hasMatch() ? "HTTP/1.1 206 Partial Content\r\n" : "HTTP/1.1 200 OK\r\n";
    head += "Content-Type: video/mp4\r\nAccept-Ranges: bytes\r\nConnection: close\r\n";
    if (range.hasMatch()) {
        head += QStringLiteral("Content-Range: bytes %1-%2/%3\r\n")
                    .arg(first)
                    .arg(last)
                    .arg(size)
                    .toLatin1();
    }
    head +=
        "Content-Length: " + QByteArray::number(std::max<qint64>(0, last - first + 1)) + "\r\n\r\n";
    socket.write(head);
    socket.write(content.mid(first, std::max<qint64>(0, last - first + 1)));
    socket.disconnectFromHost();
}

void StaticMediaServer::trickleAnswer(QTcpSocket& socket, const QByteArray& content,
                                      qint64 bytesPerSecond) {
    socket.write("HTTP/1.1 200 OK\r\nContent-Type: video/mp4\r\nConnection: close\r\n"
                 "Content-Length: " +
                 QByteArray::number(content.size()) + "\r\n\r\n");
    constexpr int ticksPerSecond = 10;
    auto* pace = new QTimer(&socket);
    auto sent = std::make_shared<qint64>(0);
    connect(pace, &QTimer::timeout, &socket, [&socket, content, bytesPerSecond, pace, sent] {
        const QByteArray chunk = content.mid(*sent, bytesPerSecond / ticksPerSecond);
        *sent += chunk.size();
        socket.write(chunk);
        if (*sent >= content.size()) {
            pace->stop();
            socket.disconnectFromHost();
        }
    });
    pace->start(1000 / ticksPerSecond);
}

} // namespace mirelo::test
