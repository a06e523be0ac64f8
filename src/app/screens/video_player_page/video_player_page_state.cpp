/*
 * Runs one video page from start to teardown: start() launches the load and the sponsor lookup as
 * coroutines that share the player and the page's flags. The load looks for a 360p address, opens
 * an HD stream or that address, restores a position and then settles play or pause. Player
 * position reports drive sponsor skipping and periodic saving, and both are held back during a
 * restore. The page can be destroyed during a wait, so a coroutine that goes on using it keeps a
 * QPointer and tests it after resuming.
 */
#include "video_player_page_state.h"

#include "app_services.h"
#include "components/snack_message_service.h"
#include "core/detached_task.h"
#include "core/log.h"
#include "core/text_forms.h"
#include "core/time_limit.h"
#include "player/video_head_start.h"
#include "services/recommendations/interest_profile_service.h"
#include "services/store/app_settings_service.h"
#include "services/store/library_service.h"

#include <QCoroTimer>

namespace mirelo {

using namespace std::chrono_literals;

namespace {

// Applies both when reading a stored position and when leaving the page: a video left at 4.9 s is
// not saved by _end(), and a stored 4.9 s counts as no resume.
constexpr std::chrono::milliseconds minimumStoredResume = 5s;
constexpr std::chrono::milliseconds saveStep = 5s;
// Inclusive on both sides: for a target of 60000 ms, positions from 58000 to 62000 ms count as
// reached.
constexpr std::chrono::milliseconds closeToTarget = 2000ms;
constexpr int seekAttempts = 3;

const QString loadFailureText = QStringLiteral("Impossible de charger cette vidéo.\nEssaie une "
                                               "autre vidéo ou réessaie dans quelques instants.");

// The session's stop deletes unfinished files after a grace period: it keeps the session alive
// for that long, even once the page has gone.
QCoro::Task<> stopOutlivingOwner(std::shared_ptr<WindowsEmbeddedProgressiveService> session) {
    // The pointer is a by-value parameter, so it lives in the coroutine frame; a reference to the
    // page's member would dangle during the wait.
    co_await session->stop();
}

std::unique_ptr<MediaPlayer> headStartOr(VideoHeadStart* headStart,
                                         const MediaPlayerTuning& tuning) {
    if (std::unique_ptr<MediaPlayer> player = headStart ? headStart->takePlayer() : nullptr) {
        return player;
    }
    return std::make_unique<MediaPlayer>(tuning);
}

} // namespace

// The video starts with an empty id, which keeps start() from doing anything until QML has set the
// property.
VideoPlayerPageState::VideoPlayerPageState(QObject* parent)
    : VideoPlayerPageState(VideoItem{}, AppServices::instance().set(), parent) {}

// Members are initialized in their declaration order, whatever the order here. _video and
// _services come first because the others read them, and both parameters have been moved from by
// then.
VideoPlayerPageState::VideoPlayerPageState(VideoItem video, AppServiceSet services, QObject* parent)
    : QObject(parent), _video(std::move(video)), _services(std::move(services)),
      _youtube(std::make_unique<YoutubeService>(_services.youtube)),
      _relay(std::make_unique<WindowsMediaRelayService>()),
      _progressive(std::make_shared<WindowsEmbeddedProgressiveService>(*_services.mediaCache)),
      // Made with the page so that its video view is bound to it from the first frame, unless
      // one was made ahead of the page.
      _player(headStartOr(_services.headStart, _services.player)),
      _targetHeight(_services.settings->defaultResolution()),
      _controls(std::make_unique<VideoPlayerControlsState>(_player.get(),
                                                           _services.player.commandWait, this)),
      _details(std::make_unique<VideoPlayerDetailsState>(_video, *_youtube, _services, this)) {
    // A seek from the controls also moves the saving baseline, so the jump itself does not count
    // towards the 5 s that trigger a save.
    connect(_controls.get(), &VideoPlayerControlsState::seeked, this,
            [this](std::chrono::milliseconds position) {
                _setPosition(position);
                _lastSavedPosition = position;
            });
    connect(_controls.get(), &VideoPlayerControlsState::restarted, this,
            &VideoPlayerPageState::_onRestarted);
    // start() emits this once its load has ended, ready or failed; retry() runs _loadVideo()
    // directly, without that emission.
    connect(this, &VideoPlayerPageState::loadFinished, _details.get(),
            &VideoPlayerDetailsState::loadChannelDetails);
}

VideoPlayerPageState::~VideoPlayerPageState() {
    _end();
}

void VideoPlayerPageState::componentComplete() {
    start();
}

void VideoPlayerPageState::setVideo(const VideoItem& video) {
    if (_started) {
        return;
    }
    _video = video;
    emit videoChanged();
}

void VideoPlayerPageState::start() {
    // An empty id leaves _started false, so the page can still be given its video and started
    // later.
    if (_started || _video.id.isEmpty()) {
        return;
    }
    _started = true;
    connect(_player.get(), &MediaPlayer::positionChanged, this,
            &VideoPlayerPageState::_onPositionChanged);
    _controls->start();
    BackgroundPlaybackService::instance().attachPlayer();
    _services.interests->ensureLoaded();
    _details->start();
    detached(_loadSponsorSegments(), this, QStringLiteral("Segments sponsorisés"));
    // The page is passed as a parameter because parameters are copied into the coroutine frame. A
    // capture would live in the temporary lambda object, which is gone after the first suspension.
    [](QPointer<VideoPlayerPageState> self) -> QCoro::Task<> {
        co_await self->_loadVideo();
        if (self) {
            emit self->loadFinished();
        }
    }(this);
}

void VideoPlayerPageState::_end() {
    // A page that never started attached no player and has no position to save, so skipping
    // everything keeps attachPlayer() and detachPlayer() paired.
    if (!_started || _ended) {
        return;
    }
    _ended = true;
    // Comes first so that no position report reaches the page while its parts are being taken
    // down.
    disconnect(_player.get(), nullptr, this, nullptr);
    _controls->end();
    // During a restore _position still follows the player. With 600 s stored and the player at 6
    // s, saving here would replace the 600.
    if (!_isRestoringPosition && _position >= minimumStoredResume) {
        _savePosition(_position);
    }
    BackgroundPlaybackService::instance().detachPlayer();
    // Work that remembered an earlier generation number can tell from the change that it is
    // outdated.
    ++_loadGeneration;
    _relay->stop();
    // The member is null from here on, so nothing later in the teardown may use it.
    stopOutlivingOwner(std::move(_progressive));
    // The controls were given a raw pointer to this player, which is why their end() has to run
    // before it is destroyed.
    _player.reset();
    _youtube->close();
}

QCoro::Task<> VideoPlayerPageState::_loadVideo() {
    // No forced position means that the stored one is looked up, and true makes the video play
    // once ready.
    return _loadVideoInternal(std::nullopt, true);
}

QCoro::Task<> VideoPlayerPageState::_loadVideoInternal(
    std::optional<std::chrono::milliseconds> forcedResumePosition, bool forcePlay) {
    QPointer<VideoPlayerPageState> self(this);
    QElapsedTimer stopwatch;
    stopwatch.start();
    _setLoading(true);
    _setErrorMessage(QString());
    _setLabels(false,
               _targetHeight == 0 ? QStringLiteral("Auto")
                                  : QStringLiteral("%1p").arg(_targetHeight),
               QStringLiteral("Démarrage rapide 360p • secours yt-dlp automatique"));

    // The language forbids co_await inside a catch block, so the handlers only record what went
    // wrong and the fallback runs after them.
    std::optional<QString> muxedFailure;
    std::optional<QString> refusal;
    try {
        const QString url =
            co_await withinTimeLimit(_muxedAddress(), _services.playerPageTiming.muxedLimit,
                                     QStringLiteral("Aucun flux 360p en %1 ms.")
                                         .arg(_services.playerPageTiming.muxedLimit.count()));
        if (!self) {
            co_return;
        }
        _muxedUrl = url;
        Log::line(QStringLiteral("[HD-WINDOWS][18.7.5] muxed 360p rapide résolu en %1ms")
                      .arg(stopwatch.elapsed()));
    } catch (const Failure& failure) {
        muxedFailure = failure.message();
        // Only this kind counts as final. Other failures leave refusal empty and go on to the
        // fallback.
        if (failure.kind() == FailureKind::unavailable) {
            refusal = failure.message();
        }
    } catch (const std::exception& error) {
        muxedFailure = describeError(error);
    }
    if (refusal) {
        // A video YouTube refuses or does not know: yt-dlp would only meet the same refusal.
        Log::line(QStringLiteral("[YT-PLAYER] %1").arg(*refusal));
        if (self) {
            // Passing false turns canRetry off, unlike the other load failures.
            _failLoad(*refusal, false);
        }
        co_return;
    }
    if (muxedFailure) {
        if (!self) {
            co_return;
        }
        Log::line(
            QStringLiteral(
                "[HD-WINDOWS][18.7.5] muxed 360p rapide indisponible -> fallback yt-dlp-only: %1")
                .arg(*muxedFailure));
        try {
            co_await _loadWindowsWithoutPublicWatchPage(forcedResumePosition, forcePlay);
            Log::line(QStringLiteral("[HD-WINDOWS][18.7.5] fallback yt-dlp terminé en %1ms")
                          .arg(stopwatch.elapsed()));
        } catch (const std::exception& fallbackError) {
            Log::line(QStringLiteral("[YT-PLAYER] %1").arg(describeError(fallbackError)));
            // An exception can also arrive after the page has gone; logging needs only locals, but
            // the failure state needs a live page.
            if (self) {
                _failLoad();
            }
        }
        co_return;
    }

    try {
        // A target of 0 is the automatic choice and asks for 1080; a target of 720 asks for 720.
        const int wanted = _targetHeight == 0 ? 1080 : _targetHeight;
        bool openedWithUpgrade = false;
        // The 360p address already serves a 360 target, so no HD attempt is made for it.
        if (_targetHeight != 360) {
            openedWithUpgrade = co_await _tryOpenWindowsEmbeddedDirect(forcePlay, wanted);
            if (!self) {
                co_return;
            }
        }
        if (!openedWithUpgrade) {
            if (_targetHeight == 360) {
                _setLabels(false, QStringLiteral("360p"), QStringLiteral("Qualité choisie"));
            } else {
                _setLabels(false, QStringLiteral("360p stable"),
                           QStringLiteral("Fallback automatique"));
            }
            // Opens at 0 even when a resume follows, since the seek below waits for a known
            // duration first.
            _player->open(MediaOpenRequest{*_muxedUrl, {}, 0ms, !forcePlay});
        }

        // A forced position wins over the stored one, which is then not even read. A forced 0
        // therefore starts at the beginning even if 90 s is stored, and the empty value also
        // suppresses the resume message at the end.
        const std::optional<std::chrono::milliseconds> stored =
            forcedResumePosition ? std::nullopt : _storedResumePosition();
        const std::chrono::milliseconds resume =
            forcedResumePosition.value_or(stored.value_or(0ms));
        const bool resuming = forcedResumePosition ? resume > 0ms : stored.has_value();
        // Has to be set before the waits: otherwise the first reports from the start of the video
        // would be saved over the position being restored.
        _setRestoringPosition(resuming);
        if (resuming) {
            co_await _waitForMediaReady(resume);
            if (!self) {
                co_return;
            }
            co_await _seekAndConfirm(resume);
            if (!self) {
                co_return;
            }
            // The player may have landed up to 2 s away; the page takes the exact target as its
            // position and as the baseline for the next save.
            _setPosition(resume);
            _lastSavedPosition = resume;
        }
        _setRestoringPosition(false);

        // Carries the rate chosen in the controls over to the newly opened media.
        _player->setRate(_controls->playbackRate());
        forcePlay ? _player->play() : _player->pause();
        // The second argument is true only while no load of this page has recorded the view, so a
        // reload after a success passes false.
        _services.library->addToHistory(_video, !_historyRecorded);
        _historyRecorded = true;

        _setLoading(false);
        Log::line(QStringLiteral("[HD-WINDOWS][18.7.5] 360p Player prêt en %1ms cible=%2")
                      .arg(stopwatch.elapsed())
                      .arg(wanted));
        if (stored) {
            _showSnack(QStringLiteral("Reprise confirmée à %1").arg(_formatDuration(resume)), 2s);
        }
    } catch (const std::exception& error) {
        Log::line(QStringLiteral("[YT-PLAYER] %1").arg(describeError(error)));
        if (self) {
            _failLoad();
        }
    }
}

QCoro::Task<QString> VideoPlayerPageState::_muxedAddress() {
    std::optional<QString> known =
        _services.headStart ? _services.headStart->takeAddress(_video.id) : std::nullopt;
    if (known) {
        co_return *known;
    }
    co_return co_await _youtube->getPlayableMuxedUrl(_video.id);
}

void VideoPlayerPageState::_failLoad(const QString& message, bool retryable) {
    // A failure can be thrown in the middle of a restore; leaving the flag set would keep saving
    // and sponsor skipping off.
    _setRestoringPosition(false);
    _setLoading(false);
    _setErrorMessage(message.isEmpty() ? loadFailureText : message, retryable);
}

std::optional<std::chrono::milliseconds> VideoPlayerPageState::_storedResumePosition() const {
    const std::optional<std::chrono::milliseconds> stored =
        _services.library->getPlaybackPosition(_video.id);
    if (stored && *stored >= minimumStoredResume) {
        return stored;
    }
    return std::nullopt;
}

QCoro::Task<> VideoPlayerPageState::_waitForMediaReady(std::chrono::milliseconds target) {
    // Strictly greater, because a duration equal to the target leaves nothing to play from there.
    // An already known duration avoids the wait.
    if (_player->duration() > target) {
        co_return;
    }
    QPointer<VideoPlayerPageState> self(this);
    const bool ready = co_await _player->waitForDuration(
        [target](std::chrono::milliseconds duration) {
            return duration > 0ms && duration > target;
        },
        _services.playerPageTiming.mediaReadyLimit);
    // When the page has gone this returns quietly and the caller's own test ends the load.
    if (self && !ready) {
        throw Failure(FailureKind::timeout,
                      QStringLiteral("La durée de la vidéo n’a pas dépassé %1 à temps.")
                          .arg(_formatDuration(target)));
    }
}

bool VideoPlayerPageState::_isCloseToTarget(std::chrono::milliseconds position,
                                            std::chrono::milliseconds target) {
    return std::chrono::abs(position - target) <= closeToTarget;
}

QCoro::Task<> VideoPlayerPageState::_seekAndConfirm(std::chrono::milliseconds target) {
    QPointer<VideoPlayerPageState> self(this);
    // Captures the target by value and calls a static method, so the predicate needs nothing from
    // the page while the player holds it.
    const auto close = [target](std::chrono::milliseconds position) {
        return _isCloseToTarget(position, target);
    };
    // The result of seek() is not used; the reported position decides. With the default waits,
    // three unconfirmed attempts take 3 × (3000 + 350) = 10050 ms on top of the seeks themselves.
    for (int attempt = 1; attempt <= seekAttempts; ++attempt) {
        Log::line(QStringLiteral("[YT-PLAYER] Resume seek attempt %1 -> %2 ms")
                      .arg(attempt)
                      .arg(target.count()));
        co_await _player->seek(target);
        if (!self) {
            co_return;
        }
        if (close(_player->position())) {
            Log::line(QStringLiteral("[YT-PLAYER] Resume seek confirmed immediately at %1 ms")
                          .arg(_player->position().count()));
            co_return;
        }
        const bool landed =
            co_await _player->waitForPosition(close, _services.playerPageTiming.seekConfirmLimit);
        if (!self) {
            co_return;
        }
        if (landed) {
            Log::line(QStringLiteral("[YT-PLAYER] Resume seek confirmed at %1 ms")
                          .arg(_player->position().count()));
            co_return;
        }
        Log::line(QStringLiteral("[YT-PLAYER] Resume seek attempt %1 not confirmed").arg(attempt));
        co_await QCoro::sleepFor(_services.playerPageTiming.seekRetryPause);
        if (!self) {
            co_return;
        }
    }
    // In _loadVideoInternal() this exception ends in _failLoad().
    throw Failure(FailureKind::timeout,
                  QStringLiteral("La position de reprise n’a pas pu être appliquée."));
}

void VideoPlayerPageState::_onPositionChanged(std::chrono::milliseconds position) {
    _setPosition(position);
    // The shown position keeps following the player during a restore; only skipping and saving are
    // held back.
    if (_isRestoringPosition) {
        return;
    }
    if (!_sponsorSegments.isEmpty()) {
        // Positions arrive with every frame: no coroutine is started for videos without sponsors.
        detached(_maybeSkipSponsor(position), this, QStringLiteral("Saut de sponsor"));
    }
    // The distance is absolute, so going back counts too: with a baseline of 60 s, a report at 54
    // s is saved, while one at 57 s is not.
    if (std::chrono::abs(position - _lastSavedPosition) >= saveStep) {
        _lastSavedPosition = position;
        _savePosition(position);
    }
}

void VideoPlayerPageState::_onRestarted() {
    _setPosition(0ms);
    _lastSavedPosition = 0ms;
    // Without this, reopening the video would resume at the old position although the user went
    // back to the start.
    _services.library->clearPlaybackPosition(_video.id);
}

QString VideoPlayerPageState::_formatDuration(std::chrono::milliseconds duration) {
    return durationText(duration);
}

QCoro::Task<> VideoPlayerPageState::_loadSponsorSegments() {
    QPointer<VideoPlayerPageState> self(this);
    const QList<SponsorSegment> segments =
        co_await _services.sponsorBlock->getSponsorSegments(_video.id);
    // _ended covers the moment when teardown has begun but the object still exists.
    if (!self || _ended) {
        co_return;
    }
    _sponsorSegments = segments;
    if (!segments.isEmpty()) {
        Log::line(QStringLiteral("[SPONSORBLOCK] %1 segment(s) sponsor trouvé(s) pour %2")
                      .arg(segments.size())
                      .arg(_video.id));
        // Playback may already be inside a segment when the answer arrives, and a paused player
        // may send no report to trigger the check.
        detached(_maybeSkipSponsor(_player->position()), this, QStringLiteral("Saut de sponsor"));
    }
}

QCoro::Task<> VideoPlayerPageState::_maybeSkipSponsor(std::chrono::milliseconds position) {
    // Reports keep arriving while a skip waits for its seek, so the flag prevents a second seek
    // from starting on top of it.
    if (_isSkippingSponsor || _isRestoringPosition || _sponsorSegments.isEmpty()) {
        co_return;
    }
    // The start is inside and the end is not: a segment from 10000 to 20000 ms matches 10000 but
    // not 20000. If segments overlap, the first in the list wins.
    const auto inside = std::find_if(
        _sponsorSegments.cbegin(), _sponsorSegments.cend(),
        [position](const SponsorSegment& s) { return s.start <= position && position < s.end; });
    if (inside == _sponsorSegments.cend()) {
        // Being outside every segment forgets the last skip, so rewinding into the same segment
        // skips it again.
        _lastSkippedSegmentId.reset();
        co_return;
    }
    // Still inside the segment already handled, for example after a failed seek: it is not tried
    // again until the position has left it or entered another.
    if (_lastSkippedSegmentId == inside->segmentId) {
        co_return;
    }
    // A copy, because the list can be replaced during the seek, which would invalidate the
    // iterator.
    const SponsorSegment segment = *inside;
    QPointer<VideoPlayerPageState> self(this);
    _lastSkippedSegmentId = segment.segmentId;
    _isSkippingSponsor = true;
    const bool wasPlaying = _player->isPlaying();
    // The margin lets a seek that lands slightly early still leave the segment: an end of 20000 ms
    // gives a target of 20080.
    const std::chrono::milliseconds target = segment.end + 80ms;
    Log::line(QStringLiteral("[SPONSORBLOCK] skip %1 -> %2 ms")
                  .arg(segment.start.count())
                  .arg(segment.end.count()));
    const bool landed = co_await _player->seek(target);
    if (!self) {
        co_return;
    }
    if (!landed) {
        Log::line(QStringLiteral("[SPONSORBLOCK] skip impossible: %1")
                      .arg(QStringLiteral("la position n’a pas pu être atteinte")));
    } else {
        // A video that was paused before the skip is not started by it.
        if (wasPlaying) {
            _player->play();
        }
        _setPosition(target);
        _lastSavedPosition = target;
        // Saved at once, without waiting for the 5 s step, so that a later resume does not fall
        // back into the sponsor.
        _savePosition(target);
        // Truncates to whole seconds: 12900 ms shows as 12s, and a segment under one second gets
        // the text without a number.
        const qint64 seconds =
            std::chrono::duration_cast<std::chrono::seconds>(segment.duration()).count();
        _showSnack(seconds >= 1
                       ? QStringLiteral("Sponsor ignoré automatiquement • %1s").arg(seconds)
                       : QStringLiteral("Sponsor ignoré automatiquement"),
                   1400ms);
    }
    // Reached whether or not the seek landed; a flag left set would block further skips on this
    // page.
    _isSkippingSponsor = false;
}

QVariantList VideoPlayerPageState::qualityChoices() const {
    QVariantList choices;
    for (const int height : qualityChoiceHeights()) {
        // Unavailable heights stay in the list with a marked label and a false flag, rather than
        // being removed.
        const bool available = !_unavailableHeights.contains(height);
        const QString label = _qualityChoiceLabel(height);
        choices.append(
            QVariantMap{{QStringLiteral("height"), height},
                        {QStringLiteral("label"),
                         available ? label : QStringLiteral("%1 • indisponible").arg(label)},
                        {QStringLiteral("available"), available}});
    }
    return choices;
}

void VideoPlayerPageState::_setLoading(bool loading) {
    // The controls take both flags together, so this setter and _setErrorMessage() each pass the
    // new value of one with the current value of the other. The call precedes the change test and
    // is made even when nothing changed.
    _controls->setLoadState(loading, !_errorMessage.isEmpty());
    if (_isLoading != loading) {
        _isLoading = loading;
        emit isLoadingChanged();
    }
}

void VideoPlayerPageState::_setRestoringPosition(bool restoring) {
    if (_isRestoringPosition != restoring) {
        _isRestoringPosition = restoring;
        emit isRestoringPositionChanged();
    }
}

void VideoPlayerPageState::_setErrorMessage(const QString& message, bool retryable) {
    _controls->setLoadState(_isLoading, !message.isEmpty());
    // canRetry shares this signal, so the same text with a different retry flag must also emit.
    if (_errorMessage != message || _canRetry != retryable) {
        _errorMessage = message;
        _canRetry = retryable;
        emit errorMessageChanged();
    }
}

void VideoPlayerPageState::_setLabels(bool hdActive, const QString& quality,
                                      const QString& streamMode) {
    _hdActive = hdActive;
    _qualityLabel = quality;
    _streamModeLabel = streamMode;
    // One signal serves all three values and is emitted after they are set, so bindings do not
    // read a mix of old and new labels.
    emit labelsChanged();
}

void VideoPlayerPageState::_setStreamModeLabel(const QString& streamMode) {
    _streamModeLabel = streamMode;
    emit labelsChanged();
}

void VideoPlayerPageState::_setPosition(std::chrono::milliseconds position) {
    // Reports can repeat the same value, and bindings are only woken when it differs.
    if (_position != position) {
        _position = position;
        emit positionChanged();
    }
}

void VideoPlayerPageState::_showSnack(const QString& text, std::chrono::milliseconds duration) {
    _services.snacks->show(text, duration);
}

void VideoPlayerPageState::_savePosition(std::chrono::milliseconds position) {
    // The duration stored beside the position is the video item's, not the one the player reports.
    _services.library->savePlaybackPosition(_video.id, position, _video.duration);
}

} // namespace mirelo
