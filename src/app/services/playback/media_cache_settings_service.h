#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>

namespace mirelo {

class PreferenceStore;

// Where progressive downloads land (a default folder or one the user chose), how large that
// cache may grow (least recently used video folders go first, the active one is kept), and the
// measuring and clearing the cache panel offers.
class MediaCacheSettingsService : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString customPath READ customPath NOTIFY customPathChanged)
    Q_PROPERTY(int maxCacheGb READ maxCacheGb NOTIFY maxCacheGbChanged)
    Q_PROPERTY(int androidBufferMb READ androidBufferMb NOTIFY androidBufferMbChanged)
    Q_PROPERTY(int androidDiskMode READ androidDiskMode NOTIFY androidDiskModeChanged)

public:
    // One entry directly under the cache root, measured while the limit is enforced.
    struct _CacheEntry {
        QString path;
        QString name;
        qint64 sizeBytes = 0;
        QDateTime lastUse;
    };

    static MediaCacheSettingsService& instance();
    // `defaultCachePath` is the folder used while no custom folder is chosen.
    MediaCacheSettingsService(PreferenceStore& store, QString defaultCachePath,
                              QObject* parent = nullptr);

    // The platform's default folder: LOCALAPPDATA\Mirelo\media_cache on Windows, the user's
    // cache folder on Linux; the temporary folder when that is unknown.
    static QString platformDefaultCachePath();

    QCoro::Task<> ensureInitialized();
    bool isLoaded() const { return _loaded; }

    QString customPath() const { return _customPath; }
    int maxCacheGb() const { return _maxCacheGb; }
    int androidBufferMb() const { return _androidBufferMb; }
    int androidDiskMode() const { return _androidDiskMode; }

    QString defaultCachePath() const { return _defaultCachePath; }
    QString effectiveCachePath() const;
    // The effective folder, created with its parents; a custom folder that cannot be created
    // falls back to the default one. Throws a Failure when no folder can be made.
    QString resolveCacheRoot();

    static void touchVideoDirectory(const QString& folder);
    // Deletes the least recently used entries until the cache is back under 85 % of its limit,
    // never the entry named `keepVideoId`.
    void enforceLimit(const QString& keepVideoId = QString());

    static qint64 directorySizeBytes(const QString& folder);
    Q_INVOKABLE qint64 defaultCacheSizeBytes() const;
    Q_INVOKABLE qint64 currentCacheSizeBytes();
    Q_INVOKABLE void clearDefaultCache();
    Q_INVOKABLE void clearCurrentCache();

    Q_INVOKABLE void setMaxCacheGb(int gigabytes);
    Q_INVOKABLE static QString maxCacheLabel(int gigabytes);
    // Throws a Failure when the folder cannot be created or written; nothing changes then.
    Q_INVOKABLE void setCustomCachePath(const QString& path);
    Q_INVOKABLE void resetCustomCachePath() { setCustomCachePath(QString()); }

    Q_INVOKABLE static QString _formatBytes(qint64 bytes);
    static bool _samePath(const QString& first, const QString& second);

    static constexpr qint64 bytesPerGb = 1073741824;

signals:
    void customPathChanged();
    void maxCacheGbChanged();
    void androidBufferMbChanged();
    void androidDiskModeChanged();

private:
    void _load();
    static void _clearFolder(const QString& folder);

    PreferenceStore& _store;
    QString _defaultCachePath;
    bool _loaded = false;
    QString _customPath;
    int _maxCacheGb = 5;
    int _androidBufferMb = 64;
    int _androidDiskMode = 0;
};

} // namespace mirelo
