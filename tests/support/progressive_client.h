#pragma once

#include "support/eventually.h"

#include <QByteArray>
#include <QCoroNetwork>
#include <QCoroSignal>
#include <QCoroTask>
#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTcpSocket>
#include <functional>

namespace mirelo::test {

struct HttpResponse {
    int status = 0; // 0 when no answer came
    QList<QNetworkReply::RawHeaderPair> headers;
    QByteArray body;

    QByteArray header(const QByteArray& name) const {
        for (const auto& [key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0) {
                return value;
            }
        }
        return {};
    }
};

// A real HTTP client (Qt's) for the loopback server.
class HttpClient {
public:
    HttpClient() { _network.setProxy(QNetworkProxy::NoProxy); }

    QCoro::Task<HttpResponse> fetch(QString url, QByteArray range = {}, QByteArray method = "GET") {
        QNetworkRequest request{QUrl(url)};
        if (!range.isEmpty()) {
            request.setRawHeader("Range", range);
        }
        QNetworkReply* reply = _network.sendCustomRequest(request, method);
        co_await reply;
        HttpResponse response;
        response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        response.headers = reply->rawHeaderPairs();
        response.body = reply->readAll();
        reply->deleteLater();
        co_return response;
    }

private:
    QNetworkAccessManager _network;
};

// Sends `request` over a plain socket, `bytesPerWrite` at a time with `pause` between writes,
// and returns everything the server sent until it closed.
inline QCoro::Task<QByteArray> rawExchange(quint16 port, QByteArray request,
                                           qsizetype bytesPerWrite = 1 << 20,
                                           std::chrono::milliseconds pause = {}) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!co_await qCoro(socket).waitForConnected(std::chrono::seconds(20))) {
        co_return QByteArray();
    }
    for (qsizetype at = 0; at < request.size(); at += bytesPerWrite) {
        socket.write(request.mid(at, bytesPerWrite));
        socket.flush();
        if (pause.count() > 0) {
            co_await QCoro::sleepFor(pause);
        }
    }
    QByteArray received;
    const QDeadlineTimer patience(std::chrono::seconds(30));
    while (socket.state() == QAbstractSocket::ConnectedState && !patience.hasExpired()) {
        co_await qCoro(socket).waitForReadyRead(std::chrono::milliseconds(200));
        received += socket.readAll();
    }
    received += socket.readAll();
    co_return received;
}

// Lets the event loop run until `condition` holds; false after a generous wait.
inline bool waitUntil(const std::function<bool()>& condition) {
    return eventually(condition, std::chrono::seconds(20));
}

} // namespace mirelo::test
