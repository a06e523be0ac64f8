#pragma once

#include "services/google/google_oauth_config.h"

#include <QCoro/QCoroTask>
#include <QObject>

namespace mirelo {

class CredentialStore;
class PreferenceStore;

// A client compiled into the build (both empty unless the build sets MIRELO_GOOGLE_CLIENT_ID and
// MIRELO_GOOGLE_CLIENT_SECRET); a non-empty value wins over what the user saved.
struct GoogleOauthBuildDefaults {
    QString clientId;
    QString clientSecret;

    static GoogleOauthBuildDefaults compiled();
};

// Keeps the user's OAuth client: the ids in the preference store, the client secret in the
// operating system's credential store (never in the preference store, the log or a backup).
class GoogleOauthConfigService : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString desktopClientId READ desktopClientId NOTIFY configChanged)
    Q_PROPERTY(bool initialized READ isInitialized NOTIFY initializedChanged)

public:
    static inline const QString webClientIdKey = QStringLiteral("mirelo.google.web_client_id.v1");
    static inline const QString desktopClientIdKey =
        QStringLiteral("mirelo.google.desktop_client_id.v1");
    // Where earlier versions kept the secret in clear; moved to the credential store on loading.
    static inline const QString legacyDesktopClientSecretKey =
        QStringLiteral("mirelo.google.desktop_client_secret.v1");
    // The credential store entry of the secret.
    static inline const QString desktopClientSecretEntry =
        QStringLiteral("google.desktop_client_secret");

    // The process's preference store and the credential store entries filed under "Mirelo".
    static GoogleOauthConfigService& instance();
    GoogleOauthConfigService(
        PreferenceStore& store, CredentialStore& credentials,
        GoogleOauthBuildDefaults defaults = GoogleOauthBuildDefaults::compiled(),
        QObject* parent = nullptr);

    // Loads the stored ids once. The secret waits in the credential store until something needs
    // it (ensureSecretLoaded): reading that store costs tens of milliseconds, and start-up goes
    // through here before the first frame. A secret an earlier version left in the preferences is
    // moved into the credential store at once, though; when that fails, the ids are published,
    // the failure is thrown and a later call tries again.
    QCoro::Task<> initialize();
    bool isInitialized() const { return _initialized; }
    // Reads the saved secret from the credential store, once the service is initialized and
    // unless it is known already (read before, or saved since). A failure is thrown and a later
    // call tries again.
    QCoro::Task<> ensureSecretLoaded();
    bool isSecretLoaded() const { return _secretLoaded; }

    const GoogleOauthConfig& config() const { return _config; }
    QString desktopClientId() const { return _config.desktopClientId; }
    // The saved secret, for the configuration dialog to show (masked) and edit; "" until it is
    // loaded. Not a property: nothing binds to it, and it goes nowhere but that dialog and the
    // token requests.
    QString desktopClientSecret() const { return _config.desktopClientSecret; }

    // The credentials in effect, worked out on every use so that a save applies to the next
    // sign-in or refresh: the build's default when it is not empty, else the saved value; trimmed.
    // The saved secret counts only once loaded.
    QString effectiveClientId() const;
    QString effectiveClientSecret() const;

    // Stores the trimmed pair (an empty value removes what was stored) and publishes it. When the
    // credential store fails, the client id is saved all the same and published with the secret
    // that is still stored, and the failure is thrown.
    QCoro::Task<> saveWindows(QString clientId, QString clientSecret);

signals:
    void configChanged();
    void initializedChanged();

private:
    void _publish(GoogleOauthConfig config);

    PreferenceStore& _store;
    CredentialStore& _credentials;
    GoogleOauthBuildDefaults _defaults;
    GoogleOauthConfig _config;
    bool _initialized = false;
    bool _secretLoaded = false;
};

} // namespace mirelo
