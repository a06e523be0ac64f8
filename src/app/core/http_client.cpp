#include "core/http_client.h"

#include "core/failure.h"

#include <QBuffer>
#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cstring>

namespace mirelo {

struct HttpClient::State {
    std::unique_ptr<QNetworkAccessManager> manager = createNetworkAccessManager();
    bool closed = false;
};

namespace {

// Errors of the connection or proxy (refused, dropped mid-answer, ...), as opposed to an HTTP
// answer whose status Qt also reports as an error.
bool isConnectionError(QNetworkReply::NetworkError error) {
    const int code = static_cast<int>(error);
    return code >= 1 && code <= 199;
}

// The whole body, followed by HttpResponse::bodyPadding zero bytes in the same allocation.
QByteArray readPaddedBody(QNetworkReply& reply) {
    const qint64 size = reply.bytesAvailable();
    QByteArray body(size + HttpResponse::bodyPadding, Qt::Uninitialized);
    const qint64 read = std::max<qint64>(reply.read(body.data(), size), 0);
    std::memset(body.data() + read, 0, HttpResponse::bodyPadding);
    body.truncate(read); // keeps the allocation, and so the padding
    return body;
}

Failure cancelled() {
    return Failure(FailureKind::other, QStringLiteral("Requête annulée."));
}

} // namespace

std::unique_ptr<QNetworkAccessManager> createNetworkAccessManager() {
    auto manager = std::make_unique<QNetworkAccessManager>();
    manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    manager->setAutoDeleteReplies(false);
    return manager;
}

HttpClient::HttpClient() : _state(std::make_shared<State>()) {}

HttpClient::~HttpClient() {
    close();
}

bool HttpClient::isClosed() const {
    return _state->closed;
}

void HttpClient::close() {
    if (_state->closed) {
        return;
    }
    _state->closed = true;
    // Aborting now would resume the waiting coroutines inside this call; let them end on the
    // next turn of the event loop, while their frames keep the manager alive.
    for (QNetworkReply* reply : _state->manager->findChildren<QNetworkReply*>()) {
        QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
    }
}

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request) {
    const std::shared_ptr<State> state = _state;
    if (state->closed) {
        throw cancelled();
    }
    QNetworkRequest networkRequest(request.url);
    for (const auto& [name, value] : std::as_const(request.headers)) {
        networkRequest.setRawHeader(name, value);
    }
    const QString host = request.url.host();

    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
        state->manager->sendCustomRequest(networkRequest, request.method, request.body),
        [](QNetworkReply* r) { r->deleteLater(); });

    // Checked as the answer arrives, so that no more than the bound (and the last piece read)
    // is ever kept: the announced length first, then what has come.
    bool tooLarge = false;
    const auto checkSize = [&tooLarge, r = reply.get(), limit = request.maxBodyBytes] {
        const qint64 announced = r->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (!tooLarge && (announced > limit || r->bytesAvailable() > limit)) {
            tooLarge = true;
            r->abort();
        }
    };
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(), checkSize);
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), checkSize);

    bool timedOut = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply.get(), [&timedOut, r = reply.get()] {
        timedOut = true;
        r->abort();
    });
    deadline.start(request.timeLimit);

    co_await qCoro(reply.get()).waitForFinished();
    deadline.stop();

    if (state->closed) {
        throw cancelled();
    }
    if (timedOut) {
        throw Failure(FailureKind::timeout,
                      QStringLiteral("%1 n’a pas répondu à temps.").arg(host));
    }
    if (tooLarge) {
        throw Failure(FailureKind::fatal,
                      QStringLiteral("La réponse de %1 dépasse %2 Mio : elle est refusée.")
                          .arg(host)
                          .arg(double(request.maxBodyBytes) / (1024 * 1024)));
    }
    HttpResponse response;
    response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (isConnectionError(reply->error()) || response.status == 0) {
        throw Failure(
            FailureKind::network,
            QStringLiteral("Connexion à %1 impossible : %2").arg(host, reply->errorString()));
    }
    response.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    response.body = readPaddedBody(*reply);
    co_return response;
}

} // namespace mirelo
