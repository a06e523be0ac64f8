#include "channel_videos_page_state.h"

#include "app_services.h"
#include "components/snack_message_service.h"
#include "core/detached_task.h"
#include "core/log.h"
#include "services/channels/channel_sort.h"
#include "services/google/google_auth_service.h"
#include "services/store/hidden_channels_service.h"
#include "services/youtube/windows_channel_video_catalog_service.h"

namespace mirelo {
namespace {

constexpr std::chrono::milliseconds morePageFailureDuration{4000};

} // namespace

ChannelVideosPageState::ChannelVideosPageState(QObject* parent)
    : ChannelVideosPageState(AppServices::instance().set(), parent) {}

ChannelVideosPageState::ChannelVideosPageState(AppServiceSet services, QObject* parent)
    : QObject(parent), _services(std::move(services)), _loader(_makeLoader()),
      _grid(&_loader->videos()) {
    _connectLoader();
    _showInfo();
}

ChannelVideosPageState::~ChannelVideosPageState() {
    _loader->close();
}

std::unique_ptr<ChannelVideosLoader> ChannelVideosPageState::_makeLoader() const {
    ChannelVideoSources sources;
    sources.youtube = _services.youtube;
    if (GoogleAuthService* auth = _services.googleAuth) {
        sources.accessToken = [auth] { return auth->getAccessToken(); };
    }
    if (WindowsChannelVideoCatalogService* catalogue = _services.videoCatalogue) {
        sources.catalogue = [catalogue](QString channelId, QObject* asker) {
            return catalogue->getMetadata(std::move(channelId), asker);
        };
    }
    return std::make_unique<ChannelVideosLoader>(_channel, std::move(sources));
}

void ChannelVideosPageState::_connectLoader() {
    ChannelVideosLoader* loader = _loader.get();
    connect(loader, &ChannelVideosLoader::videosChanged, this, &ChannelVideosPageState::_redraw);
    connect(loader, &ChannelVideosLoader::detailsChanged, this, &ChannelVideosPageState::_showInfo);
    connect(loader, &ChannelVideosLoader::stateChanged, this, [this] {
        _showInfo();
        emit stateChanged();
    });
    connect(loader, &ChannelVideosLoader::sortChanged, this, [this] {
        _order = sortedOrder(_keys, _loader->sort());
        _grid.replace(_order);
        emit sortChanged();
        emit gridRebuilt();
    });
    connect(loader, &ChannelVideosLoader::morePublicVideosFailed, this,
            [this](const QString& message) {
                if (SnackMessageService* snacks = _services.snacks) {
                    snacks->show(
                        QStringLiteral("Impossible de charger la page suivante : %1").arg(message),
                        morePageFailureDuration);
                }
            });
}

void ChannelVideosPageState::setChannel(const SubscriptionChannel& channel) {
    if (_started || channel == _channel) {
        return;
    }
    _channel = channel;
    _loader = _makeLoader();
    _grid.showVideos(&_loader->videos(), {});
    _connectLoader();
    _showInfo();
    emit channelChanged();
}

void ChannelVideosPageState::start() {
    if (_started || _channel.channelId.trimmed().isEmpty()) {
        return;
    }
    _started = true;
    refresh();
}

void ChannelVideosPageState::refresh() {
    if (!_started) {
        return;
    }
    detached(_loader->loadAllVideos(), this, QStringLiteral("Chargement de la chaîne"));
}

void ChannelVideosPageState::loadMore() {
    detached(_loader->loadMorePublicVideos(), this, QStringLiteral("Chargement de la chaîne"));
}

void ChannelVideosPageState::toggleInfo() {
    _infoExpanded = !_infoExpanded;
    emit infoExpandedChanged();
}

void ChannelVideosPageState::hideChannel() {
    try {
        _services.hiddenChannels->hide(_channel);
    } catch (const std::exception& error) {
        // The store has told the person; the channel stays hidden for this run.
        Log::line(QStringLiteral("[CHANNEL] chaîne masquée sans être enregistrée: %1")
                      .arg(describeError(error)));
    }
    emit closeRequested();
}

void ChannelVideosPageState::setSortIndex(int index) {
    if (index < 0 || index > static_cast<int>(ChannelSort::oldest)) {
        return;
    }
    _loader->setSort(static_cast<ChannelSort>(index));
}

QString ChannelVideosPageState::sortExplanation() const {
    switch (_loader->sort()) {
    case ChannelSort::newest:
        return QStringLiteral("Date de publication • plus récente en premier");
    case ChannelSort::mostViewed:
        return QStringLiteral("Vues publiques YouTube • plus vue en premier");
    case ChannelSort::mostLiked:
        return QStringLiteral("Likes publics • plus aimée en premier");
    case ChannelSort::oldest:
        break;
    }
    return QStringLiteral("Date de publication • plus ancienne en premier");
}

QString ChannelVideosPageState::countLine() const {
    const qsizetype count = _loader->videos().size();
    const QString s = pluralMark(count);
    return (_loader->complete() ? QStringLiteral("%1 vidéo%2 • %3")
                                : QStringLiteral("%1 chargée%2 • %3"))
        .arg(count)
        .arg(s, _loader->sourceLabel());
}

bool ChannelVideosPageState::moreButtonShown() const {
    return _loader->publicMode() && (_loader->hasMore() || _loader->loadingMore());
}

ChannelVideosPageState::Body ChannelVideosPageState::body() const {
    const bool empty = _loader->videos().isEmpty();
    if (_loader->loadingVideos() && empty) {
        return Body::Loading;
    }
    if (_loader->error() && empty) {
        return Body::Failed;
    }
    return empty ? Body::Empty : Body::Grid;
}

// Keys are read for the videos added or replaced only; appended videos are merged into the
// order shown, replaced ones sort it again.
void ChannelVideosPageState::_redraw(qsizetype from) {
    const QList<VideoItem>& videos = _loader->videos();
    const int known = static_cast<int>(std::min<qsizetype>(from, _keys.size()));
    const bool onlyAppended = known == static_cast<int>(_keys.size());
    _keys.resize(videos.size());
    for (qsizetype i = known; i < videos.size(); ++i) {
        _keys[i] = VideoKeys::of(videos[i]);
    }
    if (onlyAppended && static_cast<int>(_order.size()) == known) {
        mergeIntoOrder(_order, _keys, known, _loader->sort());
    } else {
        _order = sortedOrder(_keys, _loader->sort());
    }
    _figures = ChannelCatalogueFigures::of(videos, _keys);
    _grid.update(_order, known);
    _showInfo();
    emit stateChanged();
}

void ChannelVideosPageState::_showInfo() {
    _info.show({_channel, _loader->details(), _loader->loadingDetails(), _loader->loadingVideos(),
                _loader->complete(), _loader->videos().size(), _figures});
}

} // namespace mirelo
