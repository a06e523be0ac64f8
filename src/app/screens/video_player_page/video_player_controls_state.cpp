#include "video_player_controls_state.h"

#include "core/first_event_wait.h"
#include "core/log.h"
#include "core/text_forms.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <cmath>

namespace mirelo {

using namespace std::chrono_literals;

namespace {

constexpr double slowestRate = 0.5;
constexpr double fastestRate = 2.0;
constexpr std::chrono::milliseconds tapFeedbackShown = 500ms;
constexpr QSize pictureInPictureSize(480, 300);

// Sets a value the engine reports back and waits until it has, so that the next change starts
// from it.
QCoro::Task<> applyAndConfirm(MediaPlayer* player, void (MediaPlayer::*reported)(double),
                              void (MediaPlayer::*apply)(double), double current, double wanted,
                              std::chrono::milliseconds limit) {
    if (std::abs(current - wanted) < 1e-6) {
        co_return;
    }
    auto confirmed = firstEvent<MediaPlayer, double>(
        player, reported, [wanted](const double& value) { return std::abs(value - wanted) < 1e-6; },
        limit);
    (player->*apply)(wanted);
    co_await std::move(confirmed);
}

} // namespace

VideoPlayerControlsState::VideoPlayerControlsState(MediaPlayer* player,
                                                   std::chrono::milliseconds commandWait,
                                                   QObject* parent)
    : QObject(parent), _player(player), _commandWait(commandWait) {}

void VideoPlayerControlsState::start() {
    _tapFeedbackTimer.setSingleShot(true);
    _tapFeedbackTimer.setInterval(tapFeedbackShown);
    connect(&_tapFeedbackTimer, &QTimer::timeout, this, [this] {
        _tapFeedbackIcon.clear();
        emit tapFeedbackIconChanged();
    });
    connect(_player, &MediaPlayer::stateChanged, this, [this] {
        _screenAwake.setInhibited(_player->isPlaying());
        emit keepsDisplayAwakeChanged();
    });
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(application, &QGuiApplication::applicationStateChanged, this,
                &VideoPlayerControlsState::_onApplicationStateChanged);
    }
}

void VideoPlayerControlsState::end() {
    _ended = true;
    disconnect(_player, nullptr, this, nullptr);
    _tapFeedbackTimer.stop();
    if (_isPictureInPicture) {
        _windowManager().setAlwaysOnTop(false);
    }
    if (_isVideoFullscreen) {
        _windowManager().leaveFullScreen(_windowStatesBeforeFullscreen);
    }
    _screenAwake.setInhibited(false);
}

// In the background the video pauses, and stays paused on return: the user may have left it
// on purpose.
void VideoPlayerControlsState::_onApplicationStateChanged(Qt::ApplicationState state) {
    if (_ended) {
        return;
    }
    if (state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended) {
        _player->pause();
    }
}

WindowManager VideoPlayerControlsState::_windowManager() {
    if (_videoView && _videoView->window()) {
        _window = _videoView->window();
    }
    return WindowManager(_window);
}

void VideoPlayerControlsState::setLoadState(bool loading, bool failed) {
    _failed = failed;
    if (_isLoading != loading) {
        _isLoading = loading;
        emit isLoadingChanged();
    }
}

void VideoPlayerControlsState::setVideoView(QQuickItem* view) {
    if (_videoView != view) {
        _videoView = view;
        emit videoViewChanged();
    }
}

QString VideoPlayerControlsState::formatDuration(qint64 durationMs) const {
    return durationText(std::chrono::milliseconds(durationMs));
}

void VideoPlayerControlsState::videoClicked() {
    if (_videoView) {
        _videoView->forceActiveFocus(Qt::MouseFocusReason);
    }
    _togglePlayPause();
}

bool VideoPlayerControlsState::handleVideoKey(int key) {
    if (!_isVideoFullscreen) {
        // Outside full screen the video controls keep only their own two keys.
        switch (key) {
        case Qt::Key_Space:
            _togglePlayPause();
            return true;
        case Qt::Key_F:
            _toggleFullscreenFromKeyboard();
            return true;
        default:
            return false;
        }
    }
    switch (key) {
    case Qt::Key_Space:
        _togglePlayPause();
        return true;
    case Qt::Key_Left:
        fullscreenSeek(-10);
        return true;
    case Qt::Key_Right:
        fullscreenSeek(10);
        return true;
    case Qt::Key_Up:
        adjustVolume(5);
        return true;
    case Qt::Key_Down:
        adjustVolume(-5);
        return true;
    case Qt::Key_F:
        _toggleFullscreenFromKeyboard();
        return true;
    case Qt::Key_Escape:
        _exitFullscreenFromKeyboard();
        return true;
    default:
        return false;
    }
}

void VideoPlayerControlsState::_togglePlayPause() {
    if (_isLoading || _failed) {
        return;
    }
    if (_player->isPlaying()) {
        _player->pause();
        _showTapFeedback(QStringLiteral("pause"));
    } else {
        _player->play();
        _showTapFeedback(QStringLiteral("play"));
    }
}

QCoro::Task<> VideoPlayerControlsState::_seekRelative(int seconds) {
    QPointer<VideoPlayerControlsState> self(this);
    std::chrono::milliseconds target = _player->position() + std::chrono::seconds(seconds);
    target = std::max(target, 0ms);
    const std::chrono::milliseconds duration = _player->duration();
    if (duration > 0ms && target > duration) {
        target = duration;
    }
    co_await _player->seek(target);
    if (!self || _ended) {
        co_return;
    }
    emit seeked(target);
}

QCoro::Task<> VideoPlayerControlsState::_restartVideo() {
    QPointer<VideoPlayerControlsState> self(this);
    co_await _player->seek(0ms);
    if (!self) {
        co_return;
    }
    emit restarted();
}

QCoro::Task<> VideoPlayerControlsState::_fullscreenSeek(int seconds) {
    QPointer<VideoPlayerControlsState> self(this);
    co_await _seekRelative(seconds);
    if (!self || _ended) {
        co_return;
    }
    _showTapFeedback(seconds < 0 ? QStringLiteral("replay10") : QStringLiteral("forward10"));
    Log::line(QStringLiteral("[FULLSCREEN-KEYS] seek %1%2s")
                  .arg(seconds > 0 ? QStringLiteral("+") : QString())
                  .arg(seconds));
}

QCoro::Task<> VideoPlayerControlsState::_adjustVolume(double delta) {
    QPointer<VideoPlayerControlsState> self(this);
    const double volume = std::clamp(_player->volume() + delta, 0.0, 100.0);
    co_await applyAndConfirm(_player, &MediaPlayer::volumeChanged, &MediaPlayer::setVolume,
                             _player->volume(), volume, _commandWait);
    if (!self || _ended) {
        co_return;
    }
    _showTapFeedback(volume == 0.0 ? QStringLiteral("volumeOff")
                     : delta > 0   ? QStringLiteral("volumeUp")
                                   : QStringLiteral("volumeDown"));
    Log::line(QStringLiteral("[FULLSCREEN-KEYS] volume=%1%").arg(std::lround(volume)));
}

// The engine cannot play at zero speed, and the page offers nothing beyond its slider.
QCoro::Task<> VideoPlayerControlsState::_setPlaybackRate(double wanted) {
    if (!std::isfinite(wanted)) {
        co_return;
    }
    const double rate = std::clamp(wanted, slowestRate, fastestRate);
    QPointer<VideoPlayerControlsState> self(this);
    co_await applyAndConfirm(_player, &MediaPlayer::rateChanged, &MediaPlayer::setRate,
                             _player->rate(), rate, _commandWait);
    if (!self || _ended) {
        co_return;
    }
    if (_playbackRate != rate) {
        _playbackRate = rate;
        emit playbackRateChanged();
    }
}

QCoro::Task<> VideoPlayerControlsState::_adjustPlaybackRate(double delta) {
    return _setPlaybackRate(_roundRate(_playbackRate + delta));
}

void VideoPlayerControlsState::dragPlaybackRate(double rate) {
    const double rounded = _roundRate(rate);
    if (_playbackRate != rounded) {
        _playbackRate = rounded;
        emit playbackRateChanged();
    }
    _player->setRate(rounded);
}

double VideoPlayerControlsState::_roundRate(double rate) {
    if (!std::isfinite(rate)) {
        return 1.0;
    }
    return std::clamp(std::round(rate * 20) / 20, slowestRate, fastestRate);
}

void VideoPlayerControlsState::_showTapFeedback(const QString& icon) {
    _tapFeedbackTimer.stop();
    if (_ended) {
        return;
    }
    if (_tapFeedbackIcon != icon) {
        _tapFeedbackIcon = icon;
        emit tapFeedbackIconChanged();
    }
    _tapFeedbackTimer.start();
}

void VideoPlayerControlsState::_toggleFullscreenFromKeyboard() {
    if (_isVideoFullscreen) {
        _exitFullscreenFromKeyboard();
        return;
    }
    WindowManager window = _windowManager();
    _windowStatesBeforeFullscreen = window.states();
    window.enterFullScreen();
    _setVideoFullscreen(true);
    if (_videoView) {
        _videoView->forceActiveFocus(Qt::OtherFocusReason);
    }
}

void VideoPlayerControlsState::_exitFullscreenFromKeyboard() {
    if (!_isVideoFullscreen) {
        return;
    }
    _windowManager().leaveFullScreen(_windowStatesBeforeFullscreen);
    _setVideoFullscreen(false);
}

void VideoPlayerControlsState::_togglePictureInPicture() {
    if (_isPictureInPicture) {
        _exitDesktopPip();
    } else {
        _enterDesktopPip();
    }
}

void VideoPlayerControlsState::_enterDesktopPip() {
    WindowManager window = _windowManager();
    if (window.hasWindow()) {
        _boundsBeforePip = window.bounds();
        _wasMaximizedBeforePip = window.isMaximized();
        if (_wasMaximizedBeforePip) {
            window.unmaximize();
        }
    }
    _setPictureInPicture(true);
    if (!window.hasWindow()) {
        return;
    }
    window.setAlwaysOnTop(true);
    window.makeResizable();
    window.setSize(pictureInPictureSize);
    window.moveToBottomRight(*WindowManager::screenUnderPointer());
}

void VideoPlayerControlsState::_exitDesktopPip() {
    WindowManager window = _windowManager();
    window.setAlwaysOnTop(false);
    if (_boundsBeforePip) {
        window.setBounds(*_boundsBeforePip);
    }
    if (_wasMaximizedBeforePip) {
        window.maximize();
    }
    _setPictureInPicture(false);
}

void VideoPlayerControlsState::_setPictureInPicture(bool pictureInPicture) {
    if (_isPictureInPicture != pictureInPicture) {
        _isPictureInPicture = pictureInPicture;
        emit isPictureInPictureChanged();
    }
}

void VideoPlayerControlsState::_setVideoFullscreen(bool fullscreen) {
    if (_isVideoFullscreen != fullscreen) {
        _isVideoFullscreen = fullscreen;
        emit isVideoFullscreenChanged();
    }
}

} // namespace mirelo
