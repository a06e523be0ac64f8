#pragma once

#include "models/channel_rank_item.h"
#include "models/subscription_channel.h"
#include "models/video_item.h"
#include "services/youtube/youtube_service.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace mirelo {

class HiddenChannelsService;
class LibraryService;

// One channel while the ranking is built.
struct _ChannelAccumulator {
    QString channelId;
    // The video's channel name, when no channel record was looked up.
    QString fallbackTitle;
    std::optional<SubscriptionChannel> channel;
    qint64 myViews = 0;
    qint64 distinctVideos = 0;
    qint64 topVideoViews = 0;
    std::optional<QString> topVideoTitle;
};

// Ranks the channels the user really watches by the user's own views: built from the history
// and the watch counts, completed through the public YouTube service where a video lacks its
// channel, without the hidden channels, and kept for ten minutes while its inputs are the same.
class ChannelCatalogService : public QObject {
    Q_OBJECT

public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    static constexpr std::chrono::minutes cacheLifetime{10};
    // Lookups run this many at a time, group after group.
    static constexpr int lookupGroupSize = 6;

    ChannelCatalogService(
        LibraryService& library, HiddenChannelsService& hiddenChannels,
        YoutubeServiceOptions youtube, Clock now = [] { return std::chrono::steady_clock::now(); },
        QObject* parent = nullptr);
    ~ChannelCatalogService() override;
    static ChannelCatalogService& instance();

    // The ranking, best first: the one kept when it is recent and its inputs are the same,
    // unless `force`.
    QCoro::Task<QList<ChannelRankItem>> load(bool force);

    // The hidden-channel revision, then "{video id}:{watch count}" of the first 100 history
    // videos, joined with "|".
    QString _signature(const QList<VideoItem>& history) const;

private:
    QCoro::Task<QList<ChannelRankItem>> _build(QList<VideoItem> history);
    QCoro::Task<VideoItem> _withChannelId(VideoItem video);
    QCoro::Task<std::optional<SubscriptionChannel>> _channelOfVideo(VideoItem video);
    QCoro::Task<SubscriptionChannel> _channelOf(_ChannelAccumulator accumulator);

    LibraryService& _library;
    HiddenChannelsService& _hiddenChannels;
    Clock _now;
    std::unique_ptr<YoutubeService> _youtube;
    QList<ChannelRankItem> _ranking;
    std::optional<QString> _rankingSignature;
    std::chrono::steady_clock::time_point _builtAt;
};

} // namespace mirelo
