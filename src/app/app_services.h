#pragma once

#include "app_service_set.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <optional>

class QQmlEngine;
class QJSEngine;

// The services' own headers are needed only where the property types are registered.
Q_MOC_INCLUDE("components/snack_message_service.h")
Q_MOC_INCLUDE("services/google/google_auth_service.h")
Q_MOC_INCLUDE("services/google/google_oauth_config_service.h")
Q_MOC_INCLUDE("services/playback/media_cache_settings_service.h")
Q_MOC_INCLUDE("services/recommendations/interest_profile_service.h")
Q_MOC_INCLUDE("services/recommendations/preferred_language_service.h")
Q_MOC_INCLUDE("services/store/app_settings_service.h")
Q_MOC_INCLUDE("services/store/hidden_channels_service.h")
Q_MOC_INCLUDE("services/store/library_service.h")

namespace mirelo {

// The one composition root: the service set every screen is built with, chosen once (the
// standard set, or a test's before it loads the first screen), and the services QML binds to.
class AppServices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(mirelo::LibraryService* library READ library CONSTANT)
    Q_PROPERTY(mirelo::AppSettingsService* settings READ settings CONSTANT)
    Q_PROPERTY(mirelo::HiddenChannelsService* hiddenChannels READ hiddenChannels CONSTANT)
    Q_PROPERTY(mirelo::InterestProfileService* interests READ interests CONSTANT)
    Q_PROPERTY(mirelo::PreferredLanguageService* preferredLanguage READ preferredLanguage CONSTANT)
    Q_PROPERTY(mirelo::MediaCacheSettingsService* mediaCache READ mediaCache CONSTANT)
    Q_PROPERTY(mirelo::SnackMessageService* snacks READ snacks CONSTANT)
    Q_PROPERTY(mirelo::GoogleAuthService* googleAuth READ googleAuth CONSTANT)
    Q_PROPERTY(mirelo::GoogleOauthConfigService* googleOauthConfig READ googleOauthConfig CONSTANT)

public:
    static AppServices& instance();
    static AppServices* create(QQmlEngine*, QJSEngine*);

    // Replaces the set; only before the first screen is loaded. useStandard() goes back to the
    // process's own services, made when next asked for.
    void use(AppServiceSet set);
    void useStandard() { _set.reset(); }
    const AppServiceSet& set();

    // The start-up steps that load stored data, in their order, before the first screen.
    void initialize();

    LibraryService* library() { return set().library; }
    AppSettingsService* settings() { return set().settings; }
    HiddenChannelsService* hiddenChannels() { return set().hiddenChannels; }
    InterestProfileService* interests() { return set().interests; }
    PreferredLanguageService* preferredLanguage() { return set().preferredLanguage; }
    MediaCacheSettingsService* mediaCache() { return set().mediaCache; }
    SnackMessageService* snacks() { return set().snacks; }
    GoogleAuthService* googleAuth() { return set().googleAuth; }
    GoogleOauthConfigService* googleOauthConfig() { return set().googleOauthConfig; }

private:
    AppServices() = default;

    std::optional<AppServiceSet> _set;
};

} // namespace mirelo
