#pragma once

#include "core/endpoints.h"
#include "models/channel_details.h"
#include "models/subscription_channel.h"
#include "models/video_item.h"
#include "services/youtube/youtube_web_client/youtube_web_client.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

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

    // The real hosts and the yt-dlp services of the process.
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

    QCoro::Task<QList<VideoItem>> searchVideos(QString query);
    QCoro::Task<VideoItem> getVideoDetails(QString videoId);
    QCoro::Task<QString> getPlayableMuxedUrl(QString videoId);
    QCoro::Task<SubscriptionChannel> getChannel(QString channelId);
    QCoro::Task<SubscriptionChannel> getChannelForVideo(QString videoId);
    QCoro::Task<std::optional<ChannelDetails>> getChannelPreviewDetails(QString channelId);
    QCoro::Task<ChannelDetails> getPublicChannelDetails(QString channelId);
    QCoro::Task<ChannelUploadBatch> getChannelUploadsPage(QString channelId, ChannelUploadSort sort,
                                                          bool reset = false);
    void close();

    static ChannelDetails _mergeChannelDetails(const ChannelDetails& primary,
                                               const std::optional<ChannelDetails>& secondary);

private:
    QCoro::Task<QList<VideoItem>> _searchWithWebClient(QString query);
    VideoItem _toVideoItem(const youtube::WebVideo& video) const;
    static SubscriptionChannel _toSubscriptionChannel(const youtube::WebChannel& channel);
    QList<VideoItem> _toVideoItems(const QList<youtube::WebVideo>& videos) const;

    YoutubeServiceOptions _options;
    std::unique_ptr<youtube::YoutubeWebClient> _webClient;
    std::optional<youtube::UploadsPage> _currentUploads;
    std::optional<QString> _currentChannelId;
    std::optional<ChannelUploadSort> _currentSort;
    bool _uploadsExhausted = false;
};

} // namespace mirelo
