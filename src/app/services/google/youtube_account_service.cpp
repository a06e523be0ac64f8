#include "services/google/youtube_account_service.h"

#include "core/failure.h"
#include "core/log.h"
#include "services/google/youtube_api_error.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <charconv>
#include <cmath>

namespace mirelo {
namespace {

Failure failure(const QString& message) {
    return Failure(FailureKind::other, message);
}

std::optional<QString> text(const Json& object, const char* key) {
    const Json& value = member(object, key);
    return value.is_string() ? std::optional<QString>(qs(value.get<std::string>())) : std::nullopt;
}

std::optional<QString> nonEmptyText(const Json& object, const char* key) {
    std::optional<QString> value = text(object, key);
    return value && !value->isEmpty() ? value : std::nullopt;
}

std::optional<QDateTime> dateTime(const Json& value) {
    if (!value.is_string()) {
        return std::nullopt;
    }
    const QDateTime parsed = QDateTime::fromString(qs(value.get<std::string>()), Qt::ISODateWithMs);
    return parsed.isValid() ? std::optional<QDateTime>(parsed) : std::nullopt;
}

// The body decoded in the charset its content type names (UTF-8 when it names none or one we
// do not know).
QString bodyText(const HttpResponse& response) {
    static const QRegularExpression charset(QStringLiteral("charset\\s*=\\s*\"?([^\";\\s]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = charset.match(QString::fromLatin1(response.contentType));
    if (match.hasMatch()) {
        QStringDecoder decoder(match.captured(1).toLatin1().constData());
        if (decoder.isValid()) {
            return decoder.decode(response.body);
        }
    }
    return QString::fromUtf8(response.body);
}

// A 2xx body that is not what the request asks for.
Failure invalidAnswer() {
    return failure(QStringLiteral("Réponse YouTube Data API invalide."));
}

// The body in UTF-8, as the readers take it: an answer in another charset is converted.
QByteArray utf8Body(HttpResponse response) {
    static const QRegularExpression utf8(QStringLiteral("charset\\s*=\\s*\"?utf-?8\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    if (!response.contentType.contains("charset") ||
        utf8.match(QString::fromLatin1(response.contentType)).hasMatch()) {
        return std::move(response.body);
    }
    return bodyText(response).toUtf8();
}

// The next page's token, nothing on the last page (an empty token included).
std::optional<QString> nextPage(const Json& answer) {
    return nonEmptyText(answer, "nextPageToken");
}

} // namespace

YoutubeAccountService::YoutubeAccountService(Endpoints endpoints,
                                             std::chrono::milliseconds timeLimit)
    : _endpoints(std::move(endpoints)), _timeLimit(timeLimit) {}

QCoro::Task<QByteArray> YoutubeAccountService::_authorizedGet(QString accessToken, QString path,
                                                              Query query) {
    HttpRequest request;
    request.url = Endpoints::at(_endpoints.googleApis, path);
    QByteArray encoded;
    for (const auto& [name, value] : std::as_const(query)) {
        encoded += (encoded.isEmpty() ? "" : "&") + QUrl::toPercentEncoding(name) + '=' +
                   QUrl::toPercentEncoding(value);
    }
    request.url.setQuery(QString::fromLatin1(encoded), QUrl::StrictMode);
    request.headers = {{"Authorization", "Bearer " + accessToken.toUtf8()},
                       {"Accept", "application/json"}};
    request.timeLimit = _timeLimit;
    HttpResponse response = co_await _http.send(std::move(request));
    if (response.isSuccess()) {
        co_return utf8Body(std::move(response));
    }
    if (response.status == 401) {
        throw failure(
            QStringLiteral("La session Google a expiré. Déconnecte puis reconnecte ton compte."));
    }
    const _YoutubeApiError error = _parseApiError(bodyText(response));
    Log::line(QStringLiteral("[YT-ACCOUNT][API-ERROR] status=%1 reason=%2 message=%3")
                  .arg(response.status)
                  .arg(error.reason, error.message));
    throw failure(_friendlyErrorMessage(response.status, error));
}

QCoro::Task<Json> YoutubeAccountService::_authorizedGetJson(QString accessToken, QString path,
                                                            Query query) {
    const QByteArray body =
        co_await _authorizedGet(std::move(accessToken), std::move(path), std::move(query));
    std::optional<Json> answer = parseJsonUtf8(body);
    if (!answer || !answer->is_object()) {
        throw invalidAnswer();
    }
    co_return std::move(*answer);
}

QCoro::Task<QList<SubscriptionChannel>>
YoutubeAccountService::fetchSubscriptions(QString accessToken) {
    QList<SubscriptionChannel> channels;
    std::optional<QString> pageToken;
    do {
        Query query = {{QStringLiteral("part"), QStringLiteral("snippet")},
                       {QStringLiteral("mine"), QStringLiteral("true")},
                       {QStringLiteral("maxResults"), QString::number(pageSize)},
                       {QStringLiteral("order"), QStringLiteral("alphabetical")}};
        if (pageToken) {
            query.append({QStringLiteral("pageToken"), *pageToken});
        }
        const Json answer = co_await _authorizedGetJson(
            accessToken, QStringLiteral("/youtube/v3/subscriptions"), std::move(query));
        const Json& items = member(answer, "items");
        if (items.is_array()) {
            for (const Json& item : items) {
                const Json& snippet = member(item, "snippet");
                const std::optional<QString> title = text(snippet, "title");
                const std::optional<QString> channelId =
                    text(member(snippet, "resourceId"), "channelId");
                if (!title || !channelId) {
                    continue;
                }
                channels.append({*channelId, *title,
                                 _bestThumbnailUrl(member(snippet, "thumbnails")),
                                 text(snippet, "description").value_or(QString())});
            }
        }
        pageToken = nextPage(answer);
    } while (pageToken);
    co_return channels;
}

QCoro::AsyncGenerator<QList<VideoItem>>
YoutubeAccountService::streamAllVideosForChannel(QString accessToken, QString channelId) {
    Query channelQuery = {{QStringLiteral("part"), QStringLiteral("contentDetails")},
                          {QStringLiteral("id"), channelId}};
    const Json channel = co_await _authorizedGetJson(
        accessToken, QStringLiteral("/youtube/v3/channels"), std::move(channelQuery));
    const Json& channels = member(channel, "items");
    std::optional<QString> uploads;
    if (channels.is_array() && !channels.empty()) {
        uploads = nonEmptyText(
            member(member(channels.front(), "contentDetails"), "relatedPlaylists"), "uploads");
    }
    if (!uploads) {
        co_return;
    }
    std::optional<QString> pageToken;
    do {
        Query query = {{QStringLiteral("part"), QStringLiteral("snippet,contentDetails")},
                       {QStringLiteral("playlistId"), *uploads},
                       {QStringLiteral("maxResults"), QString::number(pageSize)}};
        if (pageToken) {
            query.append({QStringLiteral("pageToken"), *pageToken});
        }
        const std::optional<UploadsPage> page = readUploadsPage(co_await _authorizedGet(
            accessToken, QStringLiteral("/youtube/v3/playlistItems"), std::move(query)));
        if (!page) {
            throw invalidAnswer();
        }
        if (!page->entries.isEmpty()) {
            QList<VideoItem> batch = co_await _videosOfPage(accessToken, channelId, page->entries);
            if (!batch.isEmpty()) {
                co_yield batch;
            }
        }
        pageToken = page->nextPageToken;
    } while (pageToken);
}

QCoro::Task<QList<VideoItem>>
YoutubeAccountService::_videosOfPage(QString accessToken, QString channelId,
                                     QList<_RawFullChannelVideo> entries) {
    QStringList ids;
    for (const _RawFullChannelVideo& entry : std::as_const(entries)) {
        ids.append(entry.videoId);
    }
    Query query = {
        {QStringLiteral("part"), QStringLiteral("contentDetails,status,statistics,snippet")},
        {QStringLiteral("id"), ids.join(QLatin1Char(','))},
        {QStringLiteral("maxResults"), QString::number(pageSize)}};
    const std::optional<QHash<QString, VideoFacts>> answered =
        readVideosPage(co_await _authorizedGet(accessToken, QStringLiteral("/youtube/v3/videos"),
                                               std::move(query)));
    if (!answered) {
        throw invalidAnswer();
    }
    QList<VideoItem> videos;
    for (const _RawFullChannelVideo& entry : std::as_const(entries)) {
        const auto found = answered->constFind(entry.videoId);
        if (found == answered->constEnd() || found->isPrivate) {
            continue;
        }
        VideoItem video;
        video.id = entry.videoId;
        video.title = entry.title;
        video.author = entry.author;
        video.thumbnailUrl = entry.thumbnailUrl;
        video.duration = found->duration;
        video.channelId = channelId;
        video.viewCount = found->viewCount;
        video.likeCount = found->likeCount;
        video.commentCount = found->commentCount;
        video.description = entry.description;
        video.uploadDate = found->hasPublishedAt ? found->publishedAt : entry.publishedAt;
        videos.append(std::move(video));
    }
    co_return videos;
}

QCoro::Task<std::optional<ChannelDetails>>
YoutubeAccountService::fetchChannelDetails(QString accessToken, QString channelId) {
    Query query = {{QStringLiteral("part"), QStringLiteral("snippet,statistics")},
                   {QStringLiteral("id"), channelId}};
    const Json answer = co_await _authorizedGetJson(
        accessToken, QStringLiteral("/youtube/v3/channels"), std::move(query));
    const Json& items = member(answer, "items");
    if (!items.is_array() || items.empty() || !member(items.front(), "snippet").is_object()) {
        co_return std::nullopt;
    }
    const Json& snippet = items.front()["snippet"];
    const Json& statistics = member(items.front(), "statistics");
    ChannelDetails details;
    details.id = channelId;
    details.title = text(snippet, "title").value_or(QString());
    details.description = text(snippet, "description").value_or(QString());
    details.thumbnailUrl = _bestThumbnailUrl(member(snippet, "thumbnails"));
    details.publishedAt = dateTime(member(snippet, "publishedAt"));
    details.viewCount = readLenientInt(member(statistics, "viewCount"));
    details.hiddenSubscriberCount = member(statistics, "hiddenSubscriberCount") == Json(true);
    if (!details.hiddenSubscriberCount) {
        details.subscriberCount = readLenientInt(member(statistics, "subscriberCount"));
    }
    details.videoCount = readLenientInt(member(statistics, "videoCount"));
    details.country = text(snippet, "country");
    co_return details;
}

QString YoutubeAccountService::_bestThumbnailUrl(const Json& thumbnails) {
    for (const char* size : thumbnailSizesBestFirst) {
        if (const std::optional<QString> url = text(member(thumbnails, size), "url")) {
            return *url;
        }
    }
    return QString();
}

std::optional<std::chrono::milliseconds>
YoutubeAccountService::_parseIso8601Duration(const QString& text) {
    // P[nD][T[nH][nM][n[.n]S]]: each part at most once, in this order. Read by hand: a channel's
    // whole list has one per video, and a regular expression and its captures cost ten times more.
    const qsizetype size = text.size();
    qsizetype at = 1;
    const auto digitsFrom = [&](qsizetype from) {
        while (from < size && text[from] >= u'0' && text[from] <= u'9') {
            ++from;
        }
        return from;
    };
    // The number before `unit` at `at`, which then moves past the unit; 0 when the part is absent.
    const auto part = [&](char16_t unit, bool withFraction) {
        qsizetype end = digitsFrom(at);
        if (end > at && withFraction && end < size && text[end] == u'.') {
            const qsizetype fractionEnd = digitsFrom(end + 1);
            end = fractionEnd > end + 1 ? fractionEnd : at;
        }
        if (end == at || end >= size || text[end] != unit) {
            return 0.0;
        }
        const QByteArray number = QStringView(text).sliced(at, end - at).toLatin1();
        double value = 0;
        std::from_chars(number.data(), number.data() + number.size(), value);
        at = end + 1;
        return value;
    };
    if (!text.startsWith(u'P')) {
        return std::nullopt;
    }
    const double days = part(u'D', false);
    double hours = 0;
    double minutes = 0;
    double seconds = 0;
    if (at < size && text[at] == u'T') {
        ++at;
        hours = part(u'H', false);
        minutes = part(u'M', false);
        seconds = part(u'S', true);
    }
    if (at != size) {
        return std::nullopt;
    }
    const double milliseconds = ((days * 24 + hours) * 60 + minutes) * 60000 + seconds * 1000;
    // Beyond what any video lasts, and beyond what the count can hold.
    if (!std::isfinite(milliseconds) || milliseconds > 1e15) {
        return std::nullopt;
    }
    return std::chrono::milliseconds(std::llround(milliseconds));
}

} // namespace mirelo
