#include "image_network_factory.h"

#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkRequest>
#include <QStandardPaths>

namespace mirelo {

namespace {

// Pictures never change under a given address: a cached copy is used without asking again.
class CacheFirstNetworkAccessManager : public QNetworkAccessManager {
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request,
                                 QIODevice* data) override {
        QNetworkRequest cached(request);
        if (operation == GetOperation) {
            cached.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                                QNetworkRequest::PreferCache);
        }
        return QNetworkAccessManager::createRequest(operation, cached, data);
    }
};

} // namespace

ImageNetworkFactory::ImageNetworkFactory(QString cacheFolder)
    : _cacheFolder(cacheFolder.isEmpty()
                       ? QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
                             QStringLiteral("/images")
                       : std::move(cacheFolder)) {}

QNetworkAccessManager* ImageNetworkFactory::create(QObject* parent) {
    auto* manager = new CacheFirstNetworkAccessManager(parent);
    auto* cache = new QNetworkDiskCache(manager);
    cache->setCacheDirectory(_cacheFolder);
    cache->setMaximumCacheSize(maximumCacheBytes);
    manager->setCache(cache);
    return manager;
}

} // namespace mirelo
