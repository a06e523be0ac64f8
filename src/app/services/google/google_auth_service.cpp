#include "services/google/google_auth_service.h"

#include "core/log.h"
#include "services/google/google_oauth_config_service.h"
#include "services/google/loopback_redirect_listener.h"
#include "services/google/oauth_pkce.h"

#include <QPointer>
#include <algorithm>
#include <cmath>

namespace mirelo {
namespace {

// Every failure of the flow is of the general kind, with the words the user reads.
Failure failure(const QString& message) {
    return Failure(FailureKind::other, message);
}

// A coroutine that resumes after its service was destroyed stops here.
void checkAlive(const QPointer<GoogleAuthService>& self) {
    if (!self) {
        throw failure(QStringLiteral("Requête annulée."));
    }
}

QByteArray formEncoded(const QList<QPair<QString, QString>>& fields) {
    QByteArray body;
    for (const auto& [name, value] : fields) {
        if (!body.isEmpty()) {
            body += '&';
        }
        body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return body;
}

// The body as a JSON object, or nothing (not JSON, or JSON of another shape).
std::optional<Json> jsonObject(const QByteArray& body) {
    std::optional<Json> parsed = parseJson(QString::fromUtf8(body));
    if (!parsed || !parsed->is_object()) {
        return std::nullopt;
    }
    return parsed;
}

std::optional<QString> nonEmptyText(const Json& object, const char* key) {
    const Json& value = member(object, key);
    if (!value.is_string() || value.get<std::string>().empty()) {
        return std::nullopt;
    }
    return qs(value.get<std::string>());
}

std::optional<QString> text(const Json& object, const char* key) {
    const Json& value = member(object, key);
    return value.is_string() ? std::optional<QString>(qs(value.get<std::string>())) : std::nullopt;
}

} // namespace

class GoogleAuthService::BusyScope {
public:
    explicit BusyScope(GoogleAuthService* service) : _service(service) {
        if (++_service->_busy == 1) {
            emit _service->busyChanged();
        }
    }
    ~BusyScope() {
        if (_service && --_service->_busy == 0) {
            emit _service->busyChanged();
        }
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    QPointer<GoogleAuthService> _service;
};

GoogleAuthService::GoogleAuthService(GoogleOauthConfigService& config, GoogleAuthOptions options,
                                     QObject* parent)
    : QObject(parent), _config(config), _options(std::move(options)) {
    connect(&_config, &GoogleOauthConfigService::configChanged, this,
            &GoogleAuthService::configuredChanged);
}

QCoro::Task<> GoogleAuthService::initialize() {
    co_await _config.initialize();
}

const GoogleOauthConfig& GoogleAuthService::_savedConfig() const {
    return _config.config();
}

QString GoogleAuthService::_desktopClientId() const {
    return _config.effectiveClientId();
}

QString GoogleAuthService::_desktopClientSecret() const {
    const QString secret = _config.effectiveClientSecret();
    Log::registerSecret(secret);
    return secret;
}

QCoro::Task<> GoogleAuthService::saveWindowsConfiguration(QString clientId, QString clientSecret) {
    const BusyScope busy(this);
    co_await _config.saveWindows(std::move(clientId), std::move(clientSecret));
}

QUrl GoogleAuthService::authorizationUrl(const QString& clientId, const QString& redirectUri,
                                         const QString& codeChallenge, const QString& state) const {
    const QStringList scopes = {QStringLiteral("openid"), QStringLiteral("email"),
                                QStringLiteral("profile"), youtubeReadOnlyScope};
    QUrl url =
        Endpoints::at(_options.endpoints.googleAccounts, QStringLiteral("/o/oauth2/v2/auth"));
    url.setQuery(QString::fromLatin1(formEncoded({
                     {QStringLiteral("client_id"), clientId},
                     {QStringLiteral("redirect_uri"), redirectUri},
                     {QStringLiteral("response_type"), QStringLiteral("code")},
                     {QStringLiteral("scope"), scopes.join(QLatin1Char(' '))},
                     {QStringLiteral("code_challenge"), codeChallenge},
                     {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
                     {QStringLiteral("state"), state},
                     {QStringLiteral("access_type"), QStringLiteral("offline")},
                     {QStringLiteral("prompt"), QStringLiteral("consent")},
                 })),
                 QUrl::StrictMode);
    return url;
}

QCoro::Task<GoogleSession> GoogleAuthService::signIn() {
    if (_desktopClientId().isEmpty()) {
        throw GoogleAuthConfigurationException(
            QStringLiteral("Client ID OAuth \"Desktop app\" manquant"));
    }
    const BusyScope busy(this);
    // Read now, before the browser opens: a credential store that cannot be read is told before
    // the user goes through Google's pages, not after.
    if (_config.effectiveClientSecret().isEmpty()) {
        co_await _config.ensureSecretLoaded();
    }
    co_return co_await _signInWindows();
}

QCoro::Task<GoogleSession> GoogleAuthService::_signInWindows() {
    const QPointer<GoogleAuthService> self(this);
    LoopbackRedirectListener listener;
    if (!listener.listen()) {
        throw failure(QStringLiteral("Impossible d’ouvrir le port local de connexion Google."));
    }
    const QString clientId = _desktopClientId();
    const QString redirectUri = listener.redirectUri();
    const QString verifier = _randomUrlSafeString(96);
    const QString state = _randomUrlSafeString(32);
    Log::registerSecret(verifier);

    const QUrl consentPage =
        authorizationUrl(clientId, redirectUri, pkceChallengeS256(verifier), state);
    if (!_options.openBrowser || !_options.openBrowser(consentPage)) {
        listener.close();
        throw failure(QStringLiteral("Impossible d’ouvrir le navigateur pour Google."));
    }
    const std::optional<QHash<QString, QString>> redirect =
        co_await listener.waitForRedirect(_options.redirectWait);
    if (!redirect) {
        throw failure(QStringLiteral("La connexion Google a expiré."));
    }
    const QString code = redirect->value(QStringLiteral("code"));
    Log::registerSecret(code);
    if (redirect->value(QStringLiteral("state")) != state) {
        throw failure(QStringLiteral("Réponse OAuth Google invalide (state incorrect)."));
    }
    if (redirect->contains(QStringLiteral("error"))) {
        throw failure(QStringLiteral("Connexion Google refusée: %1")
                          .arg(redirect->value(QStringLiteral("error"))));
    }
    if (code.isEmpty()) {
        throw failure(QStringLiteral("Google n’a pas renvoyé de code d’autorisation."));
    }
    checkAlive(self);

    QList<QPair<QString, QString>> fields = {
        {QStringLiteral("client_id"), clientId},
        {QStringLiteral("code"), code},
        {QStringLiteral("code_verifier"), verifier},
        {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
        {QStringLiteral("redirect_uri"), redirectUri},
    };
    const HttpResponse response = co_await _postTokenForm(std::move(fields));
    checkAlive(self);
    if (!response.isSuccess()) {
        throw failure(QStringLiteral("Échange OAuth Google impossible (%1): %2")
                          .arg(response.status)
                          .arg(QString::fromUtf8(response.body)));
    }
    const std::optional<Json> answer = jsonObject(response.body);
    if (!answer) {
        throw failure(QStringLiteral("Réponse OAuth Google invalide."));
    }
    const std::optional<QString> accessToken = nonEmptyText(*answer, "access_token");
    if (!accessToken) {
        throw failure(QStringLiteral("Aucun jeton d’accès Google reçu."));
    }
    Log::registerSecret(*accessToken);
    if (const std::optional<QString> refreshToken = nonEmptyText(*answer, "refresh_token")) {
        Log::registerSecret(*refreshToken);
        _refreshToken = refreshToken;
    }
    _takeExpiry(*answer);
    ++_sessionGeneration;

    const _GoogleProfile profile = co_await _fetchGoogleProfile(*accessToken);
    checkAlive(self);
    GoogleSession session;
    session.accessToken = *accessToken;
    session.displayName =
        profile.name.value_or(profile.email.value_or(QStringLiteral("Compte Google")));
    session.email = profile.email;
    session.photoUrl = profile.picture;
    _setSession(session);
    co_return session;
}

QCoro::Task<HttpResponse> GoogleAuthService::_postTokenForm(QList<QPair<QString, QString>> fields) {
    // Without a saved secret no client_secret is sent at all; Google then says what it lacks.
    const QString secret = _desktopClientSecret();
    if (!secret.isEmpty()) {
        fields.append({QStringLiteral("client_secret"), secret});
    }
    HttpRequest request;
    request.url = Endpoints::at(_options.endpoints.googleOauth, QStringLiteral("/token"));
    request.method = "POST";
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded; charset=utf-8"},
                       {"Accept", "application/json"}};
    request.body = formEncoded(fields);
    request.timeLimit = _options.requestTimeLimit;
    co_return co_await _http.send(std::move(request));
}

void GoogleAuthService::_takeExpiry(const Json& answer) {
    const Json& expiresIn = member(answer, "expires_in");
    if (!expiresIn.is_number()) {
        return;
    }
    // Whole seconds, kept within a sane range so that no answer can overflow the clock.
    constexpr double tenYears = 10.0 * 365 * 24 * 3600;
    const double seconds = std::clamp(std::trunc(expiresIn.get<double>()), 0.0, tenYears);
    _expiry = _options.clock().addSecs(static_cast<qint64>(seconds));
}

QCoro::Task<_GoogleProfile> GoogleAuthService::_fetchGoogleProfile(QString accessToken) {
    HttpRequest request;
    request.url =
        Endpoints::at(_options.endpoints.googleApis, QStringLiteral("/oauth2/v3/userinfo"));
    request.headers = {{"Authorization", "Bearer " + accessToken.toUtf8()},
                       {"Accept", "application/json"}};
    request.timeLimit = _options.requestTimeLimit;
    _GoogleProfile profile;
    try {
        const HttpResponse response = co_await _http.send(std::move(request));
        const std::optional<Json> answer =
            response.isSuccess() ? jsonObject(response.body) : std::nullopt;
        if (answer) {
            profile.name = text(*answer, "name");
            profile.email = text(*answer, "email");
            profile.picture = text(*answer, "picture");
        }
    } catch (const Failure&) {
        // No profile: the session goes on without a name or picture.
    }
    co_return profile;
}

QCoro::Task<QString> GoogleAuthService::getAccessToken() {
    if (!_session) {
        throw failure(QStringLiteral("Aucune session Google active."));
    }
    if (_expiry && _refreshToken && _options.clock() > _expiry->addSecs(-refreshMargin.count())) {
        const QPointer<GoogleAuthService> self(this);
        co_await _refreshWindowsAccessToken();
        checkAlive(self);
        if (!_session) {
            throw failure(QStringLiteral("Aucune session Google active."));
        }
    }
    // A copy: QCoro moves from any other lvalue handed to co_return.
    const QString token = _session->accessToken;
    co_return token;
}

QCoro::Task<> GoogleAuthService::_refreshWindowsAccessToken() {
    if (!_refreshToken || _refreshToken->isEmpty()) {
        co_return;
    }
    const QPointer<GoogleAuthService> self(this);
    const quint64 generation = _sessionGeneration;
    QList<QPair<QString, QString>> fields = {
        {QStringLiteral("client_id"), _desktopClientId()},
        {QStringLiteral("refresh_token"), *_refreshToken},
        {QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
    };
    const HttpResponse response = co_await _postTokenForm(std::move(fields));
    checkAlive(self);
    if (generation != _sessionGeneration) {
        // Signed out (or in again) meanwhile: this answer belongs to a session that is gone.
        co_return;
    }
    if (!response.isSuccess()) {
        throw failure(QStringLiteral("Impossible de renouveler la session Google."));
    }
    const std::optional<Json> answer = jsonObject(response.body);
    const std::optional<QString> token = answer ? text(*answer, "access_token") : std::nullopt;
    if (!token) {
        throw failure(QStringLiteral("Réponse de renouvellement Google invalide."));
    }
    Log::registerSecret(*token);
    // A server that rotates refresh tokens has already revoked the old one.
    if (const std::optional<QString> rotated = nonEmptyText(*answer, "refresh_token")) {
        Log::registerSecret(*rotated);
        _refreshToken = rotated;
    }
    _takeExpiry(*answer);
    if (_session) {
        _setSession(_session->copyWith(*token));
    }
}

void GoogleAuthService::signOut() {
    ++_sessionGeneration;
    _refreshToken.reset();
    _expiry.reset();
    _setSession(std::nullopt);
}

void GoogleAuthService::_setSession(std::optional<GoogleSession> session) {
    if (session == _session) {
        return;
    }
    _session = std::move(session);
    emit sessionChanged();
}

} // namespace mirelo
