#pragma once

#include "app_service_set.h"
#include "core/detached_task.h"
#include "models/channel_details.h"
#include "models/subscription_channel.h"
#include "models/video_item.h"

#include <QCoroTask>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace mirelo {

class YoutubeService;

// What the player page shows under the video: the channel row and the channel's statistics,
// the description, the favourite button and the user's own rating and category for the video.
// It asks the page's YouTube service and the library and interest services of its set.
class VideoPlayerDetailsState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("part of VideoPlayerPageState")
    // Also for the displayed video.
    Q_PROPERTY(
        bool isLoadingChannelDetails READ isLoadingChannelDetails NOTIFY channelDetailsChanged)
    Q_PROPERTY(QString channelThumbnailUrl READ channelThumbnailUrl NOTIFY channelDetailsChanged)
    Q_PROPERTY(QVariantList channelStatistics READ channelStatistics NOTIFY channelDetailsChanged)
    Q_PROPERTY(QString descriptionText READ descriptionText NOTIFY channelDetailsChanged)
    Q_PROPERTY(
        QString descriptionStatistics READ descriptionStatistics NOTIFY channelDetailsChanged)
    Q_PROPERTY(bool descriptionExpandable READ descriptionExpandable NOTIFY channelDetailsChanged)
    Q_PROPERTY(bool descriptionExpanded READ descriptionExpanded NOTIFY descriptionExpandedChanged)
    Q_PROPERTY(bool isOpeningChannel READ isOpeningChannel NOTIFY isOpeningChannelChanged)
    Q_PROPERTY(bool isFavorite READ isFavorite NOTIFY isFavoriteChanged)
    Q_PROPERTY(int rating READ rating NOTIFY feedbackChanged)
    Q_PROPERTY(QString category READ category NOTIFY feedbackChanged)
    Q_PROPERTY(QString categoryOrigin READ categoryOrigin NOTIFY feedbackChanged)
    Q_PROPERTY(QVariantList categoryChoices READ categoryChoices CONSTANT)

public:
    // `video` is the page's record and `youtube` its own service: both outlive this state.
    VideoPlayerDetailsState(const VideoItem& video, YoutubeService& youtube,
                            const AppServiceSet& services, QObject* parent = nullptr);

    // With the start of the page; once.
    void start();

    // The editor's choice that forces no category.
    static const QString automaticCategoryChoice;
    const std::optional<ChannelDetails>& channelDetails() const { return _channelDetails; }
    const VideoItem& displayedVideo() const { return _displayedVideo; }
    bool isLoadingChannelDetails() const { return _isLoadingChannelDetails; }
    bool descriptionExpanded() const { return _descriptionExpanded; }
    bool isOpeningChannel() const { return _isOpeningChannel; }
    bool isFavorite() const;
    int rating() const;
    QString category() const;
    QString categoryOrigin() const;
    // The editor's choices, each {"key", "label"}: automatic first, then every category.
    static QVariantList categoryChoices();
    QString channelThumbnailUrl() const;
    // Each chip {"kind", "text"}; kinds: subscribers, views, videos, created, likes, missing.
    QVariantList channelStatistics() const;
    QString descriptionText() const;
    QString descriptionStatistics() const;
    bool descriptionExpandable() const;

    // The lookups that take time: each starts its task here and lets it run.
    // The channel's statistics, once the video has loaded.
    void loadChannelDetails() {
        detached(_loadInlineChannelDetails(), this, QStringLiteral("Détails de la chaîne"));
    }
    Q_INVOKABLE void openCurrentChannel() {
        detached(_openCurrentChannel(), this, QStringLiteral("Ouverture de la chaîne"));
    }

    // The channel screen opened by channelScreenRequested was closed.
    Q_INVOKABLE void channelScreenClosed();
    Q_INVOKABLE void toggleFavorite() { _toggleFavorite(); }
    Q_INVOKABLE void rateCurrentVideo(int stars) { _rateCurrentVideo(stars); }
    Q_INVOKABLE void showCategoryEditor() { _showCategoryEditor(); }
    Q_INVOKABLE void applyCategoryChoices(const QString& videoChoice,
                                          const QString& channelChoice) {
        _applyCategoryChoices(videoChoice, channelChoice);
    }
    Q_INVOKABLE void toggleDescription();

    QCoro::Task<> _loadInlineChannelDetails();
    QCoro::Task<> _openCurrentChannel();
    void _toggleFavorite();
    void _rateCurrentVideo(int stars);
    void _showCategoryEditor();
    void _applyCategoryChoices(const QString& videoChoice, const QString& channelChoice);
    static QString _formatCompactNumber(qint64 n);
    static QString _formatCompactDate(const QDateTime& date);

signals:
    // Also for displayedVideo and isLoadingChannelDetails.
    void channelDetailsChanged();
    void descriptionExpandedChanged();
    void isOpeningChannelChanged();
    void isFavoriteChanged();
    // The rating, the category or its origin may have changed.
    void feedbackChanged();
    // Open the channel screen; answer with channelScreenClosed once it is closed.
    void channelScreenRequested(const mirelo::SubscriptionChannel& channel);
    // The category editor with its starting choices (keys of categoryChoices); it answers
    // with applyCategoryChoices, or nothing when cancelled.
    void categoryEditorReady(const QString& automaticCategory, const QString& videoChoice,
                             const QString& channelChoice);

private:
    void _setOpeningChannel(bool opening);
    void _showSnack(const QString& text, std::chrono::milliseconds duration);
    void _reportActionFailure(const std::exception& error);

    const VideoItem& _video;
    YoutubeService& _youtube;
    LibraryService* _library;
    InterestProfileService* _interests;
    SnackMessageService* _snacks;
    std::optional<ChannelDetails> _channelDetails;
    VideoItem _displayedVideo;
    bool _isLoadingChannelDetails = true;
    bool _descriptionExpanded = false;
    bool _isOpeningChannel = false;
};

} // namespace mirelo
