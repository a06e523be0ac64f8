#pragma once

#include "services/playback/growing_source.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTimer>
#include <chrono>
#include <memory>

namespace mirelo {

// Serves the growing video file of a progressive session at "/video" on 127.0.0.1, honouring
// single byte ranges and waiting for bytes that are not on disk yet. Each response streams the
// file in reads of at most 512 KiB, the next read only once the previous one has left.
class ProgressiveRangeServer : public QObject {
    Q_OBJECT

public:
    struct Timing {
        std::chrono::milliseconds firstByteLimit = std::chrono::seconds(45);
        std::chrono::milliseconds firstBytePoll{40};
        std::chrono::milliseconds growthPoll{30};
        std::chrono::milliseconds emptyReadPoll{20};
        // A client that has not sent its whole request head by then is disconnected.
        std::chrono::milliseconds requestHeadLimit = std::chrono::seconds(30);
    };

    static constexpr qint64 maxReadBytes = 512 * 1024;
    // What a client sends after its request head is dropped unread; a connection that sends
    // more than this is closed.
    static constexpr qint64 maxBytesAfterRequest = 16 * 1024;

    ProgressiveRangeServer(std::shared_ptr<const GrowingSource> video, QString mediaType,
                           Timing timing, QObject* parent = nullptr);
    ~ProgressiveRangeServer() override;

    // Listens on 127.0.0.1 on a port the system chooses; throws a Failure when it cannot.
    void listen();
    quint16 port() const { return _server.serverPort(); }
    QString videoUrl() const;
    // Stops listening and drops every open connection at once.
    void close();
    // Bytes received from clients that the open connections still hold in memory.
    qint64 bytesHeldFromClients() const;

    // Sent instead of a media type that cannot go into a header as it is.
    static constexpr const char* genericMediaType = "application/octet-stream";

private:
    static constexpr std::chrono::milliseconds acceptRetryInterval{1000};

    void _acceptConnections();
#ifdef Q_OS_LINUX
    void _acceptPending();
#endif
    void _serve(QTcpSocket* socket);
    void _pauseAccepting(const QString& reason);
    void _resumeAccepting();

    std::shared_ptr<const GrowingSource> _video;
    QByteArray _mediaType;
    Timing _timing;
    QTcpServer _server;
#ifdef Q_OS_LINUX
    std::unique_ptr<QSocketNotifier> _acceptNotifier;
#endif
    QTimer _retryAccepting;
    bool _acceptingPaused = false;
    bool _acceptFailureTold = false;
};

} // namespace mirelo
