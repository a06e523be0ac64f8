#pragma once

#include "core/endpoints.h"
#include "core/failure.h"
#include "core/http_client.h"
#include "core/json.h"
#include "services/google/google_oauth_config.h"
#include "services/google/google_session.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>

namespace mirelo {

class GoogleOauthConfigService;

// Sign-in was asked for while no OAuth client is configured.
class GoogleAuthConfigurationException : public Failure {
public:
    explicit GoogleAuthConfigurationException(QString message)
        : Failure(FailureKind::fatal, std::move(message)) {}
};

// What a GoogleAuthService is built with. The product opens the system browser and waits the
// real 180 s; tests and mirelo-cli put their own browser, limits and clock in.
struct GoogleAuthOptions {
    Endpoints endpoints;
    // Opens an address in the user's browser; false when it could not.
    std::function<bool(const QUrl&)> openBrowser;
    std::chrono::milliseconds redirectWait{std::chrono::seconds(180)};
    std::chrono::milliseconds requestTimeLimit{std::chrono::seconds(30)};
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTimeUtc(); };
};

// Signs the user in to Google with the authorization-code flow for installed applications
// (system browser, redirect to a listener on 127.0.0.1, PKCE S256), then holds the session in
// memory only and hands out access tokens, renewing them shortly before they expire. Every
// start is signed out. Tokens, the authorization code and the client secret are registered with
// the log's filter as soon as they are known.
class GoogleAuthService : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool signedIn READ isSignedIn NOTIFY sessionChanged)
    Q_PROPERTY(QString displayName READ displayName NOTIFY sessionChanged)
    Q_PROPERTY(QString email READ email NOTIFY sessionChanged)
    Q_PROPERTY(QString photoUrl READ photoUrl NOTIFY sessionChanged)
    Q_PROPERTY(bool configured READ isConfigured NOTIFY configuredChanged)
    Q_PROPERTY(bool busy READ isBusy NOTIFY busyChanged)

public:
    // A token is renewed once it is this close to its expiry.
    static constexpr std::chrono::seconds refreshMargin{120};
    static inline const QString youtubeReadOnlyScope =
        QStringLiteral("https://www.googleapis.com/auth/youtube.readonly");

    GoogleAuthService(GoogleOauthConfigService& config, GoogleAuthOptions options,
                      QObject* parent = nullptr);

    // Loads the OAuth client configuration; restores no session.
    QCoro::Task<> initialize();

    const std::optional<GoogleSession>& session() const { return _session; }
    bool isSignedIn() const { return _session.has_value(); }
    QString displayName() const { return _session ? _session->displayName : QString(); }
    QString email() const { return _session ? _session->email.value_or(QString()) : QString(); }
    QString photoUrl() const {
        return _session ? _session->photoUrl.value_or(QString()) : QString();
    }
    // A sign-in or a configuration save is running.
    bool isBusy() const { return _busy > 0; }

    // The whole browser flow; the new session is also published.
    QCoro::Task<GoogleSession> signIn();
    // A token valid for at least the next two minutes when the session can be renewed; the held
    // one otherwise, even when it has expired.
    QCoro::Task<QString> getAccessToken();
    // Forgets the session; nothing is sent to Google.
    Q_INVOKABLE void signOut();

    GoogleOauthConfigService& configuration() const { return _config; }
    const GoogleOauthConfig& _savedConfig() const;
    QString _desktopClientId() const;
    QString _desktopClientSecret() const;
    bool isConfigured() const { return !_desktopClientId().isEmpty(); }
    QCoro::Task<> saveWindowsConfiguration(QString clientId, QString clientSecret);

    // Google's consent page for this client, asking for the identity scopes and read-only
    // access to YouTube data, with the parameters in their fixed order.
    QUrl authorizationUrl(const QString& clientId, const QString& redirectUri,
                          const QString& codeChallenge, const QString& state) const;

signals:
    void sessionChanged();
    void configuredChanged();
    void busyChanged();

private:
    class BusyScope;

    QCoro::Task<GoogleSession> _signInWindows();
    QCoro::Task<> _refreshWindowsAccessToken();
    QCoro::Task<_GoogleProfile> _fetchGoogleProfile(QString accessToken);
    QCoro::Task<HttpResponse> _postTokenForm(QList<QPair<QString, QString>> fields);
    void _takeExpiry(const Json& answer);
    void _setSession(std::optional<GoogleSession> session);

    GoogleOauthConfigService& _config;
    GoogleAuthOptions _options;
    HttpClient _http;
    std::optional<GoogleSession> _session;
    std::optional<QString> _refreshToken;
    std::optional<QDateTime> _expiry;
    // Changes with every sign-in and sign-out, so that a late refresh answer is dropped.
    quint64 _sessionGeneration = 0;
    int _busy = 0;
};

} // namespace mirelo
