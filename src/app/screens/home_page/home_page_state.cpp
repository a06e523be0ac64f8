#include "home_page_state.h"

#include "app_services.h"
#include "components/snack_message_service.h"
#include "core/detached_task.h"
#include "core/failure.h"
#include "core/log.h"
#include "services/recommendations/interest_profile_service.h"
#include "services/recommendations/radar_service.h"
#include "services/recommendations/radar_vocabulary.h"
#include "services/recommendations/young_audience_filter.h"
#include "services/store/app_settings_service.h"
#include "services/store/hidden_channels_service.h"
#include "services/store/library_service.h"
#include "services/youtube/channel_preview_metadata_service.h"

#include <QPointer>

namespace mirelo {
namespace {

constexpr int rediscoverRecentFavorites = 6;
constexpr int rediscoverRecentHistory = 15;

const QString generationFailedText =
    QStringLiteral("Le Radar n’a pas pu reconstruire les propositions.");

QString plural(qsizetype count) {
    return count >= 2 ? QStringLiteral("s") : QString();
}

QList<RadarRecommendation> without(const QList<RadarRecommendation>& list,
                                   const std::function<bool(const RadarRecommendation&)>& removed) {
    QList<RadarRecommendation> kept;
    for (const RadarRecommendation& recommendation : list) {
        if (!removed(recommendation)) {
            kept.append(recommendation);
        }
    }
    return kept;
}

} // namespace

HomePageState::HomePageState(QObject* parent)
    : HomePageState(AppServices::instance().set(), standardRefreshDelay, parent) {}

HomePageState::HomePageState(const AppServiceSet& services, std::chrono::milliseconds refreshDelay,
                             QObject* parent)
    : QObject(parent), _services(services), _interest(RadarVocabulary::allInterests) {
    _refreshTimer.setSingleShot(true);
    _refreshTimer.setInterval(refreshDelay);
    connect(&_refreshTimer, &QTimer::timeout, this, [this] { _refreshRadar(true); });
    LibraryService* library = _services.library;
    connect(library, &LibraryService::historyChanged, this, &HomePageState::_onLibraryChanged);
    connect(library, &LibraryService::favoritesChanged, this, &HomePageState::_onLibraryChanged);
    // Sets made by tests for other screens may leave out what only this screen uses: without a
    // Radar the tab shows the library rails alone.
    if (_services.hiddenChannels) {
        connect(_services.hiddenChannels, &HiddenChannelsService::revisionChanged, this, [this] {
            if (_started) {
                _refreshTimer.start();
            }
        });
    }
    if (_services.interests) {
        connect(_services.interests, &InterestProfileService::revisionChanged, this, [this] {
            if (_started) {
                _rebuildLibraryRails();
            }
        });
    }
    if (_services.settings) {
        connect(_services.settings, &AppSettingsService::youngAudienceFilterLevelChanged, this,
                &HomePageState::_onYoungAudienceLevelChanged);
    }
}

QStringList HomePageState::interests() const {
    return RadarVocabulary::interestNames();
}

QStringList HomePageState::modeLabels() const {
    return {QStringLiteral("Comme d’habitude"), QStringLiteral("Je veux du nouveau"),
            QStringLiteral("Apprendre"),        QStringLiteral("Détente"),
            QStringLiteral("Courtes vidéos"),   QStringLiteral("Long format")};
}

bool HomePageState::libraryEmpty() const {
    return _services.library->history().isEmpty() && _services.library->favorites().isEmpty();
}

QString HomePageState::summary() const {
    return summaryText(_services.library->history().size(), _services.library->favorites().size());
}

QString HomePageState::summaryText(qsizetype historyCount, qsizetype favoritesCount) {
    if (historyCount < 1) {
        return QStringLiteral("Regarde quelques vidéos pour donner du signal au Radar.");
    }
    return QStringLiteral("%1 vidéo%2 dans l’historique • %3 favori%4 • recommandations classées "
                          "localement")
        .arg(historyCount)
        .arg(plural(historyCount))
        .arg(favoritesCount)
        .arg(plural(favoritesCount));
}

void HomePageState::start() {
    if (_started) {
        return;
    }
    _started = true;
    if (_services.interests) {
        _services.interests->ensureLoaded();
    }
    _rebuildLibraryRails();
    _refreshRadar(false);
    // The spinner shown before the first generation goes when there is nothing to generate.
    emit loadingChanged();
}

void HomePageState::changeInterest(const QString& interest) {
    if (interest == _interest || _generating) {
        return;
    }
    _interest = interest;
    emit interestChanged();
    _rebuildLibraryRails();
    _refreshRadar(true);
}

void HomePageState::changeMode(int mode) {
    if (mode < 0 || mode > static_cast<int>(RadarSessionMode::longFormat) ||
        mode == static_cast<int>(_mode)) {
        return;
    }
    _mode = static_cast<RadarSessionMode>(mode);
    emit modeChanged();
    _refreshRadar(false);
}

void HomePageState::shuffle() {
    _refreshRadar(true);
}

void HomePageState::retry() {
    _refreshRadar(false);
}

void HomePageState::_refreshRadar(bool force) {
    if (_generating || !_started || !_services.radar) {
        return;
    }
    if (libraryEmpty()) {
        _feed.reset();
        _showFeed();
        _setErrorText(QString());
        _setGenerating(false);
        return;
    }
    _setGenerating(true);
    _setErrorText(QString());
    detached(_generate(force), this, QStringLiteral("Radar"));
}

QCoro::Task<> HomePageState::_generate(bool force) {
    QPointer<HomePageState> self(this);
    try {
        const std::shared_ptr<const RadarFeed> feed =
            co_await _services.radar->generate(force, _interest, _mode);
        if (!self) {
            co_return;
        }
        _feed = *feed;
        _showFeed();
    } catch (const std::exception& error) {
        if (!self) {
            co_return;
        }
        // The feed shown before stays.
        _setErrorText(generationFailedText);
        Log::line(QStringLiteral("[RADAR] génération échouée: %1").arg(describeError(error)));
    }
    _setGenerating(false);
    if (_regenerateAfterCurrent) {
        _regenerateAfterCurrent = false;
        _refreshRadar(false);
    }
}

void HomePageState::_onLibraryChanged() {
    emit libraryChanged();
    if (!_started) {
        return;
    }
    _rebuildLibraryRails();
    _refreshTimer.start();
}

void HomePageState::_onYoungAudienceLevelChanged() {
    if (!_started) {
        return;
    }
    _rebuildLibraryRails();
    // What the new level hides leaves at once; what it lets back comes with the new feed.
    const YoungAudienceFilter filter = _youngAudienceFilter();
    _removeFromFeed([&filter](const RadarRecommendation& r) { return filter.hides(r.video); });
    if (_generating) {
        _regenerateAfterCurrent = true;
    } else {
        _refreshRadar(false);
    }
}

YoungAudienceFilter HomePageState::_youngAudienceFilter() const {
    const LibraryService& library = *_services.library;
    const int level = _services.settings ? _services.settings->youngAudienceFilterLevel() : 0;
    return YoungAudienceFilter(YoungAudienceFilter::levelFromSetting(level),
                               library.history() + library.favorites());
}

bool HomePageState::_passesInterest(const VideoItem& video) const {
    return _interest == RadarVocabulary::allInterests ||
           (_services.interests && _services.interests->matchesCategory(video, _interest));
}

QList<VideoItem>
HomePageState::_buildRediscover(const QList<VideoItem>& history, const QList<VideoItem>& favorites,
                                const std::function<bool(const VideoItem&)>& shown) {
    QList<VideoItem> chosen;
    QSet<QString> ids;
    const auto takeFrom = [&](const QList<VideoItem>& list, qsizetype skipped) {
        for (qsizetype i = skipped; i < list.size() && chosen.size() < rediscoverSize; ++i) {
            if (!ids.contains(list[i].id) && shown(list[i])) {
                ids.insert(list[i].id);
                chosen.append(list[i]);
            }
        }
    };
    takeFrom(favorites, rediscoverRecentFavorites);
    takeFrom(history, rediscoverRecentHistory);
    return chosen;
}

void HomePageState::_rebuildLibraryRails() {
    const LibraryService& library = *_services.library;
    const YoungAudienceFilter youngAudience = _youngAudienceFilter();
    const auto rail = [&](const QList<VideoItem>& videos, bool interestFiltered, bool resumable) {
        QList<HomeVideo> shown;
        for (const VideoItem& video : videos) {
            if (shown.size() >= libraryRailSize) {
                break;
            }
            const auto position = library.getPlaybackPosition(video.id);
            if ((resumable && !position) || (interestFiltered && !_passesInterest(video)) ||
                youngAudience.hides(video)) {
                continue;
            }
            shown.append({video, resumable ? position : std::nullopt});
        }
        return shown;
    };
    _continueWatching.setVideos(rail(library.history(), true, true));
    _rediscover.setVideos(
        rail(_buildRediscover(library.history(), library.favorites(),
                              [&](const VideoItem& video) { return !youngAudience.hides(video); }),
             false, false));
    _recentHistory.setVideos(rail(library.history(), true, false));
    _recentFavorites.setVideos(rail(library.favorites(), false, false));
}

void HomePageState::_showFeed() {
    _forYou.setRecommendations(_feed ? _feed->forYou : QList<RadarRecommendation>{});
    _continueTopic.setRecommendations(_feed ? _feed->continueTopic : QList<RadarRecommendation>{});
    _discovery.setRecommendations(_feed ? _feed->discovery : QList<RadarRecommendation>{});
    emit feedChanged();
    if (_feed) {
        _askChannelDetails(_feed->forYou + _feed->continueTopic + _feed->discovery);
    }
}

void HomePageState::_removeFromFeed(
    const std::function<bool(const RadarRecommendation&)>& removed) {
    if (!_feed) {
        return;
    }
    _feed->forYou = without(_feed->forYou, removed);
    _feed->continueTopic = without(_feed->continueTopic, removed);
    _feed->discovery = without(_feed->discovery, removed);
    for (RadarCategory& category : _feed->categories) {
        category.second = without(category.second, removed);
    }
    _showFeed();
}

void HomePageState::dismiss(const QString& videoId) {
    try {
        _services.radar->dismissVideo(videoId);
    } catch (const Failure& failure) {
        // The store has told the person that changes are not kept.
        Log::line(
            QStringLiteral("[RADAR] mise de côté non enregistrée: %1").arg(failure.message()));
        return;
    }
    _removeFromFeed([&videoId](const RadarRecommendation& r) { return r.video.id == videoId; });
    _tell(QStringLiteral("Pas maintenant. Cette vidéo disparaît du Radar pendant un moment."));
}

void HomePageState::reduceAuthor(const QString& author) {
    try {
        _services.radar->reduceAuthor(author);
    } catch (const Failure& failure) {
        Log::line(QStringLiteral("[RADAR] chaîne non réduite: %1").arg(failure.message()));
        return;
    }
    const QString normalized = RadarService::_normalizeAuthor(author);
    _removeFromFeed([&normalized](const RadarRecommendation& r) {
        return RadarService::_normalizeAuthor(r.video.author) == normalized;
    });
    _tell(QStringLiteral("Le Radar montrera moins de vidéos de %1.").arg(author));
}

void HomePageState::_tell(const QString& message) {
    if (_services.snacks) {
        _services.snacks->show(message, correctionMessageDuration);
    }
}

void HomePageState::_askChannelDetails(const QList<RadarRecommendation>& shown) {
    if (!_services.channelPreviews) {
        return;
    }
    for (const RadarRecommendation& recommendation : shown) {
        const QString channelId = recommendation.video.channelId.value_or(QString()).trimmed();
        if (channelId.isEmpty() || _askedChannels.contains(channelId)) {
            continue;
        }
        _askedChannels.insert(channelId);
        detached(_loadChannelDetails(channelId), this, QStringLiteral("Chaîne du Radar"));
    }
}

QCoro::Task<> HomePageState::_loadChannelDetails(QString channelId) {
    QPointer<HomePageState> self(this);
    // Never fails: a channel that cannot be read only leaves out its subscribers.
    const std::optional<ChannelDetails> details =
        co_await _services.channelPreviews->getChannel(channelId);
    if (!self) {
        co_return;
    }
    const std::optional<qint64> subscribers = details ? details->subscriberCount : std::nullopt;
    for (RadarRailModel* rail : {&_forYou, &_continueTopic, &_discovery}) {
        rail->setSubscriberCount(channelId, subscribers);
    }
}

void HomePageState::_setGenerating(bool generating) {
    if (generating != _generating) {
        _generating = generating;
        emit loadingChanged();
    }
}

void HomePageState::_setErrorText(const QString& text) {
    if (text != _errorText) {
        _errorText = text;
        emit errorTextChanged();
    }
}

} // namespace mirelo
