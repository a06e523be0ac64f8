#pragma once

#include "components/window_manager.h"
#include "models/channel_details.h"
#include "models/subscription_channel.h"
#include "models/video_item.h"
#include "player/media_player.h"
#include "player/screen_awake_inhibitor.h"
#include "screens/video_player_page/video_player_page_services.h"
#include "services/playback/hd_stream.h"
#include "services/playback/windows_embedded_progressive_service.h"
#include "services/playback/windows_media_relay_service.h"
#include "services/youtube/sponsor_block_service.h"
#include "services/youtube/youtube_service.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QRect>
#include <QSet>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <memory>
#include <optional>

namespace mirelo {

// The state of the screen that plays one video: a fast start on the 360p stream that carries
// sound and picture together, the resume at the stored position, the background upgrade to
// the height the user wants, quality and audio track choices, sponsor skipping and the saving
// of the position. Destroying it ends the page: the position is saved, background work stops
// and every child process it started is ended.
class VideoPlayerPageState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(mirelo::VideoItem video READ video WRITE setVideo NOTIFY videoChanged)
    Q_PROPERTY(mirelo::MediaPlayer* player READ player CONSTANT)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isRestoringPosition READ isRestoringPosition NOTIFY isRestoringPositionChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(bool hdActive READ hdActive NOTIFY labelsChanged)
    Q_PROPERTY(QString qualityLabel READ qualityLabel NOTIFY labelsChanged)
    Q_PROPERTY(QString streamModeLabel READ streamModeLabel NOTIFY labelsChanged)
    Q_PROPERTY(int targetHeight READ targetHeight NOTIFY qualityChoicesChanged)
    Q_PROPERTY(QVariantList qualityChoices READ qualityChoices NOTIFY qualityChoicesChanged)
    Q_PROPERTY(QString audioTrackDisplayLabel READ _audioTrackDisplayLabel NOTIFY
                   audioLanguageChoiceChanged)
    Q_PROPERTY(bool isDiscoveringAudioTracks READ isDiscoveringAudioTracks NOTIFY
                   isDiscoveringAudioTracksChanged)
    Q_PROPERTY(qint64 position READ positionMs NOTIFY positionChanged)
    // Details (channel, description, favourite and personal feedback)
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
    // A page built from QML: the video comes through the `video` property, the services are
    // the screens' ones and the page starts once the component is complete.
    explicit VideoPlayerPageState(QObject* parent = nullptr);
    VideoPlayerPageState(VideoItem video, VideoPlayerPageServices services,
                         QObject* parent = nullptr);
    ~VideoPlayerPageState() override;

    void classBegin() override {}
    void componentComplete() override;

    // The start of the page; once.
    void start();

    const VideoItem& video() const { return _video; }
    // Before the start only: the page plays one video.
    void setVideo(const VideoItem& video);
    MediaPlayer* player() const { return _player.get(); }
    bool isLoading() const { return _isLoading; }
    bool isRestoringPosition() const { return _isRestoringPosition; }
    const QString& errorMessage() const { return _errorMessage; }
    bool hdActive() const { return _hdActive; }
    const QString& qualityLabel() const { return _qualityLabel; }
    const QString& streamModeLabel() const { return _streamModeLabel; }
    int targetHeight() const { return _targetHeight; }
    QVariantList qualityChoices() const;
    bool isDiscoveringAudioTracks() const { return _isDiscoveringAudioTracks; }
    std::chrono::milliseconds position() const { return _position; }
    qint64 positionMs() const { return _position.count(); }
    std::chrono::milliseconds lastSavedPosition() const { return _lastSavedPosition; }
    bool historyRecorded() const { return _historyRecorded; }
    int loadGeneration() const { return _loadGeneration; }
    const QSet<int>& unavailableHeights() const { return _unavailableHeights; }
    const QList<SponsorSegment>& sponsorSegments() const { return _sponsorSegments; }
    const std::optional<QString>& audioLanguageChoice() const { return _audioLanguageChoice; }
    const std::optional<QString>& muxedUrl() const { return _muxedUrl; }

    // Loading, from the start, playing: also the retry of the load-failure panel.
    Q_INVOKABLE void retry() { _loadVideo(); }
    Q_INVOKABLE void changeQuality(int height) { _changeQuality(height); }
    Q_INVOKABLE void restartVideo() { _restartVideo(); }
    Q_INVOKABLE void showAudioTrackPicker() { _showAudioTrackPicker(); }
    Q_INVOKABLE void applyAudioTrackChoice(const QString& key) { _applyAudioTrackChoice(key); }

    // The loading sequence and what it is made of.
    QCoro::Task<> _loadVideo();
    QCoro::Task<> _loadVideoInternal(std::optional<std::chrono::milliseconds> forcedResumePosition,
                                     bool forcePlay);
    QCoro::Task<> _waitForMediaReady(std::chrono::milliseconds target);
    QCoro::Task<> _seekAndConfirm(std::chrono::milliseconds target);
    static bool _isCloseToTarget(std::chrono::milliseconds position,
                                 std::chrono::milliseconds target);
    void _onPositionChanged(std::chrono::milliseconds position);
    QCoro::Task<> _restartVideo();
    static QString _formatDuration(std::chrono::milliseconds duration);

    // Sponsor segments.
    QCoro::Task<> _loadSponsorSegments();
    QCoro::Task<> _maybeSkipSponsor(std::chrono::milliseconds position);

    // The HD paths and the quality choice.
    QCoro::Task<bool> _tryOpenWindowsEmbeddedDirect(bool play, int height);
    QCoro::Task<> _prepareAndSwitchWindowsHd(int generation, int height);
    bool _isWindowsUpgradeCurrent(int generation) const;
    QCoro::Task<> _loadWindowsWithoutPublicWatchPage(
        std::optional<std::chrono::milliseconds> forcedResumePosition, bool play);
    QCoro::Task<int> _waitForWindowsExpectedHeight(int height);
    QCoro::Task<> _changeQuality(int height, bool force = false);
    void _showUnavailableWindowsQuality(int height, std::optional<int> actualHeight = {});
    // Whether a stream of `width` x `height` belongs to the tier of the wanted height (always
    // true for wanted heights of 1080 and below).
    static bool _belongsToTier(int width, int height, int wantedHeight);
    static QString _qualityChoiceLabel(int height);
    static QList<int> qualityChoiceHeights();
    // "1080p", "1080p60": the frame rate shows from 31 frames per second.
    static QString _heightWithFrameRate(int height, int fps);

    // Audio tracks.
    static QString _audioLanguageLabel(const QString& code);
    QString _audioTrackDisplayLabel() const;
    QString _effectiveAudioLanguagePreference() const;
    QString _inferOriginalAudioLanguageHint() const;
    QCoro::Task<std::optional<HdStream>> _discoverAudioTrackInfo();
    // Each option {"key", "label", "original"}.
    static QVariantList _parseAvailableAudioTracks(const std::optional<HdStream>& result);
    QCoro::Task<> _showAudioTrackPicker();
    QCoro::Task<> _applyAudioTrackChoice(QString key);

    // Details (channel, description, favourite and personal feedback)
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

    Q_INVOKABLE void openCurrentChannel() { _openCurrentChannel(); }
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
    // Controls (the video surface's layers and keys, quick buttons, speed, picture-in-picture)
    Q_PROPERTY(double playbackRate READ playbackRate NOTIFY playbackRateChanged)
    Q_PROPERTY(bool isPictureInPicture READ isPictureInPicture NOTIFY isPictureInPictureChanged)
    Q_PROPERTY(bool isVideoFullscreen READ isVideoFullscreen NOTIFY isVideoFullscreenChanged)
    // "" when none is shown, else "play", "pause", "replay10", "forward10", "volumeUp",
    // "volumeDown" or "volumeOff".
    Q_PROPERTY(QString tapFeedbackIcon READ tapFeedbackIcon NOTIFY tapFeedbackIconChanged)
    // The video view: it takes the keyboard focus for the video's keys, and its window is the
    // one that goes full screen or picture-in-picture.
    Q_PROPERTY(QQuickItem* videoView READ videoView WRITE setVideoView NOTIFY videoViewChanged)
    Q_PROPERTY(bool keepsDisplayAwake READ keepsDisplayAwake NOTIFY keepsDisplayAwakeChanged)

    double playbackRate() const { return _playbackRate; }
    bool isPictureInPicture() const { return _isPictureInPicture; }
    bool isVideoFullscreen() const { return _isVideoFullscreen; }
    const QString& tapFeedbackIcon() const { return _tapFeedbackIcon; }
    const QTimer& tapFeedbackTimer() const { return _tapFeedbackTimer; }
    const std::optional<QRect>& boundsBeforePip() const { return _boundsBeforePip; }
    bool wasMaximizedBeforePip() const { return _wasMaximizedBeforePip; }
    QQuickItem* videoView() const { return _videoView; }
    void setVideoView(QQuickItem* view);
    bool keepsDisplayAwake() const { return _screenAwake.isInhibited(); }

    Q_INVOKABLE void togglePlayPause() { _togglePlayPause(); }
    Q_INVOKABLE void seekRelative(int seconds) { _seekRelative(seconds); }
    // The seek bar of the video controls.
    Q_INVOKABLE void seekTo(qint64 positionMs);
    Q_INVOKABLE QString formatDuration(qint64 durationMs) const {
        return _formatDuration(std::chrono::milliseconds(durationMs));
    }
    Q_INVOKABLE void setPlaybackRate(double rate) { _setPlaybackRate(rate); }
    Q_INVOKABLE void adjustPlaybackRate(double delta) { _adjustPlaybackRate(delta); }
    // Each value of the speed slider while it is dragged.
    Q_INVOKABLE void dragPlaybackRate(double rate);
    Q_INVOKABLE void togglePictureInPicture() { _togglePictureInPicture(); }
    Q_INVOKABLE void toggleFullscreen() { _toggleFullscreenFromKeyboard(); }
    // A single click on the video: the keys go to the video and playback toggles.
    Q_INVOKABLE void videoClicked();
    // A key pressed while the video view has the focus; gives whether it was used.
    Q_INVOKABLE bool handleVideoKey(int key);

    void _togglePlayPause();
    QCoro::Task<> _seekRelative(int seconds);
    QCoro::Task<> _fullscreenSeek(int seconds);
    QCoro::Task<> _adjustVolume(double delta);
    QCoro::Task<> _setPlaybackRate(double rate);
    QCoro::Task<> _adjustPlaybackRate(double delta);
    static double _roundRate(double rate);
    void _showTapFeedback(const QString& icon);
    void _toggleFullscreenFromKeyboard();
    void _exitFullscreenFromKeyboard();
    void _togglePictureInPicture();
    void _enterDesktopPip();
    void _exitDesktopPip();

signals:
    void videoChanged();
    void isLoadingChanged();
    void isRestoringPositionChanged();
    void errorMessageChanged();
    void labelsChanged();
    void qualityChoicesChanged();
    void audioLanguageChoiceChanged();
    void isDiscoveringAudioTracksChanged();
    void positionChanged();
    // The audio track sheet: its options ({"key", "label", "subtitle", "original"}) and the key
    // selected. The sheet answers with applyAudioTrackChoice, or nothing when dismissed.
    void audioTrackPickerReady(const QVariantList& options, const QString& selectedKey);
    // The first load of the page ended, ready or failed.
    void loadFinished();
    // Details (channel, description, favourite and personal feedback)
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

    // Controls (the video surface's layers and keys, quick buttons, speed, picture-in-picture)
    void playbackRateChanged();
    void isPictureInPictureChanged();
    void isVideoFullscreenChanged();
    void tapFeedbackIconChanged();
    void videoViewChanged();
    void keepsDisplayAwakeChanged();

private:
    void _end();
    void _failLoad();
    void _setLoading(bool loading);
    void _setRestoringPosition(bool restoring);
    void _setErrorMessage(const QString& message);
    void _setLabels(bool hdActive, const QString& quality, const QString& streamMode);
    void _setStreamModeLabel(const QString& streamMode);
    void _setPosition(std::chrono::milliseconds position);
    void _showSnack(const QString& text, std::chrono::milliseconds duration);
    void _savePosition(std::chrono::milliseconds position);
    void _stopSession();
    int _raiseGeneration();
    std::chrono::milliseconds _laterPosition() const;
    // The stream the strict check verified for `height` (once, logging `reusedLine`), else
    // yt-dlp's answer.
    QCoro::Task<std::optional<HdStream>> _verifiedOrExtracted(int height, QString reusedLine);
    // `stream` when it can be downloaded and played at `wantedHeight`; throws and marks the
    // height unavailable when not.
    HdStream _checkedStream(const HdStream& stream, int wantedHeight, int minimumHeight);
    void _markUnavailable(int height);
    std::optional<std::chrono::milliseconds> _storedResumePosition() const;

    VideoItem _video;
    VideoPlayerPageServices _services;
    bool _started = false;
    bool _ended = false;

    std::unique_ptr<YoutubeService> _youtube;
    std::unique_ptr<WindowsMediaRelayService> _relay;
    // Shared with the stop that outlives the page, so that it can still delete what the
    // session left unfinished.
    std::shared_ptr<WindowsEmbeddedProgressiveService> _progressive;
    std::unique_ptr<MediaPlayer> _player;

    bool _isLoading = true;
    bool _isRestoringPosition = false;
    bool _historyRecorded = false;
    QString _errorMessage;
    QList<SponsorSegment> _sponsorSegments;
    bool _isSkippingSponsor = false;
    std::optional<QString> _lastSkippedSegmentId;
    std::chrono::milliseconds _position{0};
    std::chrono::milliseconds _lastSavedPosition{0};
    double _playbackRate = 1.0;
    std::optional<QString> _muxedUrl;
    bool _hdActive = false;
    QString _qualityLabel = QStringLiteral("360p stable");
    QString _streamModeLabel = QStringLiteral("Flux audio + vidéo");
    int _loadGeneration = 0;
    QSet<int> _unavailableHeights;
    std::optional<HdStream> _verifiedHdStream;
    std::optional<int> _verifiedHdHeight;
    int _targetHeight = 0;
    std::optional<QString> _audioLanguageChoice;
    bool _isDiscoveringAudioTracks = false;

    // Details (channel, description, favourite and personal feedback)
    void _startDetails();
    void _setOpeningChannel(bool opening);
    void _reportActionFailure(const std::exception& error);
    std::optional<ChannelDetails> _channelDetails;
    VideoItem _displayedVideo;
    bool _isLoadingChannelDetails = true;
    bool _descriptionExpanded = false;
    bool _isOpeningChannel = false;
    // Controls (the video surface's layers and keys, quick buttons, speed, picture-in-picture)
    void _startControls();
    void _endControls();
    void _setPictureInPicture(bool pictureInPicture);
    void _setVideoFullscreen(bool fullscreen);
    void _onApplicationStateChanged(Qt::ApplicationState state);
    WindowManager _windowManager();

    bool _isPictureInPicture = false;
    std::optional<QRect> _boundsBeforePip;
    bool _wasMaximizedBeforePip = false;
    bool _isVideoFullscreen = false;
    Qt::WindowStates _windowStatesBeforeFullscreen;
    QTimer _tapFeedbackTimer;
    QString _tapFeedbackIcon;
    QPointer<QQuickItem> _videoView;
    // The video view's window, kept for the end of the page: by then the view may have gone.
    QPointer<QWindow> _window;
    ScreenAwakeInhibitor _screenAwake;
};

} // namespace mirelo
