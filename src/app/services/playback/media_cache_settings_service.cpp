#include "services/playback/media_cache_settings_service.h"

#include "core/failure.h"
#include "core/log.h"
#include "core/preference_store.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>

namespace mirelo {
namespace {

const QString customPathKey = QStringLiteral("mirelo.cache.custom_path.v1");
const QString maxGbKey = QStringLiteral("mirelo.cache.max_gb.v1");
const QString androidBufferKey = QStringLiteral("mirelo.cache.android_buffer_mb.v1");
const QString androidDiskModeKey = QStringLiteral("mirelo.cache.android_disk_mode.v1");
const QString lastAccessFile = QStringLiteral(".last_access");
const QString writeTestFile = QStringLiteral(".mirelo_write_test");

const QList<qint64> allowedMaxGb{2, 5, 10, 20, 50, 0};
const QList<qint64> allowedAndroidBufferMb{32, 64, 128};
const QList<qint64> allowedAndroidDiskModes{0, 1, 2};

QDateTime epochStart() {
    return QDateTime::fromMSecsSinceEpoch(0);
}

void makeFolder(const QString& path) {
    if (!QDir().mkpath(path)) {
        throw Failure(FailureKind::other,
                      QStringLiteral("Impossible de créer le dossier de cache : %1").arg(path));
    }
}

QString lastSegment(const QString& path) {
    const QStringList segments =
        QDir::fromNativeSeparators(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return segments.isEmpty() ? path : segments.last();
}

MediaCacheSettingsService::_CacheEntry measure(const QFileInfo& info) {
    MediaCacheSettingsService::_CacheEntry entry{info.absoluteFilePath(),
                                                 lastSegment(info.filePath()), 0, epochStart()};
    if (info.isDir() && !info.isSymLink()) {
        entry.sizeBytes = MediaCacheSettingsService::directorySizeBytes(entry.path);
        const QFileInfo marker(QDir(entry.path).filePath(lastAccessFile));
        const QDateTime used = marker.exists() ? marker.lastModified() : info.lastModified();
        entry.lastUse = used.isValid() ? used : epochStart();
    } else if (info.isFile()) {
        entry.sizeBytes = info.size();
        entry.lastUse = info.lastModified();
    }
    return entry;
}

bool removeEntry(const QString& path) {
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink()) {
        return QDir(path).removeRecursively();
    }
    return QFile::remove(path);
}

} // namespace

MediaCacheSettingsService& MediaCacheSettingsService::instance() {
    static MediaCacheSettingsService service(PreferenceStore::instance(),
                                             platformDefaultCachePath());
    return service;
}

MediaCacheSettingsService::MediaCacheSettingsService(PreferenceStore& store,
                                                     QString defaultCachePath, QObject* parent)
    : QObject(parent), _store(store), _defaultCachePath(std::move(defaultCachePath)) {}

QString MediaCacheSettingsService::platformDefaultCachePath() {
#ifdef Q_OS_WIN
    QString base = qEnvironmentVariable("LOCALAPPDATA").trimmed();
    if (base.isEmpty()) {
        base = QDir::toNativeSeparators(QDir::tempPath());
    }
    return base + QStringLiteral("\\Mirelo\\media_cache");
#else
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation).trimmed();
    if (base.isEmpty()) {
        base = QDir::tempPath();
    }
    return base + QStringLiteral("/Mirelo/media_cache");
#endif
}

QCoro::Task<> MediaCacheSettingsService::ensureInitialized() {
    // Everything the load reads is already in memory: it ends before any other caller can ask.
    if (!_loaded) {
        _load();
    }
    co_return;
}

void MediaCacheSettingsService::_load() {
    const std::optional<QString> custom = _store.getText(customPathKey);
    if (custom && !custom->trimmed().isEmpty()) {
        _customPath = *custom;
    }
    loadAllowed(_store.getInt(maxGbKey), allowedMaxGb, _maxCacheGb);
    loadAllowed(_store.getInt(androidBufferKey), allowedAndroidBufferMb, _androidBufferMb);
    loadAllowed(_store.getInt(androidDiskModeKey), allowedAndroidDiskModes, _androidDiskMode);
    _loaded = true;
    emit customPathChanged();
    emit maxCacheGbChanged();
    emit androidBufferMbChanged();
    emit androidDiskModeChanged();
    enforceLimit();
}

QString MediaCacheSettingsService::effectiveCachePath() const {
    return _customPath.trimmed().isEmpty() ? _defaultCachePath : _customPath;
}

QString MediaCacheSettingsService::resolveCacheRoot() {
    if (!_loaded) {
        _load();
    }
    const QString path = effectiveCachePath();
    try {
        makeFolder(path);
        return path;
    } catch (const Failure& failure) {
        if (_customPath.trimmed().isEmpty()) {
            throw;
        }
        Log::line(QStringLiteral("[MEDIA-CACHE][18.7.15] chemin personnalisé indisponible %1 -> "
                                 "fallback: %2")
                      .arg(path, failure.message()));
    }
    makeFolder(_defaultCachePath);
    return _defaultCachePath;
}

void MediaCacheSettingsService::touchVideoDirectory(const QString& folder) {
    QFile marker(QDir(folder).filePath(lastAccessFile));
    if (!marker.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return;
    }
    marker.write(
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toUtf8());
    marker.flush();
}

void MediaCacheSettingsService::enforceLimit(const QString& keepVideoId) {
    if (!_loaded) {
        _load();
    }
    if (_maxCacheGb < 1) {
        return;
    }
    QString root;
    try {
        root = resolveCacheRoot();
    } catch (const Failure&) {
        return;
    }
    const QFileInfoList children = QDir(root).entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                            QDir::System | QDir::NoDotAndDotDot);
    QList<_CacheEntry> entries;
    qint64 total = 0;
    for (const QFileInfo& child : children) {
        if (child.isFile() && !child.lastModified().isValid()) {
            continue;
        }
        entries.append(measure(child));
        total += entries.last().sizeBytes;
    }
    const qint64 limitBytes = qint64(_maxCacheGb) * bytesPerGb;
    if (total <= limitBytes) {
        return;
    }
    const qint64 target = std::llround(double(limitBytes) * 0.85);
    std::stable_sort(
        entries.begin(), entries.end(),
        [](const _CacheEntry& a, const _CacheEntry& b) { return a.lastUse < b.lastUse; });
    qint64 remaining = total;
    for (const _CacheEntry& entry : std::as_const(entries)) {
        if (remaining <= target) {
            break;
        }
        if (entry.name == keepVideoId || !removeEntry(entry.path)) {
            continue;
        }
        Log::line(QStringLiteral("[MEDIA-CACHE][18.7.15] LRU supprimé: %1 (%2)")
                      .arg(entry.name, _formatBytes(entry.sizeBytes)));
        remaining -= entry.sizeBytes;
    }
    Log::line(QStringLiteral("[MEDIA-CACHE][18.7.15] taille après nettoyage: %1 / %2Go")
                  .arg(_formatBytes(remaining))
                  .arg(_maxCacheGb));
}

qint64 MediaCacheSettingsService::directorySizeBytes(const QString& folder) {
    if (!QFileInfo(folder).isDir()) {
        return 0;
    }
    qint64 total = 0;
    QDirIterator walk(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                      QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        walk.next();
        total += std::max<qint64>(walk.fileInfo().size(), 0);
    }
    return total;
}

qint64 MediaCacheSettingsService::defaultCacheSizeBytes() const {
    return directorySizeBytes(_defaultCachePath);
}

qint64 MediaCacheSettingsService::currentCacheSizeBytes() {
    return directorySizeBytes(resolveCacheRoot());
}

void MediaCacheSettingsService::_clearFolder(const QString& folder) {
    const QFileInfoList children = QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                              QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& child : children) {
        removeEntry(child.absoluteFilePath());
    }
}

void MediaCacheSettingsService::clearDefaultCache() {
    if (QFileInfo(_defaultCachePath).isDir()) {
        _clearFolder(_defaultCachePath);
    }
}

void MediaCacheSettingsService::clearCurrentCache() {
    _clearFolder(resolveCacheRoot());
}

void MediaCacheSettingsService::setMaxCacheGb(int gigabytes) {
    if (!_loaded) {
        _load();
    }
    if (!allowedMaxGb.contains(gigabytes)) {
        return;
    }
    if (gigabytes != _maxCacheGb) {
        _maxCacheGb = gigabytes;
        emit maxCacheGbChanged();
        _store.setInt(maxGbKey, gigabytes);
    }
    enforceLimit();
}

QString MediaCacheSettingsService::maxCacheLabel(int gigabytes) {
    return gigabytes == 0 ? QStringLiteral("Illimité") : QStringLiteral("%1 Go").arg(gigabytes);
}

void MediaCacheSettingsService::setCustomCachePath(const QString& path) {
    if (!_loaded) {
        _load();
    }
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty() || _samePath(trimmed, _defaultCachePath)) {
        const bool changed = !_customPath.isEmpty();
        _customPath.clear();
        if (changed) {
            emit customPathChanged();
        }
        _store.remove(customPathKey);
        return;
    }
    makeFolder(trimmed);
    QFile probe(QDir(trimmed).filePath(writeTestFile));
    const bool written = probe.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                         probe.write("ok") == 2 && probe.flush();
    const QString error = probe.errorString();
    probe.close();
    if (!written) {
        if (QFileInfo(probe.fileName()).isFile()) {
            QFile::remove(probe.fileName());
        }
        throw Failure(FailureKind::other,
                      QStringLiteral("Impossible d'écrire dans le dossier de cache %1 : %2")
                          .arg(trimmed, error));
    }
    QFile::remove(probe.fileName());
    const bool changed = _customPath != trimmed;
    _customPath = trimmed;
    if (changed) {
        emit customPathChanged();
    }
    _store.setText(customPathKey, trimmed);
}

QString MediaCacheSettingsService::_formatBytes(qint64 bytes) {
    constexpr double kilo = 1024.0;
    if (bytes >= bytesPerGb) {
        return QString::number(double(bytes) / (kilo * kilo * kilo), 'f', 1) +
               QStringLiteral(" Go");
    }
    if (bytes < 1048576) {
        return QString::number(double(bytes) / kilo, 'f', 0) + QStringLiteral(" Ko");
    }
    return QString::number(double(bytes) / (kilo * kilo), 'f', 0) + QStringLiteral(" Mo");
}

bool MediaCacheSettingsService::_samePath(const QString& first, const QString& second) {
    const auto normalized = [](QString path) {
#ifdef Q_OS_WIN
        path.replace(QLatin1Char('/'), QLatin1Char('\\'));
        path = path.trimmed();
        while (path.endsWith(QLatin1Char('\\'))) {
            path.chop(1);
        }
        return path.toLower();
#else
        // Linux paths are case-sensitive: only the spelling of separators is forgiven.
        path = path.trimmed();
        while (path.endsWith(QLatin1Char('/'))) {
            path.chop(1);
        }
        return QDir::cleanPath(path);
#endif
    };
    return normalized(first) == normalized(second);
}

} // namespace mirelo
