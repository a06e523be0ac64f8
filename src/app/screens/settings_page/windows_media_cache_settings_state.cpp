#include "screens/settings_page/windows_media_cache_settings_state.h"

#include "app_services.h"
#include "components/snack_message_service.h"
#include "core/detached_task.h"
#include "core/failure.h"
#include "core/log.h"
#include "core/worker_thread.h"
#include "services/playback/media_cache_settings_service.h"

#include <QPointer>
#include <QVariantMap>
#include <utility>

using namespace std::chrono_literals;

namespace mirelo {
namespace {

// Sets made by tests for other screens may leave the snack messages out: the page is built in
// the background whichever screen a test drives.
SnackMessageService& setSnacks() {
    SnackMessageService* snacks = AppServices::instance().snacks();
    return snacks ? *snacks : SnackMessageService::instance();
}

} // namespace

WindowsMediaCacheSettingsState::WindowsMediaCacheSettingsState(QObject* parent)
    : WindowsMediaCacheSettingsState(*AppServices::instance().mediaCache(), setSnacks(), parent) {}

WindowsMediaCacheSettingsState::WindowsMediaCacheSettingsState(MediaCacheSettingsService& cache,
                                                               SnackMessageService& snacks,
                                                               QObject* parent)
    : QObject(parent), _cache(cache), _snacks(snacks) {
    connect(&_cache, &MediaCacheSettingsService::customPathChanged, this,
            &WindowsMediaCacheSettingsState::reload);
    connect(&_cache, &MediaCacheSettingsService::maxCacheGbChanged, this,
            &WindowsMediaCacheSettingsState::reload);
}

QString WindowsMediaCacheSettingsState::pathText() const {
    return _busy ? QStringLiteral("Calcul...") : _effectivePath;
}

bool WindowsMediaCacheSettingsState::hasCustomPath() const {
    return !_cache.customPath().trimmed().isEmpty();
}

QString WindowsMediaCacheSettingsState::pathFieldText() const {
    return hasCustomPath() ? _cache.customPath() : _effectivePath;
}

QVariantList WindowsMediaCacheSettingsState::limitChoices() {
    QVariantList choices;
    for (const int gigabytes : {2, 5, 10, 20, 50, 0}) {
        choices.append(QVariantMap{
            {QStringLiteral("value"), gigabytes},
            {QStringLiteral("label"), MediaCacheSettingsService::maxCacheLabel(gigabytes)}});
    }
    return choices;
}

QString WindowsMediaCacheSettingsState::sizeText() const {
    return _busy ? QStringLiteral("Taille actuelle : calcul...")
                 : QStringLiteral("Taille actuelle : %1")
                       .arg(MediaCacheSettingsService::_formatBytes(_currentSizeBytes));
}

bool WindowsMediaCacheSettingsState::showsOldCache() const {
    return hasCustomPath() && _defaultSizeBytes > 0 &&
           !MediaCacheSettingsService::_samePath(_effectivePath, defaultPath());
}

QString WindowsMediaCacheSettingsState::defaultPath() const {
    return _cache.defaultCachePath();
}

// The default folder is on the system drive on Windows; elsewhere it has no drive letter to
// name.
QString WindowsMediaCacheSettingsState::oldCacheText() const {
    const QString size = MediaCacheSettingsService::_formatBytes(_defaultSizeBytes);
#ifdef Q_OS_WIN
    return QStringLiteral("Ancien cache sur C: %1").arg(size);
#else
    return QStringLiteral("Ancien cache par défaut : %1").arg(size);
#endif
}

QString WindowsMediaCacheSettingsState::oldCacheDeletionTitle() {
#ifdef Q_OS_WIN
    return QStringLiteral("Supprimer l’ancien cache sur C: ?");
#else
    return QStringLiteral("Supprimer l’ancien cache par défaut ?");
#endif
}

QString WindowsMediaCacheSettingsState::pathExample() {
#ifdef Q_OS_WIN
    return QStringLiteral(
        "Entre un dossier disposant de suffisamment d’espace. Exemple : D:\\MireloCache");
#else
    return QStringLiteral("Entre un dossier disposant de suffisamment d’espace. Exemple : "
                          "/media/donnees/MireloCache");
#endif
}

void WindowsMediaCacheSettingsState::reload() {
    detached(_reload(), this, QStringLiteral("Calcul du cache"));
}

QCoro::Task<> WindowsMediaCacheSettingsState::_reload() {
    const int generation = ++_generation;
    QPointer<WindowsMediaCacheSettingsState> self(this);
    const auto superseded = [&] { return !self || generation != _generation; };
    if (!_busy) {
        _busy = true;
        emit changed();
    }
    co_await _cache.ensureInitialized();
    if (superseded()) {
        co_return;
    }
    const QString effective = _cache.effectiveCachePath();
    QString root = effective;
    try {
        root = _cache.resolveCacheRoot();
    } catch (const Failure& failure) {
        // Nothing can be measured there: it shows as empty.
        Log::line(
            QStringLiteral("[SETTINGS] media cache folder unavailable: %1").arg(failure.message()));
    }
    const QString byDefault = _cache.defaultCachePath();
    // Named: GCC 12 may destroy twice a temporary with a destructor in a co_await.
    auto measure = [root, byDefault] {
        return std::pair{MediaCacheSettingsService::directorySizeBytes(root),
                         MediaCacheSettingsService::directorySizeBytes(byDefault)};
    };
    const std::pair<qint64, qint64> sizes = co_await onWorkerThread(std::move(measure));
    if (superseded()) {
        co_return;
    }
    _effectivePath = effective;
    _currentSizeBytes = sizes.first;
    _defaultSizeBytes = sizes.second;
    _limit = _cache.maxCacheGb();
    _busy = false;
    emit changed();
}

void WindowsMediaCacheSettingsState::changePath(const QString& path) {
    try {
        _cache.setCustomCachePath(path);
    } catch (const std::exception& error) {
        _snacks.show(
            QStringLiteral("Impossible d’utiliser ce dossier : %1").arg(describeError(error)), 3s);
    }
    reload();
}

void WindowsMediaCacheSettingsState::resetPath() {
    _cache.resetCustomCachePath();
    reload();
}

void WindowsMediaCacheSettingsState::chooseLimit(int gigabytes) {
    _cache.setMaxCacheGb(gigabytes);
    reload();
}

void WindowsMediaCacheSettingsState::clearCurrentCache() {
    // What cannot be deleted stays, and the reload shows what remains.
    try {
        _cache.clearCurrentCache();
    } catch (const Failure& failure) {
        Log::line(QStringLiteral("[SETTINGS] media cache not cleared: %1").arg(failure.message()));
    }
    reload();
}

void WindowsMediaCacheSettingsState::clearDefaultCache() {
    _cache.clearDefaultCache();
    reload();
}

} // namespace mirelo
