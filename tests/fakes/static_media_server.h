#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QTcpServer>

namespace mirelo::test {

// Serves files over HTTP on 127.0.0.1 with byte ranges, and remembers what each request asked
// and with which header fields.
class StaticMediaServer : public QObject {
public:
    struct Request {
        QByteArray path;
        QMap<QByteArray, QByteArray> headers; // names lower-cased
    };

    StaticMediaServer();

    // Makes `file` available at `path` (for example "/video.mp4"); other paths answer 404.
    void serve(const QByteArray& path, const QString& file);
    // Serves `file` at `path` as a stream that cannot be sought: the whole file whatever the
    // range asked, `bytesPerSecond` at a time.
    void trickle(const QByteArray& path, const QString& file, qint64 bytesPerSecond);
    QString address(const QByteArray& path) const;
    const QList<Request>& requests() const { return _requests; }

private:
    void answer(QTcpSocket& socket, const Request& request);

    QTcpServer _server;
    void trickleAnswer(QTcpSocket& socket, const QByteArray& content, qint64 bytesPerSecond);

    QHash<QByteArray, QString> _files;
    QHash<QByteArray, qint64> _trickleRates;
    QList<Request> _requests;
};

} // namespace mirelo::test
