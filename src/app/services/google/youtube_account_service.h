#pragma once

#include "core/endpoints.h"
#include "core/http_client.h"
#include "core/json.h"
#include "models/channel_details.h"
#include "models/subscription_channel.h"
#include "models/video_item.h"
#include "services/google/data_api_pages.h"

#include <QCoro/QCoroAsyncGenerator>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <chrono>
#include <optional>

namespace mirelo {

// Reads the signed-in user's YouTube data through the YouTube Data API v3 with an access token
// the caller got from GoogleAuthService: subscriptions, a channel's whole upload list with its
// statistics, a channel's details. Only GET requests; no state but its connections. Each holder
// makes its own instance, which must outlive the sequences it hands out.
class YoutubeAccountService {
public:
    using Query = QList<QPair<QString, QString>>;

    static constexpr int pageSize = 50;
    static constexpr std::chrono::milliseconds defaultTimeLimit{30000};

    explicit YoutubeAccountService(Endpoints endpoints = Endpoints(),
                                   std::chrono::milliseconds timeLimit = defaultTimeLimit);

    // Every subscribed channel, in the API's (alphabetical) order; nothing partial on failure.
    QCoro::Task<QList<SubscriptionChannel>> fetchSubscriptions(QString accessToken);

    // The channel's uploads, newest first, one batch per playlist page as the pages arrive: a
    // consumer sees the first 50 videos after three requests. Destroying the sequence between
    // two batches sends no further request. A failure ends the sequence after what earlier
    // pages gave.
    QCoro::AsyncGenerator<QList<VideoItem>> streamAllVideosForChannel(QString accessToken,
                                                                      QString channelId);

    // Nothing when the API knows no such channel.
    QCoro::Task<std::optional<ChannelDetails>> fetchChannelDetails(QString accessToken,
                                                                   QString channelId);

    // Ends every request still running (they fail) and refuses new ones.
    void close() { _http.close(); }

    // GET `path` on the Google APIs host with the query in the order given; the JSON object
    // answered, or a Failure with the message the user should read.
    QCoro::Task<Json> _authorizedGetJson(QString accessToken, QString path, Query query);
    // The same, giving the answer's text in UTF-8 for a reader of its own.
    QCoro::Task<QByteArray> _authorizedGet(QString accessToken, QString path, Query query);

    static QString _bestThumbnailUrl(const Json& thumbnails);
    // Days, hours, minutes and seconds (with a decimal part) of an ISO 8601 duration such as
    // "PT1H2M3.5S"; nothing for any other form (years, months and weeks included).
    static std::optional<std::chrono::milliseconds> _parseIso8601Duration(const QString& text);

private:
    QCoro::Task<QList<VideoItem>> _videosOfPage(QString accessToken, QString channelId,
                                                QList<_RawFullChannelVideo> entries);

    Endpoints _endpoints;
    std::chrono::milliseconds _timeLimit;
    HttpClient _http;
};

} // namespace mirelo
