#pragma once

#include "components/window_manager.h"
#include "core/detached_task.h"
#include "player/media_player.h"
#include "player/screen_awake_inhibitor.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QRect>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <optional>

namespace mirelo {

// The player page's direct controls: the keys and clicks on the video, the relative seeks and
// the restart, the volume, the speed, full screen, picture-in-picture, the icon flashed over the
// video and keeping the display awake while it plays. It moves the page's player; the page
// hears of the moves through seeked and restarted, and tells it whether a load runs or failed.
class VideoPlayerControlsState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("part of VideoPlayerPageState")
    Q_PROPERTY(mirelo::MediaPlayer* player READ player CONSTANT)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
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

public:
    // `commandWait`: how long a volume or speed change waits for the engine to confirm it.
    VideoPlayerControlsState(MediaPlayer* player, std::chrono::milliseconds commandWait,
                             QObject* parent = nullptr);

    // With the start of the page; once.
    void start();
    // With the end of the page, before its player goes: afterwards nothing touches the player
    // or the window any more.
    void end();
    // Whether a load runs, and whether the last one failed: the controls wait for a playable
    // video.
    void setLoadState(bool loading, bool failed);

    MediaPlayer* player() const { return _player; }
    bool isLoading() const { return _isLoading; }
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

    // The actions that take time: each starts its task here and lets it run.
    // The seek bar of the video controls.
    Q_INVOKABLE void seekTo(qint64 positionMs) {
        _player->seek(std::chrono::milliseconds(std::max<qint64>(positionMs, 0)));
    }
    Q_INVOKABLE void seekRelative(int seconds) {
        detached(_seekRelative(seconds), this, QStringLiteral("Déplacement"));
    }
    Q_INVOKABLE void restartVideo() {
        detached(_restartVideo(), this, QStringLiteral("Retour au début"));
    }
    Q_INVOKABLE void setPlaybackRate(double rate) {
        detached(_setPlaybackRate(rate), this, QStringLiteral("Vitesse de lecture"));
    }
    Q_INVOKABLE void adjustPlaybackRate(double delta) {
        detached(_adjustPlaybackRate(delta), this, QStringLiteral("Vitesse de lecture"));
    }
    // The arrow keys in full screen.
    void fullscreenSeek(int seconds) {
        detached(_fullscreenSeek(seconds), this, QStringLiteral("Déplacement"));
    }
    void adjustVolume(double delta) {
        detached(_adjustVolume(delta), this, QStringLiteral("Volume"));
    }

    Q_INVOKABLE void togglePlayPause() { _togglePlayPause(); }
    Q_INVOKABLE QString formatDuration(qint64 durationMs) const;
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
    QCoro::Task<> _restartVideo();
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
    void isLoadingChanged();
    void playbackRateChanged();
    void isPictureInPictureChanged();
    void isVideoFullscreenChanged();
    void tapFeedbackIconChanged();
    void videoViewChanged();
    void keepsDisplayAwakeChanged();
    // A seek of the controls landed at `position`: the page's position and its last saved one.
    void seeked(std::chrono::milliseconds position);
    // The video went back to its start: its stored position is no longer wanted.
    void restarted();

private:
    void _setPictureInPicture(bool pictureInPicture);
    void _setVideoFullscreen(bool fullscreen);
    void _onApplicationStateChanged(Qt::ApplicationState state);
    WindowManager _windowManager();

    // Goes with the page's end, before this state.
    QPointer<MediaPlayer> _player;
    std::chrono::milliseconds _commandWait;
    bool _ended = false;
    bool _isLoading = true;
    bool _failed = false;
    double _playbackRate = 1.0;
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
