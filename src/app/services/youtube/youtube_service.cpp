#include "services/youtube/youtube_service.h"

#include "core/failure.h"
#include "core/log.h"
#include "services/youtube/windows_channel_metadata_service.h"
#include "services/youtube/windows_channel_video_catalog_service.h"
#include "services/youtube/youtube_web_client/youtube_refusals.h"

#include <QCoro/QCoroTimer>
#include <QPointer>
#include <algorithm>

namespace mirelo {
namespace {

Failure serviceGone() {
    return Failure(FailureKind::other, QStringLiteral("Requête annulée."));
}

bool isWorthRetrying(FailureKind kind) {
    return kind == FailureKind::transient || kind == FailureKind::network ||
           kind == FailureKind::timeout;
}

youtube::UploadSort webSort(ChannelUploadSort sort) {
    switch (sort) {
    case ChannelUploadSort::newest:
        return youtube::UploadSort::newest;
    case ChannelUploadSort::popularity:
        return youtube::UploadSort::popular;
    case ChannelUploadSort::oldest:
        break;
    }
    return youtube::UploadSort::oldest;
}

template <typename T> QString orNa(const std::optional<T>& value) {
    return value ? QString::number(*value) : QStringLiteral("NA");
}

QString textOr(const QString& primary, const QString& secondary) {
    return primary.trimmed().isEmpty() ? secondary : primary;
}

} // namespace

QString channelUploadSortName(ChannelUploadSort sort) {
    switch (sort) {
    case ChannelUploadSort::newest:
        return QStringLiteral("newest");
    case ChannelUploadSort::popularity:
        return QStringLiteral("popularity");
    case ChannelUploadSort::oldest:
        break;
    }
    return QStringLiteral("oldest");
}

const ChannelUploadBatch& ChannelUploadBatch::empty() {
    static const ChannelUploadBatch batch;
    return batch;
}

YoutubeService::YoutubeService(YoutubeServiceOptions options, QObject* parent)
    : QObject(parent), _options(std::move(options)),
      _webClient(std::make_unique<youtube::YoutubeWebClient>(_options.endpoints,
                                                             _options.requestTimeLimit)) {}

YoutubeService::~YoutubeService() {
    close();
}

void YoutubeService::close() {
    _webClient->close();
}

VideoItem YoutubeService::_toVideoItem(const youtube::WebVideo& video) const {
    VideoItem item;
    item.id = video.id;
    item.title = video.title;
    item.author = video.author;
    item.description = video.description;
    item.thumbnailUrl = _options.endpoints.videoThumbnailUrl(video.id);
    item.duration = video.duration;
    if (!video.channelId.isEmpty()) {
        item.channelId = video.channelId;
    }
    item.viewCount = video.viewCount;
    item.likeCount = video.likeCount;
    item.uploadDate = video.uploadDate;
    item.wasLive = video.wasLive;
    return item;
}

QList<VideoItem> YoutubeService::_toVideoItems(const QList<youtube::WebVideo>& videos) const {
    QList<VideoItem> items;
    items.reserve(videos.size());
    for (const youtube::WebVideo& video : videos) {
        items.append(_toVideoItem(video));
    }
    return items;
}

SubscriptionChannel YoutubeService::_toSubscriptionChannel(const youtube::WebChannel& channel) {
    return {channel.id, channel.title, channel.logoUrl, QString()};
}

QCoro::Task<QList<VideoItem>> YoutubeService::searchVideos(QString query) {
    const QString trimmed = query.trimmed();
    const int generation = ++_searchGeneration;
    _searchContinuation.clear();
    _searchSeen.clear();
    if (trimmed.isEmpty()) {
        co_return QList<VideoItem>();
    }
    QPointer<YoutubeService> self(this);
    std::optional<Failure> webFailure;
    try {
        const youtube::SearchPage page = co_await _searchWithWebClient(trimmed);
        if (!self) {
            throw serviceGone();
        }
        if (generation == _searchGeneration) {
            _searchContinuation = page.continuationToken;
            for (const youtube::WebVideo& video : page.videos) {
                _searchSeen.insert(video.id);
            }
        }
        co_return _toVideoItems(page.videos);
    } catch (const Failure& failure) {
        webFailure = failure;
    }
    if (!self) {
        throw serviceGone();
    }
    if (_options.fallbackSearch) {
        const QList<VideoItem> fallback = co_await _options.fallbackSearch(trimmed);
        if (!fallback.isEmpty()) {
            co_return fallback;
        }
    }
    throw *webFailure;
}

QCoro::Task<QList<VideoItem>> YoutubeService::getNextSearchPage() {
    if (_searchContinuation.isEmpty()) {
        co_return QList<VideoItem>();
    }
    QPointer<YoutubeService> self(this);
    const int generation = _searchGeneration;
    const QString token = _searchContinuation;
    const youtube::SearchPage page = co_await _searchWithWebClient(QString(), token);
    if (!self) {
        throw serviceGone();
    }
    if (generation != _searchGeneration) {
        co_return QList<VideoItem>();
    }
    QList<youtube::WebVideo> fresh;
    for (const youtube::WebVideo& video : page.videos) {
        if (!_searchSeen.contains(video.id)) {
            _searchSeen.insert(video.id);
            fresh.append(video);
        }
    }
    const bool goesOn = !fresh.isEmpty() && page.continuationToken != token;
    _searchContinuation = goesOn ? page.continuationToken : QString();
    co_return _toVideoItems(fresh);
}

QCoro::Task<youtube::SearchPage> YoutubeService::_searchWithWebClient(QString query,
                                                                      QString continuationToken) {
    QPointer<YoutubeService> self(this);
    for (int attempt = 1;; ++attempt) {
        std::optional<Failure> failure;
        try {
            if (continuationToken.isEmpty()) {
                co_return co_await _webClient->search(query);
            }
            co_return co_await _webClient->getNextSearchPage(continuationToken);
        } catch (const Failure& caught) {
            failure = caught;
        }
        if (!self || attempt >= 2 || !isWorthRetrying(failure->kind())) {
            throw *failure;
        }
        co_await QCoro::sleepFor(_options.searchRetryDelay);
        if (!self) {
            throw *failure;
        }
    }
}

QCoro::Task<VideoItem> YoutubeService::getVideoDetails(QString videoId) {
    QPointer<YoutubeService> self(this);
    const youtube::WebVideo video = co_await _webClient->getVideo(videoId);
    if (!self) {
        throw serviceGone();
    }
    co_return _toVideoItem(video);
}

QCoro::Task<QString> YoutubeService::getPlayableMuxedUrl(QString videoId) {
    QList<youtube::MuxedStream> streams = co_await _webClient->getMuxedStreams(videoId);
    if (streams.isEmpty()) {
        throw Failure(FailureKind::other,
                      QStringLiteral("Aucun flux audio + vidéo compatible n’est disponible."));
    }
    std::stable_sort(streams.begin(), streams.end(),
                     [](const youtube::MuxedStream& a, const youtube::MuxedStream& b) {
                         if (a.height != b.height) {
                             return a.height > b.height;
                         }
                         return a.bitrate > b.bitrate;
                     });
    co_return streams.first().url;
}

QCoro::Task<SubscriptionChannel> YoutubeService::getChannel(QString channelId) {
    co_return _toSubscriptionChannel(co_await _webClient->getChannel(channelId));
}

QCoro::Task<SubscriptionChannel> YoutubeService::getChannelForVideo(QString videoId) {
    co_return _toSubscriptionChannel(co_await _webClient->getChannelForVideo(videoId));
}

QCoro::Task<std::optional<ChannelDetails>>
YoutubeService::getChannelPreviewDetails(QString channelId) {
    const QString id = channelId.trimmed();
    if (id.isEmpty()) {
        co_return std::nullopt;
    }
    std::optional<youtube::WebChannel> channel;
    try {
        channel = co_await _webClient->getChannel(id);
    } catch (const std::exception&) {
        // Light details for a card: no channel, no details.
    }
    if (!channel) {
        co_return std::nullopt;
    }
    ChannelDetails details;
    details.id = channel->id;
    details.title = channel->title;
    details.thumbnailUrl = channel->logoUrl;
    details.subscriberCount = channel->subscriberCount;
    details.hiddenSubscriberCount = !channel->subscriberCount.has_value();
    co_return details;
}

QCoro::Task<ChannelDetails> YoutubeService::getPublicChannelDetails(QString channelId) {
    QPointer<YoutubeService> self(this);
    std::optional<youtube::WebChannel> channel;
    try {
        channel = co_await _webClient->getChannel(channelId);
    } catch (const Failure& failure) {
        Log::line(QStringLiteral("[CHANNEL-PUBLIC][18.5.2] Channel.get échoué: %1")
                      .arg(failure.message()));
    }
    if (!self) {
        throw serviceGone();
    }
    std::optional<youtube::WebChannelAbout> about;
    try {
        about = co_await _webClient->getChannelAbout(channelId);
    } catch (const Failure& failure) {
        Log::line(QStringLiteral("[CHANNEL-PUBLIC][18.5.2] About indisponible: %1")
                      .arg(failure.message()));
    }
    if (!self) {
        throw serviceGone();
    }

    ChannelDetails web;
    web.id = channel ? channel->id : channelId;
    web.title = channel && !channel->title.isEmpty() ? channel->title
                : about                              ? about->title
                                                     : QString();
    web.description = about ? about->description : QString();
    if (channel) {
        web.thumbnailUrl = channel->logoUrl;
    } else if (about && !about->pictureUrls.isEmpty()) {
        web.thumbnailUrl = about->pictureUrls.last();
    }
    if (about) {
        web.viewCount = about->viewCount;
        web.country = about->country;
    }
    if (channel) {
        web.subscriberCount = channel->subscriberCount;
    }
    web.hiddenSubscriberCount = !web.subscriberCount.has_value();

    std::optional<ChannelDetails> metadata;
    if (_options.channelMetadata) {
        metadata = co_await _options.channelMetadata(channelId, this);
    }
    const ChannelDetails merged = _mergeChannelDetails(web, metadata);
    Log::line(QStringLiteral("[CHANNEL-META][18.5.2] id=%1 subs=%2 views=%3 videos=%4 date=%5")
                  .arg(channelId, orNa(merged.subscriberCount), orNa(merged.viewCount),
                       orNa(merged.videoCount),
                       merged.publishedAt ? merged.publishedAt->toString(Qt::ISODate)
                                          : QStringLiteral("NA")));
    co_return merged;
}

ChannelDetails
YoutubeService::_mergeChannelDetails(const ChannelDetails& primary,
                                     const std::optional<ChannelDetails>& secondary) {
    if (!secondary) {
        return primary;
    }
    ChannelDetails merged;
    merged.id = textOr(primary.id, secondary->id);
    merged.title = textOr(primary.title, secondary->title);
    merged.description = textOr(primary.description, secondary->description);
    merged.thumbnailUrl = textOr(primary.thumbnailUrl, secondary->thumbnailUrl);
    merged.publishedAt = primary.publishedAt ? primary.publishedAt : secondary->publishedAt;
    merged.viewCount = primary.viewCount ? primary.viewCount : secondary->viewCount;
    merged.subscriberCount =
        primary.subscriberCount ? primary.subscriberCount : secondary->subscriberCount;
    merged.videoCount = primary.videoCount ? primary.videoCount : secondary->videoCount;
    merged.country = primary.country ? primary.country : secondary->country;
    merged.hiddenSubscriberCount = !primary.subscriberCount && !secondary->subscriberCount;
    return merged;
}

QCoro::Task<ChannelUploadBatch>
YoutubeService::getChannelUploadsPage(QString channelId, ChannelUploadSort sort, bool reset) {
    const QString id = channelId.trimmed();
    if (id.isEmpty()) {
        co_return ChannelUploadBatch::empty();
    }
    QPointer<YoutubeService> self(this);
    const bool restart =
        reset || !_currentUploads || _currentChannelId != id || _currentSort != sort;
    youtube::UploadsPage page;
    if (restart) {
        page = co_await _webClient->getUploads(id, webSort(sort));
        if (!self) {
            throw serviceGone();
        }
        _currentChannelId = id;
        _currentSort = sort;
        _uploadsExhausted = false;
    } else {
        if (_uploadsExhausted || !_currentUploads) {
            co_return ChannelUploadBatch::empty();
        }
        std::optional<youtube::UploadsPage> next =
            co_await _webClient->getNextUploads(*_currentUploads);
        if (!self) {
            throw serviceGone();
        }
        if (!next) {
            _uploadsExhausted = true;
            co_return ChannelUploadBatch::empty();
        }
        page = std::move(*next);
    }
    ChannelUploadBatch batch;
    batch.videos = _toVideoItems(page.videos);
    batch.hasMore = batch.videos.size() >= uploadsPageSize;
    if (!batch.hasMore) {
        _uploadsExhausted = true;
    }
    _currentUploads = std::move(page);
    Log::line(
        QStringLiteral("[CHANNEL-VIDEOS][18.7.20] channel=%1 sort=%2 pageVideos=%3 hasMore=%4")
            .arg(id, channelUploadSortName(sort))
            .arg(batch.videos.size())
            .arg(batch.hasMore ? QStringLiteral("true") : QStringLiteral("false")));
    co_return batch;
}

QCoro::Task<AddressTarget> YoutubeService::openAddress(youtube::YoutubeAddress address) {
    using Kind = youtube::YoutubeAddress::Kind;
    if (address.kind == Kind::video) {
        if (!youtube::isVideoId(address.value)) {
            throw youtube::unknownVideo();
        }
        co_return AddressTarget(co_await getVideoDetails(address.value));
    }
    QString channelId = address.value;
    if (address.kind == Kind::channelName) {
        QPointer<YoutubeService> self(this);
        channelId = co_await _webClient->resolveChannelId(address.value);
        if (!self) {
            throw serviceGone();
        }
    } else if (!youtube::isChannelId(channelId)) {
        throw youtube::unknownChannel();
    }
    co_return AddressTarget(co_await getChannel(channelId));
}

YoutubeServiceOptions YoutubeServiceOptions::standard() {
    YoutubeServiceOptions options;
    options.endpoints = Endpoints::forThisProcess();
    options.fallbackSearch = [](QString query) {
        return WindowsChannelVideoCatalogService::instance().searchVideos(std::move(query));
    };
    options.channelMetadata = [](QString channelId, QObject* asker) {
        return WindowsChannelMetadataService::instance().getDetails(std::move(channelId), asker);
    };
    return options;
}

} // namespace mirelo
