#include "services/google/google_oauth_config_service.h"

#include "core/failure.h"
#include "core/preference_store.h"
#include "services/google/credential_store.h"

namespace mirelo {

GoogleOauthConfigService& GoogleOauthConfigService::instance() {
    static CredentialStore credentials(QStringLiteral("Mirelo"));
    static GoogleOauthConfigService service(PreferenceStore::instance(), credentials);
    return service;
}

GoogleOauthConfigService::GoogleOauthConfigService(PreferenceStore& store,
                                                   CredentialStore& credentials,
                                                   GoogleOauthBuildDefaults defaults,
                                                   QObject* parent)
    : QObject(parent), _store(store), _credentials(credentials), _defaults(std::move(defaults)) {}

QString GoogleOauthConfigService::effectiveClientId() const {
    const QString compiled = _defaults.clientId.trimmed();
    return compiled.isEmpty() ? _config.desktopClientId.trimmed() : compiled;
}

QString GoogleOauthConfigService::effectiveClientSecret() const {
    const QString compiled = _defaults.clientSecret.trimmed();
    return compiled.isEmpty() ? _config.desktopClientSecret.trimmed() : compiled;
}

QCoro::Task<> GoogleOauthConfigService::initialize() {
    if (_initialized) {
        co_return;
    }
    GoogleOauthConfig loaded = _config;
    loaded.webClientId = _store.getText(webClientIdKey).value_or(QString());
    loaded.desktopClientId = _store.getText(desktopClientIdKey).value_or(QString());
    _publish(loaded);
    _initialized = true;
    if (_store.value(legacyDesktopClientSecretKey)) {
        try {
            co_await ensureSecretLoaded();
        } catch (const Failure&) {
            _initialized = false;
            throw;
        }
    }
    emit initializedChanged();
}

QCoro::Task<> GoogleOauthConfigService::ensureSecretLoaded() {
    if (!_initialized || _secretLoaded) {
        co_return;
    }
    std::optional<QString> secret = co_await _credentials.read(desktopClientSecretEntry);
    const std::optional<QString> legacy = _store.getText(legacyDesktopClientSecretKey);
    if (!secret && legacy && !legacy->trimmed().isEmpty()) {
        co_await _credentials.write(desktopClientSecretEntry, *legacy);
        secret = legacy;
    }
    // A secret left in clear beside one already in the credential store goes as well.
    if (_store.value(legacyDesktopClientSecretKey)) {
        _store.remove(legacyDesktopClientSecretKey);
    }
    // A save while the store was being read knows better.
    if (!_secretLoaded) {
        _secretLoaded = true;
        _publish(_config.copyWith(_config.desktopClientId, secret.value_or(QString())));
    }
}

QCoro::Task<> GoogleOauthConfigService::saveWindows(QString clientId, QString clientSecret) {
    clientId = clientId.trimmed();
    clientSecret = clientSecret.trimmed();
    if (clientId.isEmpty()) {
        _store.remove(desktopClientIdKey);
    } else {
        _store.setText(desktopClientIdKey, clientId);
    }
    try {
        if (clientSecret.isEmpty()) {
            co_await _credentials.remove(desktopClientSecretEntry);
        } else {
            co_await _credentials.write(desktopClientSecretEntry, clientSecret);
        }
    } catch (const Failure&) {
        _publish(_config.copyWith(clientId, _config.desktopClientSecret));
        throw;
    }
    if (_store.value(legacyDesktopClientSecretKey)) {
        _store.remove(legacyDesktopClientSecretKey);
    }
    _secretLoaded = true;
    _publish(_config.copyWith(clientId, clientSecret));
}

void GoogleOauthConfigService::_publish(GoogleOauthConfig config) {
    if (config == _config) {
        return;
    }
    _config = std::move(config);
    emit configChanged();
}

} // namespace mirelo
