#pragma once

#include "core/failure.h"
#include "models/channel_details.h"
#include "models/subscription_channel.h"
#include "models/video_catalogue.h"
#include "models/video_item.h"
#include "services/channels/channel_sort.h"
#include "services/google/youtube_account_service.h"
#include "services/youtube/youtube_service.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace mirelo {

// Where a channel's catalogue comes from.
struct ChannelVideoSources {
    // The public client's options; the loader makes its own instance with them. Their endpoints
    // also name the Google APIs host of the Data API.
    YoutubeServiceOptions youtube;
    std::chrono::milliseconds accountTimeLimit = YoutubeAccountService::defaultTimeLimit;
    // A Data API access token; fails without a Google session. Left empty: never signed in.
    std::function<QCoro::Task<QString>()> accessToken;
    // yt-dlp's whole catalogue of a channel. `asker` is the loader: once every asker of a load
    // has gone, the load may be abandoned. Left empty: no catalogue.
    std::function<QCoro::Task<VideoCatalogue>(QString channelId, QObject* asker)> catalogue;
};

// A channel's whole catalogue as its screen shows it, loaded from the best source there is: the
// YouTube Data API while signed in to Google (every upload with its statistics), otherwise, or
// when the Data API fails before giving anything, the public uploads listing page by page in
// the chosen order, completed with yt-dlp's catalogue. The channel's public details load beside,
// completed by the Data API's where it answers.
//
// Every full load starts a new generation with a public client of its own (the previous one is
// closed, which ends its requests); an answer of an older generation, or one that comes after
// close(), is dropped. close() (and the destructor) ends the requests still running and lets go
// of yt-dlp's catalogue.
class ChannelVideosLoader : public QObject {
    Q_OBJECT

public:
    // The Data API's videos are published after each of the first 10, then every 10th.
    static constexpr int firstRedraws = 10;
    static constexpr int redrawStep = 10;

    ChannelVideosLoader(SubscriptionChannel channel, ChannelVideoSources sources,
                        QObject* parent = nullptr);
    ~ChannelVideosLoader() override;

    const SubscriptionChannel& channel() const { return _channel; }
    // Every video loaded, in arrival order.
    const QList<VideoItem>& videos() const { return _videos; }
    const std::optional<ChannelDetails>& details() const { return _details; }
    bool loadingDetails() const { return _loadingDetails; }
    bool loadingVideos() const { return _loadingVideos; }
    bool loadingMore() const { return _loadingMore; }
    bool hasMore() const { return _hasMore; }
    bool complete() const { return _complete; }
    bool publicMode() const { return _publicMode; }
    const std::optional<QString>& error() const { return _error; }
    const QString& sourceLabel() const { return _sourceLabel; }
    int generation() const { return _generation; }
    ChannelSort sort() const { return _sort; }

    // Starts over from nothing: the details, then the Data API or the public listing.
    QCoro::Task<> loadAllVideos();
    // The next page of the public listing, when there is one and nothing else loads.
    QCoro::Task<> loadMorePublicVideos();
    // A new order; the public listing is fetched in its order, so there it loads again.
    void setSort(ChannelSort sort);
    // Nothing more is applied; the requests still running end.
    void close();

    // `video` completed with what yt-dlp's catalogue knows of it.
    static VideoItem _mergeVideoMetadata(const VideoItem& video, const VideoItem& catalogued);

signals:
    // The videos from position `from` on were added or replaced since the last time (0: the
    // list was replaced).
    void videosChanged(qsizetype from);
    void detailsChanged();
    // Any of the flags, the source label or the error.
    void stateChanged();
    void sortChanged();
    // A further page of the public listing failed; the videos loaded stay.
    void morePublicVideosFailed(const QString& message);

private:
    QCoro::Task<> _loadPublicChannelDetails(int generation);
    QCoro::Task<> _loadAccountChannelDetails(int generation, QString token);
    // True when the Data API gave the whole catalogue.
    QCoro::Task<bool> _readDataApi(int generation);
    QCoro::Task<> _readPublicListing(int generation);
    QCoro::Task<> _mergeCatalogue(int generation, qsizetype from);
    bool _isCurrent(int generation) const { return !_closed && generation == _generation; }
    void _append(const QList<VideoItem>& videos);
    void _publish(qsizetype from);
    void _setSourceLabel(const QString& label);
    void _detailsRequestEnded(int generation);
    void _showDetails();

    SubscriptionChannel _channel;
    ChannelVideoSources _sources;
    std::unique_ptr<YoutubeService> _public;
    std::unique_ptr<YoutubeAccountService> _account;
    QList<VideoItem> _videos;
    // How many videos were there at the last videosChanged.
    qsizetype _published = 0;
    std::optional<ChannelDetails> _details;
    std::optional<ChannelDetails> _publicDetails;
    std::optional<ChannelDetails> _accountDetails;
    bool _loadingDetails = true;
    // Details requests of the current load still running.
    int _detailsRequests = 0;
    bool _loadingVideos = true;
    bool _loadingMore = false;
    bool _hasMore = false;
    bool _complete = false;
    bool _publicMode = false;
    std::optional<QString> _error;
    QString _sourceLabel = QStringLiteral("YouTube");
    int _generation = 0;
    ChannelSort _sort = ChannelSort::newest;
    bool _closed = false;
};

} // namespace mirelo
