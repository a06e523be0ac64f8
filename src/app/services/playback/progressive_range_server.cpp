#include "services/playback/progressive_range_server.h"

#include "core/failure.h"
#include "core/log.h"
#include "services/playback/http_range_request.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QPointer>
#include <QTcpSocket>

#ifdef Q_OS_LINUX
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace mirelo {
namespace {

using Timing = ProgressiveRangeServer::Timing;
using Source = std::shared_ptr<const GrowingSource>;
using Socket = QPointer<QTcpSocket>;

constexpr std::chrono::milliseconds socketWaitSlice{1000};

// The client went away (or the server closed): nothing more to answer.
struct ClientGone {};

void ensureConnected(const Socket& socket) {
    if (!socket || socket->state() != QAbstractSocket::ConnectedState) {
        throw ClientGone{};
    }
}

QByteArray statusLine(int status) {
    switch (status) {
    case 200:
        return "200 OK";
    case 206:
        return "206 Partial Content";
    case 400:
        return "400 Bad Request";
    case 404:
        return "404 Not Found";
    case 405:
        return "405 Method Not Allowed";
    case 416:
        return "416 Range Not Satisfiable";
    default:
        return "504 Gateway Timeout";
    }
}

void writeHead(QTcpSocket& socket, int status,
               const QList<std::pair<QByteArray, QByteArray>>& headers) {
    QByteArray head = "HTTP/1.1 " + statusLine(status) + "\r\n";
    head += "date: " + http::httpDate(QDateTime::currentDateTimeUtc()) + "\r\n";
    for (const auto& [name, value] : headers) {
        head += name + ": " + value + "\r\n";
    }
    head += "connection: close\r\n\r\n";
    socket.write(head);
    socket.flush();
}

void answerEmpty(QTcpSocket& socket, int status,
                 QList<std::pair<QByteArray, QByteArray>> headers = {}) {
    headers.append(std::pair<QByteArray, QByteArray>("content-length", "0"));
    writeHead(socket, status, headers);
}

Failure downloadFailed(const GrowingSource& source) {
    return Failure(FailureKind::network,
                   QStringLiteral("yt-dlp %1 code=%2").arg(source.kind).arg(*source.exitCode));
}

struct ReceivedHead {
    std::optional<http::RequestHead> head; // none when malformed
    qint64 bytesAfter = 0;                 // what came with it past its blank line
};

QCoro::Task<ReceivedHead> readHead(Socket socket, Timing timing) {
    const QDeadlineTimer deadline(timing.requestHeadLimit);
    QByteArray received;
    for (;;) {
        ensureConnected(socket);
        received += socket->readAll();
        const http::HeadReading reading = http::readRequestHead(received);
        if (reading.status == http::HeadReading::Status::complete) {
            co_return ReceivedHead{reading.head, received.size() - reading.headBytes};
        }
        if (reading.status == http::HeadReading::Status::malformed) {
            co_return ReceivedHead{};
        }
        if (deadline.hasExpired()) {
            throw ClientGone{};
        }
        co_await qCoro(socket.data(), &QIODevice::readyRead,
                       std::min(socketWaitSlice, std::chrono::milliseconds(std::max<qint64>(
                                                     deadline.remainingTime(), 1))));
    }
}

QCoro::Task<> waitForOffset(qint64 offset, Source source, Socket socket, Timing timing) {
    const QDeadlineTimer deadline(timing.firstByteLimit);
    for (;;) {
        const qint64 length = source->lengthOnDisk();
        if (offset < length || length == source->expectedLength) {
            co_return;
        }
        if (source->failed()) {
            throw downloadFailed(*source);
        }
        if (deadline.hasExpired()) {
            throw Failure(FailureKind::timeout,
                          QStringLiteral("Offset %1 non disponible après %2 s.")
                              .arg(offset)
                              .arg(std::chrono::duration<double>(timing.firstByteLimit).count()));
        }
        co_await QCoro::sleepFor(timing.firstBytePoll);
        ensureConnected(socket);
    }
}

// Waits until everything handed to the socket has left for the client.
QCoro::Task<> drain(Socket socket) {
    for (;;) {
        ensureConnected(socket);
        if (socket->bytesToWrite() == 0) {
            co_return;
        }
        co_await qCoro(socket.data(), &QIODevice::bytesWritten, socketWaitSlice);
    }
}

#ifdef Q_OS_LINUX
// Waits until the socket can take more bytes (or a moment has passed). One notifier serves a
// whole response.
QCoro::Task<> writable(Socket socket, std::unique_ptr<QSocketNotifier>& notifier) {
    ensureConnected(socket);
    if (!notifier) {
        notifier =
            std::make_unique<QSocketNotifier>(socket->socketDescriptor(), QSocketNotifier::Write);
    }
    notifier->setEnabled(true);
    co_await qCoro(notifier.get(), &QSocketNotifier::activated, socketWaitSlice);
    if (notifier) {
        notifier->setEnabled(false);
    }
    ensureConnected(socket);
}
#endif

QCoro::Task<> stream(http::ByteSpan span, Source source, Socket socket, Timing timing) {
    QFile file(source->file);
    qint64 offset = span.start;
#ifdef Q_OS_LINUX
    std::unique_ptr<QSocketNotifier> notifier;
#endif
    while (offset <= span.end) {
        const qint64 length = source->lengthOnDisk();
        if (offset >= length) {
            if (source->failed()) {
                throw downloadFailed(*source);
            }
            if (source->exitCode) {
                throw Failure(FailureKind::network,
                              QStringLiteral("EOF progressif à %1, offset demandé=%2.")
                                  .arg(length)
                                  .arg(offset));
            }
            co_await QCoro::sleepFor(timing.growthPoll);
            ensureConnected(socket);
            continue;
        }
        if (!file.isOpen() && !file.open(QIODevice::ReadOnly)) {
            throw Failure(FailureKind::other, file.errorString());
        }
        const qint64 wanted = std::min(
            {length - offset, span.end - offset + 1, ProgressiveRangeServer::maxReadBytes});
#ifdef Q_OS_LINUX
        // The kernel copies from the file to the socket: no byte of the video passes through
        // this process. Only used while the socket's own buffer is empty, so order is kept.
        if (socket->bytesToWrite() == 0) {
            off_t position = offset;
            const ssize_t sent = ::sendfile(int(socket->socketDescriptor()), file.handle(),
                                            &position, size_t(wanted));
            if (sent > 0) {
                offset += sent;
                continue;
            }
            if (sent < 0 && errno == EAGAIN) {
                co_await writable(socket, notifier);
                continue;
            }
            if (sent < 0) {
                throw ClientGone{};
            }
            co_await QCoro::sleepFor(timing.emptyReadPoll);
            ensureConnected(socket);
            continue;
        }
#endif
        if (!file.seek(offset)) {
            throw Failure(FailureKind::other, file.errorString());
        }
        QByteArray chunk = file.read(wanted);
        if (chunk.isEmpty()) {
            co_await QCoro::sleepFor(timing.emptyReadPoll);
            ensureConnected(socket);
            continue;
        }
        socket->write(chunk);
        socket->flush();
        offset += chunk.size();
        chunk.clear();
        co_await drain(socket);
    }
}

// Only the request head is read. What follows it is dropped as it comes, and a client that
// sends more than a small bound is disconnected.
void dropWhatFollows(QTcpSocket* socket, qint64 alreadyReceived) {
    auto dropped = std::make_shared<qint64>(alreadyReceived);
    const auto drop = [socket, dropped] {
        *dropped += std::max<qint64>(socket->skip(socket->bytesAvailable()), 0);
        if (*dropped > ProgressiveRangeServer::maxBytesAfterRequest) {
            socket->abort();
        }
    };
    QObject::connect(socket, &QIODevice::readyRead, socket, drop);
    drop();
}

QCoro::Task<> serve(Socket socket, Source source, QByteArray mediaType, Timing timing,
                    quint16 port) {
    try {
        const ReceivedHead received = co_await readHead(socket, timing);
        const std::optional<http::RequestHead>& head = received.head;
        if (!head || !http::namesLoopbackServer(head->headers.value("host"), port)) {
            answerEmpty(*socket, 400);
            socket->disconnectFromHost();
            co_return;
        }
        dropWhatFollows(socket, received.bytesAfter);
        ensureConnected(socket);
        if (head->path != "/video") {
            answerEmpty(*socket, 404);
        } else if (head->method != "GET" && head->method != "HEAD") {
            answerEmpty(*socket, 405, {{"allow", "GET, HEAD"}});
        } else {
            const QString method = QString::fromLatin1(head->method);
            const auto header = head->headers.constFind("range");
            const qint64 expected = source->expectedLength;
            const std::optional<http::ByteSpan> range =
                header == head->headers.cend() ? std::nullopt : http::parseRange(*header, expected);
            if (header != head->headers.cend() && !range) {
                answerEmpty(*socket, 416,
                            {{"content-range", "bytes */" + QByteArray::number(expected)}});
                socket->disconnectFromHost();
                co_return;
            }
            const http::ByteSpan span = range.value_or(http::ByteSpan{0, expected - 1});
            try {
                co_await waitForOffset(span.start, source, socket, timing);
            } catch (const Failure& failure) {
                Log::line(
                    QStringLiteral("[HD-PROGRESSIVE][17.19] /video: %1").arg(failure.message()));
                answerEmpty(*socket, 504);
                socket->disconnectFromHost();
                co_return;
            }
            QList<std::pair<QByteArray, QByteArray>> headers{
                {"accept-ranges", "bytes"},
                {"cache-control", "no-store"},
                {"content-type", mediaType},
                {"content-length", QByteArray::number(span.end - span.start + 1)}};
            if (range) {
                headers.append({"content-range", QStringLiteral("bytes %1-%2/%3")
                                                     .arg(span.start)
                                                     .arg(span.end)
                                                     .arg(expected)
                                                     .toLatin1()});
            }
            writeHead(*socket, range ? 206 : 200, headers);
            Log::line(QStringLiteral("[HD-PROGRESSIVE][17.19] /video %1 bytes=%2-%3")
                          .arg(method)
                          .arg(span.start)
                          .arg(span.end));
            if (head->method == "GET") {
                try {
                    co_await stream(span, source, socket, timing);
                } catch (const Failure& failure) {
                    Log::line(QStringLiteral("[HD-PROGRESSIVE][17.19] /video: %1")
                                  .arg(failure.message()));
                    // Closing short of the announced length shows the client the cut.
                    socket->disconnectFromHost();
                    co_return;
                }
            }
        }
        socket->disconnectFromHost();
    } catch (const ClientGone&) {
        if (socket) {
            socket->abort();
        }
    }
}

} // namespace

ProgressiveRangeServer::ProgressiveRangeServer(std::shared_ptr<const GrowingSource> video,
                                               QString mediaType, Timing timing, QObject* parent)
    : QObject(parent), _video(std::move(video)), _mediaType(mediaType.toUtf8()), _timing(timing) {
    // The media type comes from yt-dlp's answer and goes into every answer's head.
    if (!http::isSafeHeaderValue(_mediaType)) {
        Log::line(QStringLiteral("[HD-PROGRESSIVE][17.19] media type refused: %1").arg(mediaType));
        _mediaType = genericMediaType;
    }
    _retryAccepting.setSingleShot(true);
    _retryAccepting.setInterval(acceptRetryInterval);
    connect(&_retryAccepting, &QTimer::timeout, this, &ProgressiveRangeServer::_resumeAccepting);
#ifdef Q_OS_LINUX
    // A client gone while the kernel sends the file must end that response, not the program.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    _server.setListenBacklogSize(512);
    connect(&_server, &QTcpServer::newConnection, this,
            &ProgressiveRangeServer::_acceptConnections);
    connect(&_server, &QTcpServer::acceptError, this,
            [this] { _pauseAccepting(_server.errorString()); });
}

ProgressiveRangeServer::~ProgressiveRangeServer() {
    close();
}

void ProgressiveRangeServer::listen() {
    if (!_server.listen(QHostAddress::LocalHost, 0)) {
        throw Failure(FailureKind::other,
                      QStringLiteral("Serveur local impossible : %1").arg(_server.errorString()));
    }
#ifdef Q_OS_LINUX
    // Once QTcpServer has found nothing to accept, it takes every later failure to accept for a
    // passing one: out of descriptors it would try again at full speed, without a word. The
    // connections are accepted here instead.
    _server.pauseAccepting();
    _acceptNotifier =
        std::make_unique<QSocketNotifier>(_server.socketDescriptor(), QSocketNotifier::Read);
    connect(_acceptNotifier.get(), &QSocketNotifier::activated, this,
            &ProgressiveRangeServer::_acceptPending);
#endif
}

QString ProgressiveRangeServer::videoUrl() const {
    return QStringLiteral("http://127.0.0.1:%1/video").arg(port());
}

void ProgressiveRangeServer::close() {
#ifdef Q_OS_LINUX
    _acceptNotifier.reset();
#endif
    _retryAccepting.stop();
    _server.close();
    for (QTcpSocket* socket : findChildren<QTcpSocket*>(Qt::FindDirectChildrenOnly)) {
        socket->abort();
        socket->deleteLater();
    }
}

qint64 ProgressiveRangeServer::bytesHeldFromClients() const {
    qint64 held = 0;
    for (const QTcpSocket* socket : findChildren<QTcpSocket*>(Qt::FindDirectChildrenOnly)) {
        held += socket->bytesAvailable();
    }
    return held;
}

void ProgressiveRangeServer::_acceptConnections() {
    while (QTcpSocket* socket = _server.nextPendingConnection()) {
        _serve(socket);
    }
}

#ifdef Q_OS_LINUX
void ProgressiveRangeServer::_acceptPending() {
    for (;;) {
        const int descriptor = ::accept4(int(_server.socketDescriptor()), nullptr, nullptr,
                                         SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (descriptor >= 0) {
            auto* socket = new QTcpSocket(this);
            if (socket->setSocketDescriptor(descriptor)) {
                _serve(socket);
            } else {
                ::close(descriptor);
                delete socket;
            }
            continue;
        }
        if (errno == EINTR || errno == ECONNABORTED) {
            continue;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            _pauseAccepting(QString::fromLocal8Bit(std::strerror(errno)));
        }
        return;
    }
}
#endif

void ProgressiveRangeServer::_serve(QTcpSocket* socket) {
    socket->setParent(this);
    // Bytes wait in the system's buffers rather than in this process beyond this bound.
    socket->setReadBufferSize(http::maxHeadBytes);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // Its descriptor is free again.
    connect(socket, &QObject::destroyed, this, &ProgressiveRangeServer::_resumeAccepting);
    serve(socket, _video, _mediaType, _timing, port());
}

// Out of descriptors (or any other failure to accept): accepting stops rather than failing
// again at once, and starts again when a connection of this server ends or after a moment,
// since other parts of the process free descriptors too. Said once per server.
void ProgressiveRangeServer::_pauseAccepting(const QString& reason) {
#ifdef Q_OS_LINUX
    _acceptNotifier->setEnabled(false);
#else
    _server.pauseAccepting();
#endif
    _acceptingPaused = true;
    if (!_acceptFailureTold) {
        _acceptFailureTold = true;
        Log::line(QStringLiteral("[HD-PROGRESSIVE][17.19] serveur local: %1").arg(reason));
    }
    _retryAccepting.start();
}

void ProgressiveRangeServer::_resumeAccepting() {
    if (!_acceptingPaused || !_server.isListening()) {
        return;
    }
    _acceptingPaused = false;
    _retryAccepting.stop();
#ifdef Q_OS_LINUX
    _acceptNotifier->setEnabled(true);
#else
    _server.resumeAccepting();
#endif
}

} // namespace mirelo
