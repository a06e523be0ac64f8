#pragma once

#include "core/endpoints.h"
#include "core/json.h"
#include "fakes/fake_web_server.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrlQuery>
#include <optional>

namespace mirelo::test {

// Google on one loopback server, in the shapes its real answers have:
// - the consent page "/o/oauth2/v2/auth", which sends the browser on to the redirect_uri it was
//   given (with a code and the same state, with error=access_denied, or with a wrong state);
// - the token endpoint "/token", which checks the client, the code, the redirect_uri and the
//   PKCE verifier against the challenge it saw, and refuses with Google's own bodies;
// - user info "/oauth2/v3/userinfo" and the YouTube Data API "/youtube/v3/...", which want one of
//   the access tokens it handed out (401 otherwise) and page their lists by pageToken.
// Token and user-info bodies are files served byte for byte; the tokens it accepts are read from
// the bodies it served.
class FakeGoogle {
public:
    enum class Consent { grant, refuse, wrongState, noCode };

    // `bodies`: the folder holding token_code.json, token_refresh.json, userinfo.json and the
    // error bodies.
    explicit FakeGoogle(QString bodies);

    // Google's three hosts pointed at this server; the others keep their defaults.
    Endpoints endpoints() const;
    FakeWebServer& server() { return _server; }

    // What the consent page does with the next visit.
    Consent consent = Consent::grant;
    // The client the token endpoint knows. A secret, when set, must come with every token request
    // (Google's rule for "Desktop app" clients); without one none is asked for.
    QString clientId;
    std::optional<QString> clientSecret;
    // Files answered by the token endpoint and user info.
    QString codeAnswer = QStringLiteral("token_code.json");
    QString refreshAnswer = QStringLiteral("token_refresh.json");
    QString userInfoAnswer = QStringLiteral("userinfo.json");
    QString clientSecretMissingAnswer = QStringLiteral("token_client_secret_missing.json");
    QString badCodeAnswer = QStringLiteral("token_invalid_grant.json");
    QString badRefreshTokenAnswer = QStringLiteral("token_invalid_grant_expired.json");
    // Replaces the token endpoint's answer altogether (a refusal, a garbled body...).
    std::optional<FakeAnswer> tokenOverride;
    std::optional<FakeAnswer> userInfoOverride;

    // Every authorization code handed out and every form the token endpoint received.
    const QStringList& issuedCodes() const { return _issuedCodes; }
    const QList<QUrlQuery>& tokenForms() const { return _tokenForms; }
    // The query of the last visit of the consent page.
    const QUrlQuery& lastConsent() const { return _lastConsent; }
    // Every token it handed out (access and refresh), valid or not any more.
    QStringList issuedTokens() const;
    // A new access token the Data API accepts, as if a sign-in had just handed it out.
    QString issueAccessToken();
    // From now on the access tokens handed out so far are refused (401), as once they expired.
    void expireAccessTokens() { _validAccessTokens.clear(); }

    // YouTube Data API content.
    QList<Json> subscriptions;
    QHash<QString, Json> channels;             // by channel id
    QHash<QString, QList<Json>> playlistItems; // by playlist id
    QHash<QString, Json> videos;               // by video id
    // How long every Data API answer waits before it is sent.
    std::chrono::milliseconds dataApiDelay{0};
    // Requests that reached the Data API, in order (path and query).
    QList<FakeRequest> dataRequests() const;

    // The body of a file of the bodies folder.
    QByteArray body(const QString& name) const;

    // Items in the Data API's shapes.
    static Json subscriptionItem(const QString& channelId, const QString& title,
                                 const QString& description = QString());
    static Json channelItem(const QString& channelId, const QString& title,
                            const QString& uploadsPlaylist);
    static Json playlistItem(const QString& videoId, const QString& title,
                             const QString& channelTitle);
    // A playlist entry whose video is private or deleted, as YouTube lists it.
    static Json hiddenPlaylistItem(const QString& videoId, const QString& title);
    static Json videoItem(const QString& videoId, const QString& duration, qint64 views,
                          const QString& privacyStatus = QStringLiteral("public"));
    // The opaque token of the list page that starts at `offset`.
    static QString pageToken(qsizetype offset);
    // An error answer of the Data API for one reason.
    static QByteArray errorBody(int status, const QString& reason, const QString& message);

private:
    FakeAnswer _consentPage(const FakeRequest& request);
    FakeAnswer _token(const FakeRequest& request);
    FakeAnswer _userInfo(const FakeRequest& request);
    bool _authorized(const FakeRequest& request) const;
    FakeAnswer _served(const QString& name, int status = 200);
    FakeAnswer _delayed(FakeAnswer answer) const;
    FakeAnswer _page(const FakeRequest& request, const QList<Json>& items, const char* kind);
    FakeAnswer _subscriptions(const FakeRequest& request);
    FakeAnswer _channels(const FakeRequest& request);
    FakeAnswer _playlistItems(const FakeRequest& request);
    FakeAnswer _videos(const FakeRequest& request);

    QString _bodies;
    FakeWebServer _server;
    QUrlQuery _lastConsent;
    QString _codeChallenge;
    QString _redirectUri;
    QStringList _issuedCodes;
    QList<QUrlQuery> _tokenForms;
    QSet<QString> _validAccessTokens;
    QStringList _issuedTokens;
    QString _refreshToken;
};

// Serves a Data API JSON answer as Google does: two-space indentation and a final newline.
QByteArray googleJson(const Json& answer);

} // namespace mirelo::test
