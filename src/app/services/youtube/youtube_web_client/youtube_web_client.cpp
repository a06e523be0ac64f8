#include "services/youtube/youtube_web_client/youtube_web_client.h"

#include "core/failure.h"
#include "services/youtube/youtube_web_client/youtube_answer_checks.h"
#include "services/youtube/youtube_web_client/youtube_channel_parser.h"
#include "services/youtube/youtube_web_client/youtube_client_identity.h"
#include "services/youtube/youtube_web_client/youtube_player_parser.h"
#include "services/youtube/youtube_web_client/youtube_search_parser.h"
#include "services/youtube/youtube_web_client/youtube_uploads_parser.h"

#include <QRandomGenerator>
#include <QUrlQuery>
#include <algorithm>

namespace mirelo::youtube {
namespace {

// Search filter "type: video".
constexpr const char* videosOnlySearch = "EgIQAfABAQ%3D%3D";
constexpr const char* videosTab = "EgZ2aWRlb3PyBgQKAjoA";
constexpr const char* aboutTab = "EgVhYm91dA%3D%3D";

QString randomToken(int length) {
    static const char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    QString token;
    for (int i = 0; i < length; ++i) {
        token.append(QLatin1Char(alphabet[QRandomGenerator::global()->bounded(64)]));
    }
    return token;
}

Json withContext(const ClientIdentity& client, Json body) {
    body["context"] = client.context();
    return body;
}

Json watchRequest(const QString& videoId) {
    Json request = Json::object();
    request["videoId"] = stdString(videoId);
    request["contentCheckOk"] = true;
    request["racyCheckOk"] = true;
    return withContext(webClient(), std::move(request));
}

Json browseRequest(const QString& channelId, const char* params = nullptr) {
    Json request = Json::object();
    request["browseId"] = stdString(channelId);
    if (params) {
        request["params"] = std::string(params);
    }
    return request;
}

Json continuationRequest(const QString& token) {
    Json request = Json::object();
    request["continuation"] = stdString(token);
    return request;
}

// Without a sort chip, a list that fits on one page is put in order here.
UploadsPage sortedLocally(UploadsPage page, UploadSort sort) {
    if (sort == UploadSort::oldest) {
        std::reverse(page.videos.begin(), page.videos.end());
    } else if (sort == UploadSort::popular) {
        std::stable_sort(page.videos.begin(), page.videos.end(),
                         [](const WebVideo& a, const WebVideo& b) {
                             return a.viewCount.value_or(-1) > b.viewCount.value_or(-1);
                         });
    }
    return page;
}

} // namespace

YoutubeWebClient::YoutubeWebClient(Endpoints endpoints, std::chrono::milliseconds timeLimit)
    : _endpoints(std::move(endpoints)), _timeLimit(timeLimit) {}

void YoutubeWebClient::close() {
    _http.close();
}

QUrl YoutubeWebClient::_webApi(const QString& endpoint) const {
    QUrl url = Endpoints::at(_endpoints.youtubeWeb, QStringLiteral("/youtubei/v1/") + endpoint);
    url.setQuery(QStringLiteral("prettyPrint=false"));
    return url;
}

QCoro::Task<Json> YoutubeWebClient::_post(const ClientIdentity& client, QUrl url, Json body,
                                          AnswerAbout about) {
    HttpRequest request;
    request.url = std::move(url);
    request.method = "POST";
    request.body = QByteArray::fromStdString(body.dump());
    request.timeLimit = _timeLimit;
    request.maxBodyBytes = answerLimit;
    request.headers = {{"Content-Type", "application/json"},
                       {"User-Agent", QByteArray(client.userAgent)},
                       {"Accept-Language", "en-US,en;q=0.9"},
                       {"X-YouTube-Client-Name", QByteArray(client.nameNumber)},
                       {"X-YouTube-Client-Version", QByteArray(client.version)}};
    if (&client == &webClient()) {
        const QByteArray origin = QUrl(_endpoints.youtubeWeb).toString(QUrl::RemovePath).toUtf8();
        request.headers.append(qMakePair(QByteArray("Origin"), origin));
        request.headers.append(qMakePair(QByteArray("Referer"), origin));
        // Consent already answered, so that European visitors get data, not a consent page.
        request.headers.append(qMakePair(QByteArray("Cookie"), QByteArray("SOCS=CAE=")));
    } else {
        request.headers.append(qMakePair(QByteArray("X-Goog-Api-Format-Version"), QByteArray("2")));
    }
    const HttpResponse response = co_await _http.send(std::move(request));
    co_return readAnswer(response, about);
}

QCoro::Task<Json> YoutubeWebClient::_browse(Json request, AnswerAbout about) {
    co_return co_await _post(webClient(), _webApi(QStringLiteral("browse")),
                             withContext(webClient(), std::move(request)), about);
}

QCoro::Task<SearchPage> YoutubeWebClient::search(QString query) {
    Json request = Json::object();
    request["query"] = stdString(query);
    request["params"] = std::string(videosOnlySearch);
    const Json answer = co_await _post(webClient(), _webApi(QStringLiteral("search")),
                                       withContext(webClient(), std::move(request)));
    co_return readingAnswer([&] { return parseSearchResults(answer); });
}

QCoro::Task<SearchPage> YoutubeWebClient::getNextSearchPage(QString continuationToken) {
    const Json answer =
        co_await _post(webClient(), _webApi(QStringLiteral("search")),
                       withContext(webClient(), continuationRequest(continuationToken)));
    co_return readingAnswer([&] { return parseSearchContinuation(answer); });
}

QCoro::Task<WebVideo> YoutubeWebClient::getVideo(QString videoId) {
    QUrl url = _webApi(QStringLiteral("player"));
    url.setQuery(
        QStringLiteral("prettyPrint=false&$fields=playabilityStatus,videoDetails,microformat"));
    const Json answer = co_await _post(webClient(), url, watchRequest(videoId), AnswerAbout::video);
    co_return readingAnswer([&] { return parseVideoMetadata(answer, videoId); });
}

QCoro::Task<QList<MuxedStream>> YoutubeWebClient::getMuxedStreams(QString videoId) {
    QUrl url =
        Endpoints::at(_endpoints.youtubeApi, QStringLiteral("/youtubei/v1/reel/reel_item_watch"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("prettyPrint"), QStringLiteral("false"));
    query.addQueryItem(QStringLiteral("t"), randomToken(12));
    query.addQueryItem(QStringLiteral("id"), videoId);
    query.addQueryItem(QStringLiteral("$fields"), QStringLiteral("playerResponse"));
    url.setQuery(query);
    Json playerRequest = Json::object();
    playerRequest["videoId"] = stdString(videoId);
    playerRequest["cpn"] = stdString(randomToken(16));
    playerRequest["contentCheckOk"] = true;
    playerRequest["racyCheckOk"] = true;
    Json body = Json::object();
    body["playerRequest"] = std::move(playerRequest);
    body["disablePlayerResponse"] = false;
    body = withContext(androidClient(), std::move(body));
    const Json answer = co_await _post(androidClient(), url, body, AnswerAbout::video);
    co_return readingAnswer([&] { return parseMuxedStreams(answer, videoId); });
}

QCoro::Task<WebChannel> YoutubeWebClient::getChannel(QString channelId) {
    const Json answer = co_await _browse(browseRequest(channelId), AnswerAbout::channel);
    co_return readingAnswer([&] { return parseChannelHeader(answer, channelId); });
}

QCoro::Task<WebChannel> YoutubeWebClient::getChannelForVideo(QString videoId) {
    const Json answer = co_await _post(webClient(), _webApi(QStringLiteral("next")),
                                       watchRequest(videoId), AnswerAbout::video);
    co_return readingAnswer([&] { return parseVideoOwner(answer, videoId); });
}

QCoro::Task<WebChannelAbout> YoutubeWebClient::getChannelAbout(QString channelId) {
    const Json channel = co_await _browse(browseRequest(channelId), AnswerAbout::channel);
    const QString token = readingAnswer([&] { return parseAboutToken(channel); });
    Json about;
    if (token.isEmpty()) {
        about = co_await _browse(browseRequest(channelId, aboutTab));
    } else {
        about = co_await _browse(continuationRequest(token));
    }
    co_return readingAnswer([&] { return parseChannelAbout(about, channel); });
}

QCoro::Task<UploadsPage> YoutubeWebClient::getUploads(QString channelId, UploadSort sort) {
    const Json tab = co_await _browse(browseRequest(channelId, videosTab), AnswerAbout::channel);
    UploadsPage first = readingAnswer([&] { return parseUploadsTab(tab, channelId); });
    if (sort == UploadSort::newest) {
        co_return first;
    }
    const QString token = readingAnswer([&] { return parseSortToken(tab, sort); });
    if (token.isEmpty()) {
        if (first.continuationToken.isEmpty()) {
            co_return sortedLocally(std::move(first), sort);
        }
        throw Failure(FailureKind::fatal,
                      QStringLiteral("YouTube ne propose pas ce tri pour cette chaîne."));
    }
    const Json sorted = co_await _browse(continuationRequest(token));
    co_return readingAnswer([&] { return parseUploadsContinuation(sorted, first); });
}

QCoro::Task<std::optional<UploadsPage>> YoutubeWebClient::getNextUploads(UploadsPage page) {
    if (page.continuationToken.isEmpty()) {
        co_return std::nullopt;
    }
    const Json answer = co_await _browse(continuationRequest(page.continuationToken));
    UploadsPage next = readingAnswer([&] { return parseUploadsContinuation(answer, page); });
    if (next.videos.isEmpty()) {
        co_return std::nullopt;
    }
    co_return next;
}

QCoro::Task<QString> YoutubeWebClient::resolveChannelId(QString address) {
    Json request = Json::object();
    request["url"] = stdString(address);
    const Json answer =
        co_await _post(webClient(), _webApi(QStringLiteral("navigation/resolve_url")),
                       withContext(webClient(), std::move(request)), AnswerAbout::channel);
    co_return readingAnswer([&] { return parseResolvedChannelId(answer); });
}

} // namespace mirelo::youtube
