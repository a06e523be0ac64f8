#include "fakes/fake_google.h"

#include <QCryptographicHash>
#include <QFile>
#include <QUuid>

namespace mirelo::test {
namespace {

// A form body as a query; like any form decoder, '+' is a space.
QUrlQuery formOf(const QByteArray& body) {
    QByteArray spaced = body;
    spaced.replace('+', "%20");
    return QUrlQuery(QString::fromUtf8(spaced));
}

QString field(const QUrlQuery& form, const QString& name) {
    return form.queryItemValue(name, QUrl::FullyDecoded);
}

FakeAnswer tokenEndpointAnswer(QByteArray body, int status) {
    FakeAnswer answer = FakeAnswer::json(std::move(body), status);
    answer.contentType = "application/json; charset=utf-8";
    answer.extraHeaders = {{"Cache-Control", "no-cache, no-store, max-age=0, must-revalidate"},
                           {"Pragma", "no-cache"}};
    return answer;
}

QString s256(const QString& verifier) {
    return QString::fromLatin1(
        QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace

QString FakeGoogle::pageToken(qsizetype offset) {
    return QString::fromLatin1(
        QByteArray("CAoQ" + QByteArray::number(offset))
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

namespace {

std::optional<qsizetype> offsetOf(const QString& token) {
    const QByteArray decoded = QByteArray::fromBase64(
        token.toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    if (!decoded.startsWith("CAoQ")) {
        return std::nullopt;
    }
    bool ok = false;
    const qsizetype offset = decoded.mid(4).toLongLong(&ok);
    return ok ? std::optional<qsizetype>(offset) : std::nullopt;
}

Json thumbnails(const QString& base, bool video) {
    Json all = {
        {"default", {{"url", stdString(base + "/default.jpg")}, {"width", 120}, {"height", 90}}},
        {"medium", {{"url", stdString(base + "/mqdefault.jpg")}, {"width", 320}, {"height", 180}}},
        {"high", {{"url", stdString(base + "/hqdefault.jpg")}, {"width", 480}, {"height", 360}}}};
    if (video) {
        all["standard"] = {
            {"url", stdString(base + "/sddefault.jpg")}, {"width", 640}, {"height", 480}};
    }
    return all;
}

QString etag() {
    return QUuid::createUuid().toString(QUuid::Id128).left(27);
}

} // namespace

QByteArray googleJson(const Json& answer) {
    return QByteArray::fromStdString(answer.dump(2)) + '\n';
}

FakeGoogle::FakeGoogle(QString bodies) : _bodies(std::move(bodies)) {
    _server.on(QStringLiteral("/o/oauth2/v2/auth"),
               [this](const FakeRequest& request) { return _consentPage(request); });
    _server.on(QStringLiteral("/token"),
               [this](const FakeRequest& request) { return _token(request); });
    _server.on(QStringLiteral("/oauth2/v3/userinfo"),
               [this](const FakeRequest& request) { return _userInfo(request); });
    _server.on(QStringLiteral("/youtube/v3/subscriptions"),
               [this](const FakeRequest& request) { return _delayed(_subscriptions(request)); });
    _server.on(QStringLiteral("/youtube/v3/channels"),
               [this](const FakeRequest& request) { return _delayed(_channels(request)); });
    _server.on(QStringLiteral("/youtube/v3/playlistItems"),
               [this](const FakeRequest& request) { return _delayed(_playlistItems(request)); });
    _server.on(QStringLiteral("/youtube/v3/videos"),
               [this](const FakeRequest& request) { return _delayed(_videos(request)); });
}

Endpoints FakeGoogle::endpoints() const {
    Endpoints endpoints;
    const QString base = _server.baseUrl().toString();
    endpoints.googleOauth = base;
    endpoints.googleAccounts = base;
    endpoints.googleApis = base;
    return endpoints;
}

QByteArray FakeGoogle::body(const QString& name) const {
    QFile file(_bodies + QLatin1Char('/') + name);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

QStringList FakeGoogle::issuedTokens() const {
    return _issuedTokens;
}

QString FakeGoogle::issueAccessToken() {
    const QString token =
        QStringLiteral("ya29.a0Mirelo-issued-") + QUuid::createUuid().toString(QUuid::Id128);
    _validAccessTokens.insert(token);
    _issuedTokens.append(token);
    return token;
}

QList<FakeRequest> FakeGoogle::dataRequests() const {
    QList<FakeRequest> data;
    for (const FakeRequest& request : _server.requests()) {
        if (request.path.startsWith(QLatin1String("/youtube/v3/"))) {
            data.append(request);
        }
    }
    return data;
}

FakeAnswer FakeGoogle::_consentPage(const FakeRequest& request) {
    _lastConsent = request.query;
    const auto value = [&](const char* name) {
        return request.query.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded);
    };
    const QString redirectUri = value("redirect_uri");
    if ((!clientId.isEmpty() && value("client_id") != clientId) || redirectUri.isEmpty() ||
        value("response_type") != QLatin1String("code") ||
        value("code_challenge_method") != QLatin1String("S256")) {
        FakeAnswer refused;
        refused.status = 400;
        refused.contentType = "text/html; charset=utf-8";
        refused.body = "<html><body>Error 400: invalid_request</body></html>";
        return refused;
    }
    _codeChallenge = value("code_challenge");
    _redirectUri = redirectUri;
    QUrlQuery back;
    const QString state = value("state");
    switch (consent) {
    case Consent::refuse:
        back.addQueryItem(QStringLiteral("error"), QStringLiteral("access_denied"));
        back.addQueryItem(QStringLiteral("state"), state);
        break;
    case Consent::grant:
    case Consent::wrongState:
    case Consent::noCode: {
        back.addQueryItem(QStringLiteral("state"), consent == Consent::wrongState
                                                       ? QStringLiteral("not-the-state-we-sent")
                                                       : state);
        back.addQueryItem(QStringLiteral("iss"), QString::fromLatin1(QUrl::toPercentEncoding(
                                                     "https://accounts.google.com")));
        if (consent != Consent::noCode) {
            // Real codes hold a slash, which travels percent-encoded.
            const QString code = QStringLiteral("4/0AfJohX") +
                                 QUuid::createUuid().toString(QUuid::Id128) +
                                 QStringLiteral("-MireloTestCode");
            _issuedCodes.append(code);
            back.addQueryItem(QStringLiteral("code"),
                              QString::fromLatin1(QUrl::toPercentEncoding(code)));
        }
        back.addQueryItem(QStringLiteral("scope"),
                          QString::fromLatin1(QUrl::toPercentEncoding(value("scope"))));
        back.addQueryItem(QStringLiteral("authuser"), QStringLiteral("0"));
        back.addQueryItem(QStringLiteral("prompt"), QStringLiteral("consent"));
        break;
    }
    }
    FakeAnswer redirect;
    redirect.status = 302;
    redirect.contentType = "text/html; charset=UTF-8";
    const QByteArray location =
        redirectUri.toUtf8() + '?' + back.toString(QUrl::FullyEncoded).toUtf8();
    redirect.extraHeaders = {{"Location", location}};
    redirect.body = "<HTML><HEAD><TITLE>Moved Temporarily</TITLE></HEAD></HTML>";
    return redirect;
}

FakeAnswer FakeGoogle::_delayed(FakeAnswer answer) const {
    answer.delay = dataApiDelay;
    return answer;
}

FakeAnswer FakeGoogle::_served(const QString& name, int status) {
    return tokenEndpointAnswer(body(name), status);
}

FakeAnswer FakeGoogle::_token(const FakeRequest& request) {
    const QUrlQuery form = formOf(request.body);
    _tokenForms.append(form);
    if (tokenOverride) {
        return *tokenOverride;
    }
    if (!clientId.isEmpty() && field(form, QStringLiteral("client_id")) != clientId) {
        return tokenEndpointAnswer("{\n  \"error\": \"invalid_client\",\n  \"error_description\": "
                                   "\"The OAuth client was not found.\"\n}",
                                   401);
    }
    if (clientSecret) {
        if (!form.hasQueryItem(QStringLiteral("client_secret"))) {
            return _served(clientSecretMissingAnswer, 400);
        }
        if (field(form, QStringLiteral("client_secret")) != *clientSecret) {
            return tokenEndpointAnswer(
                "{\n  \"error\": \"invalid_client\",\n  \"error_description\": \"Unauthorized\"\n}",
                401);
        }
    }
    const QString grant = field(form, QStringLiteral("grant_type"));
    QString answerName;
    if (grant == QLatin1String("authorization_code")) {
        const QString code = field(form, QStringLiteral("code"));
        const bool codeKnown = !code.isEmpty() && _issuedCodes.contains(code);
        if (!codeKnown || field(form, QStringLiteral("redirect_uri")) != _redirectUri ||
            s256(field(form, QStringLiteral("code_verifier"))) != _codeChallenge) {
            return _served(badCodeAnswer, 400);
        }
        // A code is good for one exchange.
        _issuedCodes.removeOne(code);
        _issuedCodes.append(code + QStringLiteral(" (used)"));
        answerName = codeAnswer;
    } else if (grant == QLatin1String("refresh_token")) {
        if (_refreshToken.isEmpty() ||
            field(form, QStringLiteral("refresh_token")) != _refreshToken) {
            return _served(badRefreshTokenAnswer, 400);
        }
        answerName = refreshAnswer;
    } else {
        return tokenEndpointAnswer("{\n  \"error\": \"unsupported_grant_type\",\n  "
                                   "\"error_description\": \"Invalid grant_type: \"\n}",
                                   400);
    }
    FakeAnswer answer = _served(answerName);
    const Json tokens = Json::parse(answer.body.toStdString(), nullptr, false);
    if (member(tokens, "access_token").is_string()) {
        const QString access = qs(tokens["access_token"].get<std::string>());
        _validAccessTokens.insert(access);
        _issuedTokens.append(access);
    }
    if (member(tokens, "refresh_token").is_string()) {
        _refreshToken = qs(tokens["refresh_token"].get<std::string>());
        _issuedTokens.append(_refreshToken);
    }
    return answer;
}

bool FakeGoogle::_authorized(const FakeRequest& request) const {
    const QByteArray header = request.headers.value("authorization");
    return header.startsWith("Bearer ") &&
           _validAccessTokens.contains(QString::fromUtf8(header.mid(7)));
}

FakeAnswer FakeGoogle::_userInfo(const FakeRequest& request) {
    if (userInfoOverride) {
        return *userInfoOverride;
    }
    if (!_authorized(request)) {
        return FakeAnswer::json(body(QStringLiteral("userinfo_invalid_credentials.json")), 401);
    }
    return FakeAnswer::json(body(userInfoAnswer));
}

FakeAnswer FakeGoogle::_page(const FakeRequest& request, const QList<Json>& items,
                             const char* kind) {
    const qsizetype size = std::clamp<qsizetype>(
        request.query.queryItemValue(QStringLiteral("maxResults"), QUrl::FullyDecoded).isEmpty()
            ? 5
            : request.query.queryItemValue(QStringLiteral("maxResults"), QUrl::FullyDecoded)
                  .toLongLong(),
        0, 50);
    qsizetype offset = 0;
    const QString token =
        request.query.queryItemValue(QStringLiteral("pageToken"), QUrl::FullyDecoded);
    if (!token.isEmpty()) {
        const std::optional<qsizetype> known = offsetOf(token);
        if (!known) {
            return FakeAnswer::json(
                errorBody(400, QStringLiteral("invalidPageToken"),
                          QStringLiteral("The request specifies an invalid page token.")),
                400);
        }
        offset = *known;
    }
    Json answer = {{"kind", kind}, {"etag", stdString(etag())}};
    Json page = Json::array();
    for (qsizetype i = offset; i < items.size() && i < offset + size; ++i) {
        page.push_back(items.at(i));
    }
    if (offset + size < items.size()) {
        answer["nextPageToken"] = stdString(pageToken(offset + size));
    }
    if (offset > 0) {
        answer["prevPageToken"] = stdString(pageToken(std::max<qsizetype>(0, offset - size)));
    }
    answer["pageInfo"] = {{"totalResults", items.size()}, {"resultsPerPage", size}};
    answer["items"] = page;
    return FakeAnswer::json(googleJson(answer));
}

FakeAnswer FakeGoogle::_subscriptions(const FakeRequest& request) {
    if (!_authorized(request)) {
        return FakeAnswer::json(body(QStringLiteral("data_error_401.json")), 401);
    }
    if (request.query.queryItemValue(QStringLiteral("mine"), QUrl::FullyDecoded) !=
        QLatin1String("true")) {
        return FakeAnswer::json(errorBody(400, QStringLiteral("missingRequiredParameter"),
                                          QStringLiteral("No filter selected.")),
                                400);
    }
    return _page(request, subscriptions, "youtube#SubscriptionListResponse");
}

FakeAnswer FakeGoogle::_channels(const FakeRequest& request) {
    if (!_authorized(request)) {
        return FakeAnswer::json(body(QStringLiteral("data_error_401.json")), 401);
    }
    Json answer = {{"kind", "youtube#channelListResponse"}, {"etag", stdString(etag())}};
    Json items = Json::array();
    for (const QString& id : request.query.queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded)
                                 .split(QLatin1Char(','))) {
        if (channels.contains(id)) {
            items.push_back(channels.value(id));
        }
    }
    answer["pageInfo"] = {{"totalResults", items.size()}, {"resultsPerPage", 5}};
    if (!items.empty()) {
        answer["items"] = items;
    }
    return FakeAnswer::json(googleJson(answer));
}

FakeAnswer FakeGoogle::_playlistItems(const FakeRequest& request) {
    if (!_authorized(request)) {
        return FakeAnswer::json(body(QStringLiteral("data_error_401.json")), 401);
    }
    const QString playlist =
        request.query.queryItemValue(QStringLiteral("playlistId"), QUrl::FullyDecoded);
    if (!playlistItems.contains(playlist)) {
        return FakeAnswer::json(body(QStringLiteral("data_error_404_playlist_not_found.json")),
                                404);
    }
    return _page(request, playlistItems.value(playlist), "youtube#playlistItemListResponse");
}

FakeAnswer FakeGoogle::_videos(const FakeRequest& request) {
    if (!_authorized(request)) {
        return FakeAnswer::json(body(QStringLiteral("data_error_401.json")), 401);
    }
    Json answer = {{"kind", "youtube#videoListResponse"}, {"etag", stdString(etag())}};
    Json items = Json::array();
    for (const QString& id : request.query.queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded)
                                 .split(QLatin1Char(','))) {
        if (videos.contains(id)) {
            items.push_back(videos.value(id));
        }
    }
    answer["items"] = items;
    answer["pageInfo"] = {{"totalResults", items.size()}, {"resultsPerPage", items.size()}};
    return FakeAnswer::json(googleJson(answer));
}

Json FakeGoogle::subscriptionItem(const QString& channelId, const QString& title,
                                  const QString& description) {
    Json thumbs = thumbnails(QStringLiteral("https://yt3.ggpht.com/") + channelId, false);
    for (auto& [size, thumbnail] : thumbs.items()) {
        thumbnail.erase("width");
        thumbnail.erase("height");
    }
    return {{"kind", "youtube#subscription"},
            {"etag", stdString(etag())},
            {"id", stdString(QStringLiteral("sub-") + channelId)},
            {"snippet",
             {{"publishedAt", "2020-05-18T01:04:54.7417Z"},
              {"title", stdString(title)},
              {"description", stdString(description)},
              {"resourceId", {{"kind", "youtube#channel"}, {"channelId", stdString(channelId)}}},
              {"channelId", "UCsubscriberOwnChannel0000"},
              {"thumbnails", thumbs}}}};
}

Json FakeGoogle::channelItem(const QString& channelId, const QString& title,
                             const QString& uploadsPlaylist) {
    return {
        {"kind", "youtube#channel"},
        {"etag", stdString(etag())},
        {"id", stdString(channelId)},
        {"snippet",
         {{"title", stdString(title)},
          {"description", stdString(QStringLiteral("La chaîne ") + title)},
          {"customUrl", "@mirelotest"},
          {"publishedAt", "2007-08-23T00:34:43Z"},
          {"thumbnails", thumbnails(QStringLiteral("https://yt3.ggpht.com/") + channelId, false)},
          {"country", "FR"}}},
        {"contentDetails",
         {{"relatedPlaylists", {{"likes", ""}, {"uploads", stdString(uploadsPlaylist)}}}}},
        {"statistics",
         {{"viewCount", "214141263"},
          {"subscriberCount", "2290000"},
          {"hiddenSubscriberCount", false},
          {"videoCount", "5798"}}}};
}

Json FakeGoogle::playlistItem(const QString& videoId, const QString& title,
                              const QString& channelTitle) {
    return {{"kind", "youtube#playlistItem"},
            {"etag", stdString(etag())},
            {"id", stdString(QStringLiteral("item-") + videoId)},
            {"snippet",
             {{"publishedAt", "2023-05-11T00:20:46Z"},
              {"channelId", "UCmirelo"},
              {"title", stdString(title)},
              {"description", stdString(QStringLiteral("Description de ") + title)},
              {"thumbnails", thumbnails(QStringLiteral("https://i.ytimg.com/vi/") + videoId, true)},
              {"channelTitle", stdString(channelTitle)},
              {"playlistId", "UUmirelo"},
              {"position", 0},
              {"resourceId", {{"kind", "youtube#video"}, {"videoId", stdString(videoId)}}},
              {"videoOwnerChannelTitle", stdString(channelTitle)},
              {"videoOwnerChannelId", "UCmirelo"}}},
            {"contentDetails",
             {{"videoId", stdString(videoId)}, {"videoPublishedAt", "2023-05-11T00:20:46Z"}}}};
}

Json FakeGoogle::hiddenPlaylistItem(const QString& videoId, const QString& title) {
    return {
        {"kind", "youtube#playlistItem"},
        {"etag", stdString(etag())},
        {"id", stdString(QStringLiteral("item-") + videoId)},
        {"snippet",
         {{"publishedAt", "2023-05-09T10:00:00Z"},
          {"channelId", "UCmirelo"},
          {"title", stdString(title)},
          {"description", title == QLatin1String("Private video") ? "This video is private."
                                                                  : "This video is unavailable."},
          {"thumbnails", Json::object()},
          {"channelTitle", "Mirelo"},
          {"playlistId", "UUmirelo"},
          {"position", 1},
          {"resourceId", {{"kind", "youtube#video"}, {"videoId", stdString(videoId)}}}}},
        {"contentDetails", {{"videoId", stdString(videoId)}}}};
}

Json FakeGoogle::videoItem(const QString& videoId, const QString& duration, qint64 views,
                           const QString& privacyStatus) {
    return {{"kind", "youtube#video"},
            {"etag", stdString(etag())},
            {"id", stdString(videoId)},
            {"snippet",
             {{"publishedAt", "2023-05-10T22:30:48Z"},
              {"channelId", "UCmirelo"},
              {"title", stdString(QStringLiteral("Titre de ") + videoId)},
              {"channelTitle", "Mirelo"}}},
            {"contentDetails",
             {{"duration", stdString(duration)},
              {"dimension", "2d"},
              {"definition", "hd"},
              {"caption", "false"},
              {"licensedContent", false},
              {"contentRating", Json::object()},
              {"projection", "rectangular"}}},
            {"status",
             {{"uploadStatus", "processed"},
              {"privacyStatus", stdString(privacyStatus)},
              {"license", "youtube"},
              {"embeddable", true},
              {"publicStatsViewable", true},
              {"madeForKids", false}}},
            {"statistics",
             {{"viewCount", std::to_string(views)},
              {"likeCount", std::to_string(views / 50)},
              {"favoriteCount", "0"},
              {"commentCount", std::to_string(views / 500)}}}};
}

QByteArray FakeGoogle::errorBody(int status, const QString& reason, const QString& message) {
    const Json answer = {{"error",
                          {{"code", status},
                           {"message", stdString(message)},
                           {"errors",
                            {{{"message", stdString(message)},
                              {"domain", "youtube.common"},
                              {"reason", stdString(reason)}}}}}}};
    return googleJson(answer);
}

} // namespace mirelo::test
