#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>
#include <chrono>
#include <functional>
#include <memory>

namespace mirelo::test {

struct FakeRequest {
    QByteArray method;
    QString path;
    QUrlQuery query;
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
};

struct FakeAnswer {
    int status = 200;
    QByteArray contentType = "application/json; charset=UTF-8";
    QByteArray body;
    // Wait before answering (an answer slower than the client's time limit).
    std::chrono::milliseconds delay{0};
    // Close the connection in the middle of the answer.
    bool dropConnection = false;
    // Headers beyond Content-Type, Content-Length and Connection.
    QList<std::pair<QByteArray, QByteArray>> extraHeaders;

    static FakeAnswer json(QByteArray body, int status = 200);
};

// A small HTTP/1.1 server on 127.0.0.1 that answers each path with a handler and keeps every
// request it received, to play YouTube, SponsorBlock or any other outside host in tests.
class FakeWebServer : public QObject {
public:
    using Handler = std::function<FakeAnswer(const FakeRequest&)>;

    explicit FakeWebServer(quint16 port = 0);

    // Listens again on a new port, over TLS with this certificate and key (plain HTTP no longer
    // answers); baseUrl() then starts with https.
    void serveOverTls(const QSslConfiguration& tls);

    QUrl baseUrl() const;
    quint16 port() const { return _server->serverPort(); }

    // Answers requests for `path` (without the query); unknown paths get 404.
    void on(const QString& path, Handler handler);
    void on(const QString& path, FakeAnswer answer);

    const QList<FakeRequest>& requests() const { return _requests; }
    // Every request is kept for requests(); a benchmark making thousands turns this off.
    bool keepRequests = true;
    int requestCount(const QString& path) const;

private:
    void _accept();
    void _answer(class QTcpSocket* socket, const FakeAnswer& answer);

    std::unique_ptr<QTcpServer> _server;
    QHash<QString, Handler> _handlers;
    QList<FakeRequest> _requests;
};

} // namespace mirelo::test
