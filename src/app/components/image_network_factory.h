#pragma once

#include <QQmlNetworkAccessManagerFactory>
#include <QString>

namespace mirelo {

// The network access of the QML engine: pictures (thumbnails, channel avatars) are kept in a
// disk cache and read from it whenever they are there, so a card scrolled back into view or a
// thumbnail seen in an earlier session is not fetched again. Decoded pictures are kept in memory
// by the engine's own picture cache.
class ImageNetworkFactory : public QQmlNetworkAccessManagerFactory {
public:
    static constexpr qint64 maximumCacheBytes = 100 * 1024 * 1024;

    // `cacheFolder` empty: the application's cache location.
    explicit ImageNetworkFactory(QString cacheFolder = {});

    // Called by the engine, possibly from its loader threads.
    QNetworkAccessManager* create(QObject* parent) override;

private:
    QString _cacheFolder;
};

} // namespace mirelo
