// What the player page shows under the video: the channel and its statistics, the description,
// the favourite button and the user's own rating and category for the video.
#include "video_player_details_state.h"

#include "components/snack_message_service.h"
#include "core/failure.h"
#include "core/log.h"
#include "core/text_forms.h"
#include "models/interest_categories.h"
#include "services/recommendations/interest_profile_service.h"
#include "services/store/library_service.h"
#include "services/youtube/youtube_service.h"

#include <algorithm>

namespace mirelo {

using namespace std::chrono_literals;

namespace {

// Past this many characters the description is cut to a few lines until it is opened.
constexpr qsizetype descriptionPreviewLength = 180;

QVariantMap statisticChip(const QString& kind, const QString& text) {
    return {{QStringLiteral("kind"), kind}, {QStringLiteral("text"), text}};
}

QString trimmedChannelId(const VideoItem& video) {
    return video.channelId.value_or(QString()).trimmed();
}

// A choice of the category editor as the interest profile takes it: nothing for automatic
// filing. The legacy "Horreur" is filed under its new name; any other unknown name also means
// automatic filing.
std::optional<QString> categoryOverrideOf(const QString& choice) {
    const QString category = InterestCategories::migrated(choice);
    if (InterestCategories::isAssignable(category)) {
        return category;
    }
    return std::nullopt;
}

} // namespace

const QString VideoPlayerDetailsState::automaticCategoryChoice = QStringLiteral("__auto__");

VideoPlayerDetailsState::VideoPlayerDetailsState(const VideoItem& video, YoutubeService& youtube,
                                                 const AppServiceSet& services, QObject* parent)
    : QObject(parent), _video(video), _youtube(youtube), _library(services.library),
      _interests(services.interests), _snacks(services.snacks) {}

void VideoPlayerDetailsState::start() {
    _displayedVideo = _video;
    connect(_library, &LibraryService::favoritesChanged, this,
            &VideoPlayerDetailsState::isFavoriteChanged);
    connect(_interests, &InterestProfileService::revisionChanged, this,
            &VideoPlayerDetailsState::feedbackChanged);
    emit channelDetailsChanged();
    emit feedbackChanged();
}

QCoro::Task<> VideoPlayerDetailsState::_loadInlineChannelDetails() {
    QPointer<VideoPlayerDetailsState> self(this);
    try {
        QString channelId = trimmedChannelId(_video);
        if (channelId.isEmpty()) {
            const SubscriptionChannel channel = co_await _youtube.getChannelForVideo(_video.id);
            if (!self) {
                co_return;
            }
            channelId = channel.channelId;
        }
        const ChannelDetails details = co_await _youtube.getPublicChannelDetails(channelId);
        if (!self) {
            co_return;
        }
        _channelDetails = details;
    } catch (const std::exception& error) {
        // Closing the page cancels the lookup: nothing went wrong then.
        if (!self) {
            co_return;
        }
        Log::line(QStringLiteral("[CHANNEL-INLINE][18.7.1] infos chaîne partielles: %1")
                      .arg(describeError(error)));
    }
    _displayedVideo = _video;
    _isLoadingChannelDetails = false;
    emit channelDetailsChanged();
}

QCoro::Task<> VideoPlayerDetailsState::_openCurrentChannel() {
    if (_isOpeningChannel) {
        co_return;
    }
    QPointer<VideoPlayerDetailsState> self(this);
    _setOpeningChannel(true);
    std::optional<SubscriptionChannel> channel;
    QString failure;
    try {
        const QString channelId = trimmedChannelId(_video);
        if (channelId.isEmpty()) {
            channel = co_await _youtube.getChannelForVideo(_video.id);
        } else {
            channel = co_await _youtube.getChannel(channelId);
        }
    } catch (const std::exception& error) {
        failure = describeError(error);
    }
    if (!self) {
        co_return;
    }
    if (!channel) {
        _showSnack(QStringLiteral("Impossible d’ouvrir la chaîne : %1").arg(failure),
                   SnackMessageService::standardDuration);
        _setOpeningChannel(false);
        co_return;
    }
    if (channel->title.isEmpty()) {
        channel->title = _video.author;
    }
    // The row stays disabled until the channel screen is closed again.
    emit channelScreenRequested(*channel);
}

void VideoPlayerDetailsState::channelScreenClosed() {
    _setOpeningChannel(false);
}

void VideoPlayerDetailsState::_setOpeningChannel(bool opening) {
    if (_isOpeningChannel != opening) {
        _isOpeningChannel = opening;
        emit isOpeningChannelChanged();
    }
}

bool VideoPlayerDetailsState::isFavorite() const {
    return _library->isFavorite(_video.id);
}

void VideoPlayerDetailsState::_toggleFavorite() {
    try {
        const bool added = _library->toggleFavorite(_video);
        _showSnack(added ? QStringLiteral("Ajouté aux favoris")
                         : QStringLiteral("Retiré des favoris"),
                   1s);
    } catch (const std::exception& error) {
        _reportActionFailure(error);
    }
}

int VideoPlayerDetailsState::rating() const {
    return _interests->ratingFor(_video, category());
}

QString VideoPlayerDetailsState::category() const {
    return _interests->classifyVideo(_video);
}

QString VideoPlayerDetailsState::categoryOrigin() const {
    const InterestProfileService& interests = *_interests;
    if (interests.videoCategoryOverride(_video)) {
        return QStringLiteral("Catégorie choisie pour cette vidéo");
    }
    if (interests.channelCategoryOverride(_video)) {
        return QStringLiteral("Catégorie héritée de la chaîne");
    }
    if (interests.classifyVideoAutomatically(_video) == InterestCategories::other) {
        return QStringLiteral("Non classée automatiquement");
    }
    return QStringLiteral("Détection automatique");
}

void VideoPlayerDetailsState::_rateCurrentVideo(int stars) {
    const int rating = std::clamp(stars, 1, 5);
    try {
        _interests->ensureLoaded();
        const QString target = category();
        _interests->rateVideo(_video, rating, target);
        _showSnack(QStringLiteral("%1★ enregistré dans %2.").arg(rating).arg(target), 2s);
    } catch (const std::exception& error) {
        _reportActionFailure(error);
    }
}

QVariantList VideoPlayerDetailsState::categoryChoices() {
    QVariantList choices{QVariantMap{{QStringLiteral("key"), automaticCategoryChoice},
                                     {QStringLiteral("label"), QStringLiteral("Automatique")}}};
    for (const QString& category : InterestCategories::assignable()) {
        choices.append(
            QVariantMap{{QStringLiteral("key"), category}, {QStringLiteral("label"), category}});
    }
    return choices;
}

void VideoPlayerDetailsState::_showCategoryEditor() {
    InterestProfileService& interests = *_interests;
    interests.ensureLoaded();
    emit categoryEditorReady(
        interests.classifyVideoAutomatically(_video),
        interests.videoCategoryOverride(_video).value_or(automaticCategoryChoice),
        interests.channelCategoryOverride(_video).value_or(automaticCategoryChoice));
}

void VideoPlayerDetailsState::_applyCategoryChoices(const QString& videoChoice,
                                                    const QString& channelChoice) {
    InterestProfileService& interests = *_interests;
    try {
        // The channel first: the video's own choice then decides where its feedback lands.
        interests.setChannelCategoryOverride(_video, categoryOverrideOf(channelChoice));
        interests.setVideoCategoryOverride(_video, categoryOverrideOf(videoChoice));
        _showSnack(QStringLiteral("Catégorie active pour cette vidéo : %1.").arg(category()), 2s);
    } catch (const std::exception& error) {
        _reportActionFailure(error);
    }
}

// The profile and the library publish a change before writing it: a failed write leaves the
// change on screen for this session, and the user learns that it was not kept.
void VideoPlayerDetailsState::_reportActionFailure(const std::exception& error) {
    _showSnack(describeError(error), SnackMessageService::standardDuration);
}

void VideoPlayerDetailsState::_showSnack(const QString& text, std::chrono::milliseconds duration) {
    _snacks->show(text, duration);
}

QString VideoPlayerDetailsState::channelThumbnailUrl() const {
    return _channelDetails ? _channelDetails->thumbnailUrl.trimmed() : QString();
}

QVariantList VideoPlayerDetailsState::channelStatistics() const {
    const std::optional<qint64>& likes = _displayedVideo.likeCount;
    if (_isLoadingChannelDetails || (!_channelDetails && !likes)) {
        return {};
    }
    QVariantList chips;
    bool hasChannelStatistics = false;
    if (_channelDetails) {
        const ChannelDetails& details = *_channelDetails;
        hasChannelStatistics = details.subscriberCount || details.viewCount ||
                               details.publishedAt || details.videoCount;
        if (details.subscriberCount) {
            chips.append(statisticChip(
                QStringLiteral("subscribers"),
                QStringLiteral("%1 abonnés").arg(_formatCompactNumber(*details.subscriberCount))));
        }
        if (details.viewCount) {
            chips.append(statisticChip(
                QStringLiteral("views"),
                QStringLiteral("%1 vues chaîne").arg(_formatCompactNumber(*details.viewCount))));
        }
        if (details.videoCount) {
            chips.append(statisticChip(
                QStringLiteral("videos"),
                QStringLiteral("%1 vidéos").arg(_formatCompactNumber(*details.videoCount))));
        }
        if (details.publishedAt) {
            chips.append(statisticChip(
                QStringLiteral("created"),
                QStringLiteral("Créée %1").arg(_formatCompactDate(*details.publishedAt))));
        }
    }
    if (likes) {
        chips.append(
            statisticChip(QStringLiteral("likes"),
                          QStringLiteral("%1 likes vidéo").arg(_formatCompactNumber(*likes))));
    }
    if (!hasChannelStatistics) {
        chips.append(
            statisticChip(QStringLiteral("missing"), QStringLiteral("Stats chaîne indisponibles")));
    }
    return chips;
}

QString VideoPlayerDetailsState::descriptionText() const {
    return _displayedVideo.description.trimmed();
}

QString VideoPlayerDetailsState::descriptionStatistics() const {
    const VideoItem& video = _displayedVideo;
    QStringList parts;
    if (video.viewCount) {
        parts << QStringLiteral("%1 vues").arg(_formatCompactNumber(*video.viewCount));
    }
    if (video.likeCount) {
        parts << QStringLiteral("%1 likes").arg(_formatCompactNumber(*video.likeCount));
    }
    if (video.commentCount) {
        parts << QStringLiteral("%1 commentaires").arg(_formatCompactNumber(*video.commentCount));
    }
    if (video.uploadDate) {
        parts << _formatCompactDate(*video.uploadDate);
    }
    return parts.join(QStringLiteral(" • "));
}

bool VideoPlayerDetailsState::descriptionExpandable() const {
    return descriptionText().size() > descriptionPreviewLength;
}

void VideoPlayerDetailsState::toggleDescription() {
    _descriptionExpanded = !_descriptionExpanded;
    emit descriptionExpandedChanged();
}

QString VideoPlayerDetailsState::_formatCompactNumber(qint64 n) {
    return compactCount(n);
}

QString VideoPlayerDetailsState::_formatCompactDate(const QDateTime& date) {
    return shortDateText(date);
}

} // namespace mirelo
