#include "services/channels/channel_videos_loader.h"

#include "core/detached_task.h"
#include "core/log.h"

#include <QCoro/QCoroTimer>
#include <QPointer>
#include <QSet>

namespace mirelo {
namespace {

const QString connectingLabel = QStringLiteral("Connexion à YouTube…");
const QString dataApiLabel = QStringLiteral("YouTube Data API");
const QString publicQuickListLabel = QStringLiteral("Accès public • liste rapide");
const QString publicMetadataLabel = QStringLiteral("Accès public • métadonnées groupées…");
const QString publicNextPageLabel = QStringLiteral("Accès public • page suivante…");
const QString publicLabel = QStringLiteral("Accès public");

Failure noSession() {
    return Failure(FailureKind::other, QStringLiteral("Aucune session Google active."));
}

bool hasText(const QString& text) {
    return !text.trimmed().isEmpty();
}

} // namespace

ChannelVideosLoader::ChannelVideosLoader(SubscriptionChannel channel, ChannelVideoSources sources,
                                         QObject* parent)
    : QObject(parent), _channel(std::move(channel)), _sources(std::move(sources)),
      _public(std::make_unique<YoutubeService>(_sources.youtube)),
      _account(std::make_unique<YoutubeAccountService>(_sources.youtube.endpoints,
                                                       _sources.accountTimeLimit)) {}

ChannelVideosLoader::~ChannelVideosLoader() {
    close();
}

void ChannelVideosLoader::close() {
    if (_closed) {
        return;
    }
    _closed = true;
    ++_generation;
    _public->close();
    _account->close();
}

void ChannelVideosLoader::setSort(ChannelSort sort) {
    if (sort == _sort) {
        return;
    }
    _sort = sort;
    emit sortChanged();
    if (_publicMode) {
        detached(loadAllVideos(), this, QStringLiteral("Chargement de la chaîne"));
    }
}

QCoro::Task<> ChannelVideosLoader::loadAllVideos() {
    const int generation = ++_generation;
    if (_closed) {
        co_return;
    }
    QPointer<ChannelVideosLoader> self(this);
    // A fresh public client: the superseded load's requests end and its paging is forgotten.
    _public = std::make_unique<YoutubeService>(_sources.youtube);
    _videos.clear();
    _details.reset();
    _publicDetails.reset();
    _accountDetails.reset();
    _loadingDetails = true;
    _detailsRequests = 0;
    _loadingVideos = true;
    _loadingMore = false;
    _hasMore = false;
    _complete = false;
    _error.reset();
    _sourceLabel = connectingLabel;
    _publicMode = false;
    _publish(0);
    emit detailsChanged();
    emit stateChanged();

    detached(_loadPublicChannelDetails(generation), this,
             QStringLiteral("Informations de la chaîne"));
    try {
        const bool fromDataApi = co_await _readDataApi(generation);
        if (!self || !_isCurrent(generation)) {
            co_return;
        }
        if (!fromDataApi) {
            co_await _readPublicListing(generation);
            if (!self || !_isCurrent(generation)) {
                co_return;
            }
        }
        _loadingVideos = false;
        _complete = fromDataApi || !_hasMore;
        _sourceLabel = fromDataApi ? dataApiLabel : publicLabel;
        emit stateChanged();
    } catch (const std::exception& error) {
        if (!self || !_isCurrent(generation)) {
            co_return;
        }
        _loadingVideos = false;
        _error = describeError(error);
        emit stateChanged();
    }
}

QCoro::Task<bool> ChannelVideosLoader::_readDataApi(int generation) {
    QPointer<ChannelVideosLoader> self(this);
    try {
        if (!_sources.accessToken) {
            throw noSession();
        }
        const QString token = co_await _sources.accessToken();
        if (!self || !_isCurrent(generation)) {
            co_return false;
        }
        _publicMode = false;
        _setSourceLabel(dataApiLabel);
        detached(_loadAccountChannelDetails(generation, token), this,
                 QStringLiteral("Statistiques de la chaîne"));
        QCoro::AsyncGenerator<QList<VideoItem>> stream =
            _account->streamAllVideosForChannel(token, _channel.channelId);
        for (auto batch = co_await stream.begin(); batch != stream.end(); co_await ++batch) {
            // A newer load or the screen's end stops reading, which ends the stream.
            if (!self || !_isCurrent(generation)) {
                co_return false;
            }
            _append(*batch);
        }
        co_return true;
    } catch (const std::exception& error) {
        if (!self || !_isCurrent(generation)) {
            co_return false;
        }
        Log::line(QStringLiteral("[CHANNEL] Data API indisponible -> fallback public: %1")
                      .arg(describeError(error)));
        // Part of the catalogue came from the Data API: the failure is the load's own.
        if (!_videos.isEmpty()) {
            throw;
        }
    }
    co_return false;
}

QCoro::Task<> ChannelVideosLoader::_readPublicListing(int generation) {
    QPointer<ChannelVideosLoader> self(this);
    _publicMode = true;
    _setSourceLabel(publicQuickListLabel);
    const ChannelUploadBatch batch =
        co_await _public->getChannelUploadsPage(_channel.channelId, publicListingSort(_sort), true);
    if (!self || !_isCurrent(generation)) {
        co_return;
    }
    _hasMore = batch.hasMore;
    _videos.append(batch.videos);
    _publish(0);
    if (_videos.isEmpty()) {
        co_return;
    }
    _setSourceLabel(publicMetadataLabel);
    // yt-dlp's whole catalogue is read on this thread: the first page is laid out for drawing
    // first, on the event loop's next pass.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!self || !_isCurrent(generation)) {
        co_return;
    }
    co_await _mergeCatalogue(generation, 0);
}

// yt-dlp's catalogue completes the videos from position `from` on.
QCoro::Task<> ChannelVideosLoader::_mergeCatalogue(int generation, qsizetype from) {
    if (!_sources.catalogue) {
        co_return;
    }
    QPointer<ChannelVideosLoader> self(this);
    const VideoCatalogue catalogue = co_await _sources.catalogue(_channel.channelId, this);
    if (!self || !_isCurrent(generation) || catalogue.isEmpty()) {
        co_return;
    }
    bool merged = false;
    for (qsizetype i = from; i < _videos.size(); ++i) {
        if (const VideoItem* catalogued = catalogue.find(_videos[i].id)) {
            _videos[i] = _mergeVideoMetadata(_videos[i], *catalogued);
            merged = true;
        }
    }
    if (merged) {
        _publish(from);
    }
}

QCoro::Task<> ChannelVideosLoader::loadMorePublicVideos() {
    if (_closed || _loadingVideos || _loadingMore || !_publicMode || !_hasMore) {
        co_return;
    }
    const int generation = _generation;
    QPointer<ChannelVideosLoader> self(this);
    _loadingMore = true;
    _setSourceLabel(publicNextPageLabel);
    try {
        const ChannelUploadBatch batch =
            co_await _public->getChannelUploadsPage(_channel.channelId, publicListingSort(_sort));
        if (!self || !_isCurrent(generation)) {
            co_return;
        }
        QSet<QString> known;
        known.reserve(_videos.size() + batch.videos.size());
        for (const VideoItem& video : std::as_const(_videos)) {
            known.insert(video.id);
        }
        const qsizetype from = _videos.size();
        for (const VideoItem& video : batch.videos) {
            if (!known.contains(video.id)) {
                known.insert(video.id);
                _videos.append(video);
            }
        }
        _hasMore = batch.hasMore;
        if (_videos.size() > from) {
            _publish(from);
            co_await _mergeCatalogue(generation, from);
            if (!self || !_isCurrent(generation)) {
                co_return;
            }
        }
        _loadingMore = false;
        _complete = !_hasMore;
        _sourceLabel = publicLabel;
        emit stateChanged();
    } catch (const std::exception& error) {
        if (!self || !_isCurrent(generation)) {
            co_return;
        }
        _loadingMore = false;
        _sourceLabel = publicLabel;
        emit stateChanged();
        emit morePublicVideosFailed(describeError(error));
    }
}

QCoro::Task<> ChannelVideosLoader::_loadPublicChannelDetails(int generation) {
    QPointer<ChannelVideosLoader> self(this);
    ++_detailsRequests;
    try {
        const ChannelDetails details =
            co_await _public->getPublicChannelDetails(_channel.channelId);
        if (!self || !_isCurrent(generation)) {
            co_return;
        }
        _publicDetails = details;
        _showDetails();
    } catch (const std::exception& error) {
        if (!self || !_isCurrent(generation)) {
            co_return;
        }
        Log::line(QStringLiteral("[CHANNEL] infos publiques indisponibles: %1")
                      .arg(describeError(error)));
    }
    _detailsRequestEnded(generation);
}

QCoro::Task<> ChannelVideosLoader::_loadAccountChannelDetails(int generation, QString token) {
    QPointer<ChannelVideosLoader> self(this);
    ++_detailsRequests;
    try {
        std::optional<ChannelDetails> details =
            co_await _account->fetchChannelDetails(token, _channel.channelId);
        if (!self || !_isCurrent(generation)) {
            co_return;
        }
        _accountDetails = std::move(details);
        _showDetails();
    } catch (const std::exception& error) {
        if (!self || !_isCurrent(generation)) {
            co_return;
        }
        Log::line(QStringLiteral("[CHANNEL] statistiques chaîne indisponibles: %1")
                      .arg(describeError(error)));
    }
    _detailsRequestEnded(generation);
}

// The Data API's details win where they have a value; the public ones fill the rest, whichever
// came first.
void ChannelVideosLoader::_showDetails() {
    _details = _accountDetails
                   ? YoutubeService::_mergeChannelDetails(*_accountDetails, _publicDetails)
                   : _publicDetails;
    emit detailsChanged();
}

// The spinner of the details stays while a request of the current load still runs.
void ChannelVideosLoader::_detailsRequestEnded(int generation) {
    if (!_isCurrent(generation) || --_detailsRequests > 0) {
        return;
    }
    _loadingDetails = false;
    emit detailsChanged();
}

void ChannelVideosLoader::_append(const QList<VideoItem>& videos) {
    if (videos.isEmpty()) {
        return;
    }
    const qsizetype before = _videos.size();
    _videos.append(videos);
    const qsizetype after = _videos.size();
    // One redraw per batch: it shows whatever the rule would have drawn last.
    if (before < firstRedraws || after / redrawStep > before / redrawStep) {
        _publish(_published);
    }
}

void ChannelVideosLoader::_publish(qsizetype from) {
    from = std::min(from, _published);
    _published = _videos.size();
    emit videosChanged(from);
}

void ChannelVideosLoader::_setSourceLabel(const QString& label) {
    _sourceLabel = label;
    emit stateChanged();
}

VideoItem ChannelVideosLoader::_mergeVideoMetadata(const VideoItem& video,
                                                   const VideoItem& catalogued) {
    VideoItem merged = video;
    if (catalogued.duration && catalogued.duration->count() > 0) {
        merged.duration = catalogued.duration;
    }
    if (hasText(catalogued.title)) {
        merged.title = catalogued.title;
    }
    if (hasText(catalogued.author)) {
        merged.author = catalogued.author;
    }
    if (hasText(catalogued.thumbnailUrl)) {
        merged.thumbnailUrl = catalogued.thumbnailUrl;
    }
    if (catalogued.channelId && hasText(*catalogued.channelId)) {
        merged.channelId = catalogued.channelId;
    }
    if (hasText(catalogued.description)) {
        merged.description = catalogued.description;
    }
    if (catalogued.viewCount) {
        merged.viewCount = catalogued.viewCount;
    }
    if (catalogued.likeCount) {
        merged.likeCount = catalogued.likeCount;
    }
    if (catalogued.commentCount) {
        merged.commentCount = catalogued.commentCount;
    }
    if (catalogued.uploadDate) {
        merged.uploadDate = catalogued.uploadDate;
    }
    return merged;
}

} // namespace mirelo
