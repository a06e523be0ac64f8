#include "services/store/app_settings_service.h"

#include "core/preference_store.h"
#include "services/recommendations/preferred_language_service.h"

namespace mirelo {
namespace {

const QString resolutionKey = QStringLiteral("mirelo.settings.default_resolution.v1");
const QString languageKey = QStringLiteral("mirelo.settings.preferred_language.v1");
const QString youngAudienceKey = QStringLiteral("mirelo.settings.young_audience_filter.v1");
const QString pauseSleepKey = QStringLiteral("mirelo.settings.pause_screen_sleep_minutes.v1");
const QString appearanceKey = QStringLiteral("mirelo.settings.appearance_mode.v1");

const QList<qint64> allowedResolutions{0, 360, 720, 1080, 1440, 2160};
const QList<qint64> allowedYoungAudienceLevels{0, 1, 2};
const QList<qint64> allowedPauseSleepMinutes{2, 5, 10, 0};
const QStringList allowedAppearanceModes{"auto", "dark", "light", "system"};

} // namespace

AppSettingsService& AppSettingsService::instance() {
    static AppSettingsService service(PreferenceStore::instance());
    return service;
}

AppSettingsService::AppSettingsService(PreferenceStore& store, QObject* parent)
    : QObject(parent), _store(store) {}

void AppSettingsService::initialize() {
    loadAllowed(_store.getInt(resolutionKey), allowedResolutions, _defaultResolution);
    if (const auto language = _store.getText(languageKey);
        language && PreferredLanguageService::isSupported(*language)) {
        _preferredLanguage = *language;
    }
    loadAllowed(_store.getInt(youngAudienceKey), allowedYoungAudienceLevels,
                _youngAudienceFilterLevel);
    loadAllowed(_store.getInt(pauseSleepKey), allowedPauseSleepMinutes, _pauseScreenSleepMinutes);
    loadAllowed(_store.getText(appearanceKey), allowedAppearanceModes, _appearanceMode);
    emit defaultResolutionChanged();
    emit preferredLanguageChanged();
    emit youngAudienceFilterLevelChanged();
    emit appearanceModeChanged();
}

void AppSettingsService::setDefaultResolution(int height) {
    if (!allowedResolutions.contains(height) || height == _defaultResolution) {
        return;
    }
    _defaultResolution = height;
    emit defaultResolutionChanged();
    _store.setInt(resolutionKey, height);
}

void AppSettingsService::setPreferredLanguage(const QString& code) {
    if (!PreferredLanguageService::isSupported(code) || code == _preferredLanguage) {
        return;
    }
    _preferredLanguage = code;
    emit preferredLanguageChanged();
    _store.setText(languageKey, code);
}

void AppSettingsService::setYoungAudienceFilterLevel(int level) {
    if (!allowedYoungAudienceLevels.contains(level) || level == _youngAudienceFilterLevel) {
        return;
    }
    _youngAudienceFilterLevel = level;
    emit youngAudienceFilterLevelChanged();
    _store.setInt(youngAudienceKey, level);
}

void AppSettingsService::setAppearanceMode(const QString& mode) {
    if (!allowedAppearanceModes.contains(mode) || mode == _appearanceMode) {
        return;
    }
    _appearanceMode = mode;
    emit appearanceModeChanged();
    _store.setText(appearanceKey, mode);
}

QString AppSettingsService::resolutionLabel(int height) {
    if (height == 0) {
        return QStringLiteral("Auto");
    }
    if (height == 2160) {
        return QStringLiteral("2160p (4K)");
    }
    return QStringLiteral("%1p").arg(height);
}

} // namespace mirelo
