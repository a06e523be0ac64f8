#include "services/channels/channel_catalog_service.h"

#include "core/failure.h"
#include "core/log.h"
#include "services/store/hidden_channels_service.h"
#include "services/store/library_service.h"

#include <QHash>
#include <QPointer>
#include <algorithm>
#include <vector>

namespace mirelo {
namespace {

Failure serviceGone() {
    return Failure(FailureKind::other, QStringLiteral("Requête annulée."));
}

QString trimmedChannelId(const VideoItem& video) {
    return video.channelId.value_or(QString()).trimmed();
}

// Runs `lookup` on every item, at most lookupGroupSize at a time and group after group; the
// results come in the items' order. Lookups never fail.
template <typename Out, typename In, typename Lookup>
QCoro::Task<QList<Out>> inGroups(QList<In> items, Lookup lookup) {
    QList<Out> results;
    results.reserve(items.size());
    for (qsizetype start = 0; start < items.size();
         start += ChannelCatalogService::lookupGroupSize) {
        const qsizetype end =
            std::min(items.size(), start + ChannelCatalogService::lookupGroupSize);
        // Tasks start when made: the group's lookups run together.
        std::vector<QCoro::Task<Out>> group;
        for (qsizetype i = start; i < end; ++i) {
            group.push_back(lookup(items[i]));
        }
        for (QCoro::Task<Out>& task : group) {
            results.append(co_await std::move(task));
        }
    }
    co_return results;
}

} // namespace

ChannelCatalogService::ChannelCatalogService(LibraryService& library,
                                             HiddenChannelsService& hiddenChannels,
                                             YoutubeServiceOptions youtube, Clock now,
                                             QObject* parent)
    : QObject(parent), _library(library), _hiddenChannels(hiddenChannels), _now(std::move(now)),
      _youtube(std::make_unique<YoutubeService>(std::move(youtube))) {}

ChannelCatalogService::~ChannelCatalogService() {
    _youtube->close();
}

ChannelCatalogService& ChannelCatalogService::instance() {
    static ChannelCatalogService service(LibraryService::instance(),
                                         HiddenChannelsService::instance(),
                                         YoutubeServiceOptions::standard());
    return service;
}

QString ChannelCatalogService::_signature(const QList<VideoItem>& history) const {
    QStringList parts{QString::number(_hiddenChannels.revision())};
    const QHash<QString, qint64>& counts = _library.watchCounts();
    for (qsizetype i = 0; i < std::min<qsizetype>(history.size(), 100); ++i) {
        const QString& id = history[i].id;
        parts.append(QStringLiteral("%1:%2").arg(id).arg(counts.value(id, 0)));
    }
    return parts.join(QLatin1Char('|'));
}

QCoro::Task<QList<ChannelRankItem>> ChannelCatalogService::load(bool force) {
    _hiddenChannels.ensureLoaded();
    const QList<VideoItem> history = _library.history();
    if (history.isEmpty()) {
        co_return QList<ChannelRankItem>();
    }
    const QString signature = _signature(history);
    if (!force && _rankingSignature == signature && _now() - _builtAt < cacheLifetime) {
        co_return _ranking;
    }
    QPointer<ChannelCatalogService> self(this);
    QList<ChannelRankItem> ranking = co_await _build(history);
    if (!self) {
        throw serviceGone();
    }
    _ranking = ranking;
    _rankingSignature = signature;
    _builtAt = _now();
    co_return ranking;
}

QCoro::Task<QList<ChannelRankItem>> ChannelCatalogService::_build(QList<VideoItem> history) {
    QPointer<ChannelCatalogService> self(this);
    // The counts as they were when the load started: the ranking matches its signature.
    const QHash<QString, qint64> counts = _library.watchCounts();
    const QList<VideoItem> videos = co_await inGroups<VideoItem>(
        history, [this](const VideoItem& video) { return _withChannelId(video); });
    if (!self) {
        throw serviceGone();
    }
    QList<VideoItem> withoutChannel;
    for (const VideoItem& video : videos) {
        if (trimmedChannelId(video).isEmpty()) {
            withoutChannel.append(video);
        }
    }
    const QList<std::optional<SubscriptionChannel>> lookedUp =
        co_await inGroups<std::optional<SubscriptionChannel>>(
            withoutChannel, [this](const VideoItem& video) { return _channelOfVideo(video); });
    if (!self) {
        throw serviceGone();
    }

    QList<_ChannelAccumulator> accumulators;
    QHash<QString, qsizetype> positions;
    qsizetype nextLookup = 0;
    for (const VideoItem& video : videos) {
        QString channelId = trimmedChannelId(video);
        std::optional<SubscriptionChannel> channel;
        if (channelId.isEmpty()) {
            channel = lookedUp[nextLookup++];
            if (!channel || channel->channelId.trimmed().isEmpty()) {
                continue;
            }
            channelId = channel->channelId.trimmed();
        }
        const QString title = channel && !channel->title.isEmpty() ? channel->title : video.author;
        if (_hiddenChannels.isHiddenChannel(channelId, title)) {
            continue;
        }
        const qint64 weight = std::max<qint64>(counts.value(video.id, 0), 1);
        auto found = positions.constFind(channelId);
        if (found == positions.cend()) {
            found = positions.insert(channelId, accumulators.size());
            accumulators.append({channelId, title, std::nullopt, 0, 0, 0, std::nullopt});
        }
        _ChannelAccumulator& accumulator = accumulators[*found];
        if (channel) {
            accumulator.channel = channel;
        }
        accumulator.myViews += weight;
        accumulator.distinctVideos += 1;
        // Among equal counts the older video, later in the history, wins.
        if (weight >= accumulator.topVideoViews) {
            accumulator.topVideoViews = weight;
            accumulator.topVideoTitle = video.title;
        }
    }

    const QList<SubscriptionChannel> channels = co_await inGroups<SubscriptionChannel>(
        accumulators,
        [this](const _ChannelAccumulator& accumulator) { return _channelOf(accumulator); });
    if (!self) {
        throw serviceGone();
    }
    QList<ChannelRankItem> ranking;
    for (qsizetype i = 0; i < accumulators.size(); ++i) {
        const SubscriptionChannel& channel = channels[i];
        if (_hiddenChannels.isHiddenChannel(channel.channelId, channel.title)) {
            continue;
        }
        const _ChannelAccumulator& accumulator = accumulators[i];
        ranking.append({channel, accumulator.myViews, accumulator.distinctVideos,
                        accumulator.topVideoViews, accumulator.topVideoTitle});
    }
    std::stable_sort(ranking.begin(), ranking.end(),
                     [](const ChannelRankItem& a, const ChannelRankItem& b) {
                         if (a.myViews != b.myViews) {
                             return a.myViews > b.myViews;
                         }
                         if (a.distinctVideos != b.distinctVideos) {
                             return a.distinctVideos > b.distinctVideos;
                         }
                         return a.channel.title.toLower() < b.channel.title.toLower();
                     });
    co_return ranking;
}

// The video itself when it names its channel, else its details when they can be read.
QCoro::Task<VideoItem> ChannelCatalogService::_withChannelId(VideoItem video) {
    if (!trimmedChannelId(video).isEmpty()) {
        co_return video;
    }
    try {
        co_return co_await _youtube->getVideoDetails(video.id);
    } catch (const std::exception& error) {
        Log::line(QStringLiteral("[CHANNEL] vidéo %1 sans chaîne connue: %2")
                      .arg(video.id, describeError(error)));
    }
    co_return video;
}

QCoro::Task<std::optional<SubscriptionChannel>>
ChannelCatalogService::_channelOfVideo(VideoItem video) {
    try {
        co_return co_await _youtube->getChannelForVideo(video.id);
    } catch (const std::exception& error) {
        Log::line(QStringLiteral("[CHANNEL] chaîne de la vidéo %1 introuvable: %2")
                      .arg(video.id, describeError(error)));
    }
    co_return std::nullopt;
}

// The channel looked up while ranking, else the channel by its id, else what the history says.
QCoro::Task<SubscriptionChannel>
ChannelCatalogService::_channelOf(_ChannelAccumulator accumulator) {
    if (accumulator.channel) {
        co_return *accumulator.channel;
    }
    try {
        SubscriptionChannel channel = co_await _youtube->getChannel(accumulator.channelId);
        if (channel.title.isEmpty()) {
            channel.title = accumulator.fallbackTitle;
        }
        co_return channel;
    } catch (const std::exception& error) {
        Log::line(QStringLiteral("[CHANNEL] chaîne %1 indisponible: %2")
                      .arg(accumulator.channelId, describeError(error)));
    }
    co_return SubscriptionChannel{accumulator.channelId, accumulator.fallbackTitle, QString(),
                                  QString()};
}

} // namespace mirelo
