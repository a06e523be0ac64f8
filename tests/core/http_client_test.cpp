#include "core/http_client.h"

#include "core/failure.h"
#include "fakes/fake_web_server.h"
#include "support/eventually.h"
#include "support/qt_printers.h"
#include "support/task_outcome.h"

#include <QFile>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>

using namespace mirelo;
using namespace mirelo::test;
using namespace std::chrono_literals;

namespace {

// Answers every request with a JSON-looking body of `bodyBytes` (without end when nothing),
// announcing its length or not, 64 KiB every millisecond; counts what it wrote.
class LongAnswerServer : public QObject {
public:
    LongAnswerServer(std::optional<qint64> bodyBytes, bool announced)
        : _bodyBytes(bodyBytes), _announced(announced) {
        _server.listen(QHostAddress::LocalHost);
        connect(&_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* socket = _server.nextPendingConnection();
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                socket->readAll();
                if (!_pace.isActive()) {
                    _answer(socket);
                }
            });
        });
    }

    QUrl url() const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(_server.serverPort()));
    }
    qint64 written() const { return _written; }
    bool answerEnded() const { return _ended; }

private:
    void _answer(QTcpSocket* socket) {
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
        if (_announced) {
            head +=
                "Content-Length: " + QByteArray::number(_bodyBytes.value_or(200'000'000)) + "\r\n";
        }
        socket->write(head + "Connection: close\r\n\r\n");
        const QPointer<QTcpSocket> guard(socket);
        connect(&_pace, &QTimer::timeout, this, [this, guard] {
            if (!guard || guard->state() != QAbstractSocket::ConnectedState) {
                _pace.stop();
                _ended = true;
                return;
            }
            qint64 piece = 64 * 1024;
            if (_bodyBytes) {
                piece = std::min(piece, *_bodyBytes - _written);
            }
            guard->write(QByteArray(piece, ' '));
            _written += piece;
            if (_bodyBytes && _written == *_bodyBytes) {
                guard->disconnectFromHost();
            }
        });
        _pace.start(1ms);
    }

    QTcpServer _server;
    QTimer _pace;
    std::optional<qint64> _bodyBytes;
    bool _announced;
    qint64 _written = 0;
    bool _ended = false;
};

} // namespace

TEST(HttpClientTest, RefusesAnAnswerPastItsBoundAndStopsReadingIt) {
    constexpr qint64 bound = 1024 * 1024;
    const struct {
        std::optional<qint64> bodyBytes;
        bool announced;
        bool accepted;
    } cases[] = {
        {std::nullopt, false, false}, {std::nullopt, true, false}, {bound + 1, false, false},
        {bound, true, true},          {bound, false, true},
    };
    for (const auto& c : cases) {
        LongAnswerServer server(c.bodyBytes, c.announced);
        HttpClient client;
        HttpRequest request;
        request.url = server.url();
        request.maxBodyBytes = bound;
        request.timeLimit = 30s;

        const Outcome<HttpResponse> outcome = runToEnd(client.send(request));

        const std::string label = (c.bodyBytes ? std::to_string(*c.bodyBytes) : "endless") +
                                  (c.announced ? " announced" : "");
        if (c.accepted) {
            ASSERT_TRUE(outcome.value) << label;
            EXPECT_EQ(outcome.value->body.size(), bound);
            continue;
        }
        ASSERT_TRUE(outcome.failure) << label;
        EXPECT_EQ(outcome.failure->kind(), FailureKind::fatal) << label;
        EXPECT_EQ(outcome.failure->message(),
                  "La réponse de 127.0.0.1 dépasse 1 Mio : elle est refusée.");
        // The connection is closed: the server stops writing, well short of what it would have.
        EXPECT_TRUE(eventually([&server] { return server.answerEnded(); })) << label;
        EXPECT_LT(server.written(), 16 * bound) << label;
    }
}

namespace {

// Answers each request on the connection it came on, announcing nothing about keeping it open
// (HTTP/1.1 keeps it), with the number of the request as body; counts its connections. Like a
// server whose idle time-out passes, it can close each connection after its first answer, or
// close it without answering when a second request comes on it.
class KeepAliveServer : public QObject {
public:
    enum class Closing { never, afterFirstAnswer, onSecondRequest };

    explicit KeepAliveServer(Closing closing) : _closing(closing) {
        _server.listen(QHostAddress::LocalHost);
        connect(&_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* socket = _server.nextPendingConnection();
            ++_connections;
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket, answered = 0]() mutable {
                socket->setProperty("received",
                                    socket->property("received").toByteArray() + socket->readAll());
                QByteArray received = socket->property("received").toByteArray();
                qsizetype end;
                while ((end = received.indexOf("\r\n\r\n")) >= 0) {
                    received.remove(0, end + 4);
                    if (answered == 1 && _closing == Closing::onSecondRequest) {
                        socket->disconnectFromHost();
                        return;
                    }
                    const QByteArray body = QByteArray::number(++_answers);
                    socket->write(
                        "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                        QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    if (++answered == 1 && _closing == Closing::afterFirstAnswer) {
                        socket->disconnectFromHost();
                        return;
                    }
                }
                socket->setProperty("received", received);
            });
        });
    }

    QUrl url() const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(_server.serverPort()));
    }
    int connections() const { return _connections; }

private:
    QTcpServer _server;
    Closing _closing;
    int _connections = 0;
    int _answers = 0;
};

} // namespace

// A client keeps its connection open between requests, and a kept connection the server has
// closed meanwhile, or closes as the next request comes, costs that request nothing.
TEST(HttpClientTest, ReusesItsConnectionAndGetsPastOneTheServerClosed) {
    const struct {
        KeepAliveServer::Closing closing;
        int connections;
        const char* label;
    } cases[] = {
        {KeepAliveServer::Closing::never, 1, "kept open"},
        {KeepAliveServer::Closing::afterFirstAnswer, 3, "closed after each answer"},
        {KeepAliveServer::Closing::onSecondRequest, 3, "closed as the next request comes"},
    };
    for (const auto& c : cases) {
        KeepAliveServer server(c.closing);
        HttpClient client;
        for (int i = 1; i <= 3; ++i) {
            HttpRequest request;
            request.url = server.url();
            const Outcome<HttpResponse> outcome = runToEnd(client.send(request));
            ASSERT_TRUE(outcome.value)
                << c.label << ", request " << i << ": " << outcome.failure->message().toStdString();
            EXPECT_EQ(outcome.value->body, QByteArray::number(i)) << c.label;
        }
        EXPECT_EQ(server.connections(), c.connections) << c.label;
    }
}

// The proxy variables are followed, but the loopback servers are always reached directly: a
// proxy that cannot reach them must not stand between the application and its own servers.
TEST(HttpClientTest, GoesThroughTheProxyOfTheVariablesExceptToLoopback) {
    KeepAliveServer proxy(KeepAliveServer::Closing::never);
    KeepAliveServer loopbackServer(KeepAliveServer::Closing::never);
    const QByteArray proxyAddress = proxy.url().toEncoded();
    qputenv("http_proxy", proxyAddress);
    qputenv("ALL_PROXY", proxyAddress);
    const struct {
        QUrl url;
        int proxyConnections;
        int serverConnections;
    } cases[] = {
        {QUrl(QStringLiteral("http://videos.mirelo.invalid/page")), 1, 0},
        {loopbackServer.url(), 1, 1},
        {QUrl(QStringLiteral("http://localhost:%1/").arg(loopbackServer.url().port())), 1, 2},
    };
    for (const auto& c : cases) {
        HttpClient client;
        HttpRequest request;
        request.url = c.url;
        const Outcome<HttpResponse> outcome = runToEnd(client.send(request));
        EXPECT_TRUE(outcome.value) << c.url.toString().toStdString();
        EXPECT_EQ(proxy.connections(), c.proxyConnections) << c.url.toString().toStdString();
        EXPECT_EQ(loopbackServer.connections(), c.serverConnections)
            << c.url.toString().toStdString();
    }
    qunsetenv("http_proxy");
    qunsetenv("ALL_PROXY");
}

namespace {

// Sends `request` and notes how it ended, and whether `closing` was set then.
QCoro::Task<> sendAndNote(HttpClient& client, HttpRequest request, const bool& closing,
                          std::optional<Failure>& failure, bool& ended, bool& endedClosing) {
    try {
        QCoro::Task<HttpResponse> sending = client.send(std::move(request));
        co_await std::move(sending);
    } catch (const Failure& thrown) {
        failure = thrown;
    }
    endedClosing = closing;
    ended = true;
}

} // namespace

TEST(HttpClientTest, ARequestRunningAtCloseOrDestructionFailsAfterIt) {
    FakeWebServer server;
    FakeAnswer slow = FakeAnswer::json("{}");
    slow.delay = 10s;
    server.on(QStringLiteral("/slow"), slow);
    for (const bool destroy : {false, true}) {
        auto client = std::make_unique<HttpClient>();
        const int asked = server.requestCount(QStringLiteral("/slow"));
        HttpRequest request;
        request.url = server.baseUrl().resolved(QUrl(QStringLiteral("/slow")));
        bool closing = false;
        bool ended = false;
        bool endedClosing = false;
        std::optional<Failure> failure;
        QCoro::Task<> sending =
            sendAndNote(*client, request, closing, failure, ended, endedClosing);
        ASSERT_TRUE(
            eventually([&] { return server.requestCount(QStringLiteral("/slow")) > asked; }));

        closing = true;
        if (destroy) {
            client.reset();
        } else {
            client->close();
        }
        closing = false;

        const char* label = destroy ? "destroyed" : "closed";
        EXPECT_FALSE(ended) << label;
        ASSERT_TRUE(eventually([&ended] { return ended; }, 1s)) << label;
        EXPECT_FALSE(endedClosing) << label;
        ASSERT_TRUE(failure) << label;
        EXPECT_EQ(failure->kind(), FailureKind::other) << label;
    }
}

namespace {

QString fixturePath(const char* name) {
    return QStringLiteral(MIRELO_FIXTURES_DIR "/tls/") + QLatin1String(name);
}

QByteArray fixture(const char* name) {
    QFile file(fixturePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The loopback certificate of the fixtures and its key, for a server.
QSslConfiguration loopbackTls() {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(fixture("loopback_certificate.pem")));
    tls.setPrivateKey(QSslKey(fixture("loopback_key.pem"), QSsl::Ec));
    return tls;
}

} // namespace

// Over HTTPS an answer is taken only from a certificate the system or the file SSL_CERT_FILE
// names trusts; any other is a failed connection, never an answer.
TEST(HttpClientTest, OverHttpsTakesAnAnswerOnlyFromATrustedCertificate) {
    const QSslConfiguration tls = loopbackTls();
    ASSERT_FALSE(tls.privateKey().isNull());
    FakeWebServer server;
    server.serveOverTls(tls);
    server.on(QStringLiteral("/answer"), FakeAnswer::json("{\"ok\":true}"));
    ASSERT_EQ(server.baseUrl().scheme(), QStringLiteral("https"));

    for (const bool trusted : {false, true}) {
        if (trusted) {
            qputenv("SSL_CERT_FILE", QFile::encodeName(fixturePath("loopback_certificate.pem")));
        }
        HttpClient client;
        HttpRequest request;
        request.url = server.baseUrl().resolved(QUrl(QStringLiteral("/answer")));
        const Outcome<HttpResponse> outcome = runToEnd(client.send(request));
        qunsetenv("SSL_CERT_FILE");

        if (trusted) {
            ASSERT_TRUE(outcome.value);
            EXPECT_EQ(outcome.value->status, 200);
            EXPECT_EQ(outcome.value->body, "{\"ok\":true}");
        } else {
            ASSERT_TRUE(outcome.failure);
            EXPECT_EQ(outcome.failure->kind(), FailureKind::network);
        }
    }
    EXPECT_EQ(server.requestCount(QStringLiteral("/answer")), 1);
}

// Redirections are followed, but one from HTTPS to plain HTTP fails without the plain address
// being asked.
TEST(HttpClientTest, FollowsRedirectionsButNeverFromHttpsToPlainHttp) {
    FakeWebServer plain;
    plain.on(QStringLiteral("/answer"), FakeAnswer::json("{\"ok\":true}"));
    FakeAnswer moved = FakeAnswer::json("", 302);
    moved.extraHeaders = {
        {"Location", plain.baseUrl().resolved(QUrl(QStringLiteral("/answer"))).toEncoded()}};
    plain.on(QStringLiteral("/moved"), moved);
    FakeWebServer secure;
    secure.serveOverTls(loopbackTls());
    secure.on(QStringLiteral("/moved"), moved);
    qputenv("SSL_CERT_FILE", QFile::encodeName(fixturePath("loopback_certificate.pem")));

    HttpClient client;
    for (FakeWebServer* server : {&plain, &secure}) {
        HttpRequest request;
        request.url = server->baseUrl().resolved(QUrl(QStringLiteral("/moved")));
        const Outcome<HttpResponse> outcome = runToEnd(client.send(request));

        const std::string label = request.url.scheme().toStdString();
        if (server == &plain) {
            ASSERT_TRUE(outcome.value) << label;
            EXPECT_EQ(outcome.value->body, "{\"ok\":true}") << label;
        } else {
            ASSERT_TRUE(outcome.failure) << label;
            EXPECT_EQ(outcome.failure->kind(), FailureKind::network) << label;
        }
        EXPECT_EQ(server->requestCount(QStringLiteral("/moved")), 1) << label;
    }
    qunsetenv("SSL_CERT_FILE");
    EXPECT_EQ(plain.requestCount(QStringLiteral("/answer")), 1);
}
