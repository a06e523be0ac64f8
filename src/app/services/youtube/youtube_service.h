#pragma once

#include "core/endpoints.h"
#include "models/channel_details.h"
#include "models/subscription_channel.h"
#include "models/video_item.h"
#include "services/youtube/youtube_web_client/youtube_address.h"
#include "services/youtube/youtube_web_client/youtube_web_client.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace mirelo {

enum class ChannelUploadSort { newest, popularity, oldest };

// "newest", "popularity", "oldest".
QString channelUploadSortName(ChannelUploadSort sort);

// One page of a channel's uploads.
struct ChannelUploadBatch {
    QList<VideoItem> videos;
    bool hasMore = false;

    // No videos, nothing more.
    static const ChannelUploadBatch& empty();
};

// What a YouTube address names: a video, or a channel.
using AddressTarget = std::variant<VideoItem, SubscriptionChannel>;

// What a YoutubeService is built with. The two yt-dlp lookups are the fallback search and
// the channel statistics (asked by the service, which may be destroyed before the answer);
// left empty they find nothing.
struct YoutubeServiceOptions {
    Endpoints endpoints;
    std::chrono::milliseconds requestTimeLimit = youtube::YoutubeWebClient::defaultTimeLimit;
    std::chrono::milliseconds searchRetryDelay{2000};
    std::function<QCoro::Task<QList<VideoItem>>(QString query)> fallbackSearch;
    std::function<QCoro::Task<std::optional<ChannelDetails>>(QString channelId, QObject* asker)>
        channelMetadata;

    // The process's hosts and yt-dlp services.
    static YoutubeServiceOptions standard();
};

// Public YouTube data without an account, through the YouTube web client, falling back on
// yt-dlp where the web client fails. Each holder creates its own instance and closes it.
class YoutubeService : public QObject {
    Q_OBJECT

public:
    static constexpr int uploadsPageSize = 30;

    explicit YoutubeService(YoutubeServiceOptions options = YoutubeServiceOptions::standard(),
                            QObject* parent = nullptr);
    ~YoutubeService() override;

    // The first page of results; it starts the listing that getNextSearchPage continues.
    QCoro::Task<QList<VideoItem>> searchVideos(QString query);
    // Whether the last search has results beyond the pages given so far.
    bool hasMoreSearchResults() const { return !_searchContinuation.isEmpty(); }
    // The next page of the last search, without the videos of the pages before it; empty at
    // the end, or when a new search started meanwhile. A page that brings no new video, or
    // points to itself, ends the listing. On failure the listing stays where it was, so that
    // asking again asks for the same page.
    QCoro::Task<QList<VideoItem>> getNextSearchPage();
    QCoro::Task<VideoItem> getVideoDetails(QString videoId);
    QCoro::Task<QString> getPlayableMuxedUrl(QString videoId);
    QCoro::Task<SubscriptionChannel> getChannel(QString channelId);
    QCoro::Task<SubscriptionChannel> getChannelForVideo(QString videoId);
    QCoro::Task<std::optional<ChannelDetails>> getChannelPreviewDetails(QString channelId);
    QCoro::Task<ChannelDetails> getPublicChannelDetails(QString channelId);
    QCoro::Task<ChannelUploadBatch> getChannelUploadsPage(QString channelId, ChannelUploadSort sort,
                                                          bool reset = false);
    // The video (with its details) or the channel a YouTube address names; an id that cannot
    // be one fails as unknown without asking YouTube.
    QCoro::Task<AddressTarget> openAddress(youtube::YoutubeAddress address);
    void close();

    static ChannelDetails _mergeChannelDetails(const ChannelDetails& primary,
                                               const std::optional<ChannelDetails>& secondary);

private:
    // The first page of results for `query`, or the page `continuationToken` leads to, asked
    // again once after a passing failure.
    QCoro::Task<youtube::SearchPage> _searchWithWebClient(QString query,
                                                          QString continuationToken = {});
    VideoItem _toVideoItem(const youtube::WebVideo& video) const;
    static SubscriptionChannel _toSubscriptionChannel(const youtube::WebChannel& channel);
    QList<VideoItem> _toVideoItems(const QList<youtube::WebVideo>& videos) const;

    YoutubeServiceOptions _options;
    std::unique_ptr<youtube::YoutubeWebClient> _webClient;
    std::optional<youtube::UploadsPage> _currentUploads;
    std::optional<QString> _currentChannelId;
    std::optional<ChannelUploadSort> _currentSort;
    bool _uploadsExhausted = false;
    QString _searchContinuation;
    QSet<QString> _searchSeen;
    int _searchGeneration = 0;
};

} // namespace mirelo
