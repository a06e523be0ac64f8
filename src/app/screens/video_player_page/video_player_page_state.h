#pragma once

#include "app_service_set.h"
#include "core/detached_task.h"
#include "models/channel_details.h"
#include "models/video_item.h"
#include "player/media_player.h"
#include "services/playback/hd_stream.h"
#include "services/playback/windows_embedded_progressive_service.h"
#include "services/playback/windows_media_relay_service.h"
#include "services/youtube/sponsor_block_service.h"
#include "services/youtube/youtube_service.h"
#include "video_player_controls_state.h"
#include "video_player_details_state.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QSet>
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
// of the position. Its controls and its details are states of their own that it makes and
// ends with it. Destroying it ends the page: the position is saved, background work stops and
// every child process it started is ended.
class VideoPlayerPageState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(mirelo::VideoItem video READ video WRITE setVideo NOTIFY videoChanged)
    Q_PROPERTY(mirelo::MediaPlayer* player READ player CONSTANT)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isRestoringPosition READ isRestoringPosition NOTIFY isRestoringPositionChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)
    // False after a refusal for good (a removed or private video): trying again cannot help.
    Q_PROPERTY(bool canRetry READ canRetry NOTIFY errorMessageChanged)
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
    // The controls over and under the video, and the details under it.
    Q_PROPERTY(mirelo::VideoPlayerControlsState* controls READ controls CONSTANT)
    Q_PROPERTY(mirelo::VideoPlayerDetailsState* details READ details CONSTANT)

public:
    // A page built from QML: the video comes through the `video` property, the services are
    // the screens' ones and the page starts once the component is complete.
    explicit VideoPlayerPageState(QObject* parent = nullptr);
    VideoPlayerPageState(VideoItem video, AppServiceSet services, QObject* parent = nullptr);
    ~VideoPlayerPageState() override;

    void classBegin() override {}
    void componentComplete() override;

    // The start of the page; once.
    void start();

    const VideoItem& video() const { return _video; }
    // Before the start only: the page plays one video.
    void setVideo(const VideoItem& video);
    MediaPlayer* player() const { return _player.get(); }
    VideoPlayerControlsState* controls() const { return _controls.get(); }
    VideoPlayerDetailsState* details() const { return _details.get(); }
    bool isLoading() const { return _isLoading; }
    bool isRestoringPosition() const { return _isRestoringPosition; }
    const QString& errorMessage() const { return _errorMessage; }
    bool canRetry() const { return _canRetry; }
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

    // The actions that take time: each starts its task here and lets it run. retry() loads
    // from the start, playing: the retry of the load-failure panel.
    Q_INVOKABLE void retry() {
        detached(_loadVideo(), this, QStringLiteral("Chargement de la vidéo"));
    }
    Q_INVOKABLE void changeQuality(int height) {
        detached(_changeQuality(height), this, QStringLiteral("Changement de qualité"));
    }
    Q_INVOKABLE void showAudioTrackPicker() {
        detached(_showAudioTrackPicker(), this, QStringLiteral("Pistes audio"));
    }
    Q_INVOKABLE void applyAudioTrackChoice(const QString& key) {
        detached(_applyAudioTrackChoice(key), this, QStringLiteral("Changement de piste audio"));
    }

    // The loading sequence and what it is made of.
    QCoro::Task<> _loadVideo();
    QCoro::Task<> _loadVideoInternal(std::optional<std::chrono::milliseconds> forcedResumePosition,
                                     bool forcePlay);
    // The 360p address: the one found ahead of the page when there is one, else asked.
    QCoro::Task<QString> _muxedAddress();
    QCoro::Task<> _waitForMediaReady(std::chrono::milliseconds target);
    QCoro::Task<> _seekAndConfirm(std::chrono::milliseconds target);
    static bool _isCloseToTarget(std::chrono::milliseconds position,
                                 std::chrono::milliseconds target);
    void _onPositionChanged(std::chrono::milliseconds position);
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

private:
    void _end();
    // The load-failure text, or `message` when the failure says why in its own words.
    void _failLoad(const QString& message = QString(), bool retryable = true);
    void _setLoading(bool loading);
    void _setRestoringPosition(bool restoring);
    void _setErrorMessage(const QString& message, bool retryable = true);
    void _setLabels(bool hdActive, const QString& quality, const QString& streamMode);
    void _setStreamModeLabel(const QString& streamMode);
    void _setPosition(std::chrono::milliseconds position);
    // The controls took the video back to its start.
    void _onRestarted();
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
    AppServiceSet _services;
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
    bool _canRetry = true;
    QList<SponsorSegment> _sponsorSegments;
    bool _isSkippingSponsor = false;
    std::optional<QString> _lastSkippedSegmentId;
    std::chrono::milliseconds _position{0};
    std::chrono::milliseconds _lastSavedPosition{0};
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

    // After the services and the player they use, so that they go first.
    std::unique_ptr<VideoPlayerControlsState> _controls;
    std::unique_ptr<VideoPlayerDetailsState> _details;
};

} // namespace mirelo
