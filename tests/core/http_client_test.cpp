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

QByteArray fixture(const char* name) {
    QFile file(QStringLiteral(MIRELO_FIXTURES_DIR "/tls/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Over HTTPS an answer is taken only from a certificate the configuration trusts; any other is a
// failed connection, never an answer.
TEST(HttpClientTest, OverHttpsTakesAnAnswerOnlyFromATrustedCertificate) {
    const QSslCertificate certificate(fixture("loopback_certificate.pem"));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(certificate);
    tls.setPrivateKey(QSslKey(fixture("loopback_key.pem"), QSsl::Ec));
    ASSERT_FALSE(tls.privateKey().isNull());
    FakeWebServer server;
    server.serveOverTls(tls);
    server.on(QStringLiteral("/answer"), FakeAnswer::json("{\"ok\":true}"));
    ASSERT_EQ(server.baseUrl().scheme(), QStringLiteral("https"));

    const QSslConfiguration systemDefault = QSslConfiguration::defaultConfiguration();
    for (const bool trusted : {false, true}) {
        if (trusted) {
            QSslConfiguration trusting = systemDefault;
            trusting.setCaCertificates({certificate});
            QSslConfiguration::setDefaultConfiguration(trusting);
        }
        HttpClient client;
        HttpRequest request;
        request.url = server.baseUrl().resolved(QUrl(QStringLiteral("/answer")));
        const Outcome<HttpResponse> outcome = runToEnd(client.send(request));
        QSslConfiguration::setDefaultConfiguration(systemDefault);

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
