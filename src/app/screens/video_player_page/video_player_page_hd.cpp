// The HD paths of the player page: the immediate 360p start with its background upgrade, the
// start from yt-dlp alone, and the quality choice.
#include "video_player_page_state.h"

#include "components/snack_message_service.h"
#include "core/detached_task.h"
#include "core/failure.h"
#include "core/log.h"
#include "services/playback/windows_hd_service.h"
#include "services/store/app_settings_service.h"
#include "services/store/library_service.h"

#include <QCoroTimer>

namespace mirelo {

using namespace std::chrono_literals;

namespace {

constexpr std::chrono::milliseconds upgradeBufferMargin = 20s;
constexpr std::chrono::milliseconds prebufferMargin = 12s;
constexpr std::chrono::milliseconds switchTolerance = 2s;

QString orUnknown(const QString& codec) {
    return codec.isEmpty() ? QStringLiteral("?") : codec;
}

QString audioState(const WindowsEmbeddedProgressiveStatus& status) {
    return status.audioComplete ? QStringLiteral("prêt") : QStringLiteral("...");
}

Failure incompleteMetadata() {
    return Failure(FailureKind::other, QStringLiteral("Métadonnées web_embedded incomplètes."));
}

Failure outsideTier(int wanted, const HdStream& stream) {
    return Failure(
        FailureKind::other,
        QStringLiteral("Qualité %1p demandée mais le flux %2 n’appartient pas à ce palier.")
            .arg(wanted)
            .arg(stream.size()));
}

qint64 wholeSeconds(std::chrono::milliseconds duration) {
    return std::chrono::duration_cast<std::chrono::seconds>(duration).count();
}

} // namespace

QList<int> VideoPlayerPageState::qualityChoiceHeights() {
    return {0, 360, 720, 1080, 1440, 2160};
}

QString VideoPlayerPageState::_qualityChoiceLabel(int height) {
    return AppSettingsService::resolutionLabel(height);
}

QString VideoPlayerPageState::_heightWithFrameRate(int height, int fps) {
    return fps >= 31 ? QStringLiteral("%1p%2").arg(height).arg(fps)
                     : QStringLiteral("%1p").arg(height);
}

bool VideoPlayerPageState::_belongsToTier(int width, int height, int wantedHeight) {
    const int longSide = std::max(width, height);
    if (wantedHeight >= 2160) {
        return longSide >= 3800 || height >= 2000;
    }
    if (wantedHeight >= 1440) {
        return longSide >= 2500 || height >= 1300;
    }
    if (wantedHeight > 1080) {
        return longSide >= 1900 || height >= 1000;
    }
    return true;
}

bool VideoPlayerPageState::_isWindowsUpgradeCurrent(int generation) const {
    return !_ended && generation == _loadGeneration && _targetHeight != 360;
}

int VideoPlayerPageState::_raiseGeneration() {
    return ++_loadGeneration;
}

void VideoPlayerPageState::_stopSession() {
    _relay->stop();
    _progressive->stop();
}

std::chrono::milliseconds VideoPlayerPageState::_laterPosition() const {
    return std::max(_position, _player->position());
}

QCoro::Task<std::optional<HdStream>>
VideoPlayerPageState::_verifiedOrExtracted(int height, QString reusedLine) {
    if (_verifiedHdHeight == height && _verifiedHdStream) {
        _verifiedHdHeight.reset();
        Log::line(reusedLine);
        co_return std::exchange(_verifiedHdStream, std::nullopt);
    }
    co_return co_await _services.hd->getEmbeddedHdStream(_inferOriginalAudioLanguageHint(),
                                                         _effectiveAudioLanguagePreference(),
                                                         height, _video.id, this);
}

HdStream VideoPlayerPageState::_checkedStream(const HdStream& stream, int wantedHeight,
                                              int minimumHeight) {
    if (!stream.isUsable(minimumHeight)) {
        throw incompleteMetadata();
    }
    if (wantedHeight > 1080 && !_belongsToTier(stream.width, stream.height, wantedHeight)) {
        _markUnavailable(wantedHeight);
        throw outsideTier(wantedHeight, stream);
    }
    return stream;
}

void VideoPlayerPageState::_markUnavailable(int height) {
    _unavailableHeights.insert(height);
    emit qualityChoicesChanged();
}

QCoro::Task<bool> VideoPlayerPageState::_tryOpenWindowsEmbeddedDirect(bool play, int height) {
    if (!_muxedUrl) {
        co_return false;
    }
    try {
        const int generation = _raiseGeneration();
        _stopSession();
        _setLabels(false, QStringLiteral("360p"),
                   QStringLiteral("Lecture immédiate • HD en préparation 0%"));
        Log::line(QStringLiteral(
                      "[HD-WINDOWS][17.19] lecture immédiate 360p pendant préparation cible=%1")
                      .arg(height));
        _player->open(MediaOpenRequest{*_muxedUrl, {}, 0ms, !play});
        detached(_prepareAndSwitchWindowsHd(generation, height), this,
                 QStringLiteral("Préparation HD"));
        co_return true;
    } catch (const std::exception& error) {
        Log::line(QStringLiteral("[HD-WINDOWS][17.19] démarrage immédiat impossible: %1")
                      .arg(describeError(error)));
        co_return false;
    }
}

QCoro::Task<> VideoPlayerPageState::_prepareAndSwitchWindowsHd(int generation, int height) {
    QPointer<VideoPlayerPageState> self(this);
    const auto current = [&self, generation] {
        return self && self->_isWindowsUpgradeCurrent(generation);
    };
    Log::line(QStringLiteral("[HD-WINDOWS][17.19] préparation progressive cible=%1 génération=%2")
                  .arg(height)
                  .arg(generation));
    bool switched = false;
    try {
        const std::optional<HdStream> result = co_await _verifiedOrExtracted(
            height, QStringLiteral("[HD-WINDOWS][17.21] résultat préflight réutilisé pour cible=%1")
                        .arg(height));
        if (!current()) {
            co_return;
        }
        if (!result) {
            _setLabels(false, QStringLiteral("360p stable"),
                       QStringLiteral("Lecture continue • HD progressive indisponible"));
            co_return;
        }
        const HdStream stream = _checkedStream(*result, height, 720);
        Log::line(
            QStringLiteral("[HD-WINDOWS][17.19] flux progressif: %1x%2 %3video=%4/%5 audio=%6/%7")
                .arg(stream.width)
                .arg(stream.height)
                .arg(stream.fps >= 1 ? QStringLiteral("%1fps ").arg(stream.fps) : QString())
                .arg(stream.videoFormatId, orUnknown(stream.videoCodec), stream.audioFormatId,
                     orUnknown(stream.audioCodec)));
        const std::shared_ptr<WindowsEmbeddedProgressiveService> progressive = _progressive;
        const WindowsEmbeddedProgressiveSession session =
            co_await progressive->start(ProgressiveStartRequest::fromHdResult(stream, _video.id));
        if (!current()) {
            co_return;
        }

        std::optional<qint64> previousAhead;
        while (true) {
            const std::chrono::milliseconds position = _laterPosition();
            const std::chrono::milliseconds total = _player->duration();
            const bool enough =
                co_await progressive->hasEnoughBuffer(upgradeBufferMargin, total, position);
            if (!current()) {
                co_return;
            }
            const WindowsEmbeddedProgressiveStatus status = co_await progressive->status(total);
            if (!current()) {
                co_return;
            }
            const qint64 ahead =
                std::max<qint64>(0, wholeSeconds(status.bufferedDuration) - wholeSeconds(position));
            if (ahead != previousAhead) {
                previousAhead = ahead;
                _setStreamModeLabel(QStringLiteral("Lecture 360p • buffer HD %1s • audio %2")
                                        .arg(ahead)
                                        .arg(audioState(status)));
            }
            if (enough) {
                Log::line(QStringLiteral(
                              "[HD-WINDOWS][17.19] buffer suffisant: video=%1/%2 ≈%3s audio=%4")
                              .arg(status.videoBytes)
                              .arg(status.videoExpectedLength)
                              .arg(wholeSeconds(status.bufferedDuration))
                              .arg(status.audioComplete ? QStringLiteral("true")
                                                        : QStringLiteral("false")));
                break;
            }
            co_await QCoro::sleepFor(_services.playerPageTiming.bufferPoll);
            if (!current()) {
                co_return;
            }
        }
        for (int round = 0; round < _services.playerPageTiming.loadingWaitSteps && _isLoading;
             ++round) {
            co_await QCoro::sleepFor(_services.playerPageTiming.loadingWaitStep);
            if (!current()) {
                co_return;
            }
        }

        const std::chrono::milliseconds switchAt = _laterPosition();
        const bool wasPlaying = _player->isPlaying();
        Log::line(QStringLiteral("[HD-WINDOWS][17.19] bascule vers HD bufferisée à %1 ms")
                      .arg(switchAt.count()));
        _setRestoringPosition(true);
        switched = true;
        _player->open(MediaOpenRequest{session.videoUrl, {}, switchAt, true});
        _player->addExternalAudioTrack(
            session.audioUrl, QStringLiteral("YouTube audio %1").arg(stream.audioFormatId));
        _player->setRate(_controls->playbackRate());
        _player->play();
        const int reached = co_await _waitForWindowsExpectedHeight(stream.height);
        if (!self) {
            co_return;
        }
        const int width = _player->videoWidth();
        if (!current()) {
            _setRestoringPosition(false);
            co_return;
        }
        if (std::chrono::abs(_player->position() - switchAt) > switchTolerance) {
            co_await _seekAndConfirm(switchAt);
            if (!current()) {
                if (self) {
                    _setRestoringPosition(false);
                }
                co_return;
            }
        }
        _setPosition(switchAt);
        _lastSavedPosition = switchAt;
        _setRestoringPosition(false);
        wasPlaying ? _player->play() : _player->pause();
        _setLabels(
            true, _heightWithFrameRate(reached, stream.fps),
            QStringLiteral("%1x%2 • streaming progressif • %3")
                .arg(width)
                .arg(reached)
                .arg(stream.audioCodec.isEmpty() ? QStringLiteral("audio") : stream.audioCodec));
        Log::line(QStringLiteral("[HD-WINDOWS][17.19] HD progressive confirmée: %1x%2 audio=%3/%4")
                      .arg(width)
                      .arg(reached)
                      .arg(stream.audioFormatId, orUnknown(stream.audioCodec)));
    } catch (const std::exception& error) {
        if (!self) {
            co_return;
        }
        _setRestoringPosition(false);
        if (!_isWindowsUpgradeCurrent(generation)) {
            co_return;
        }
        Log::line(QStringLiteral("[HD-WINDOWS][17.19] HD progressive échouée -> maintien 360p: %1")
                      .arg(describeError(error)));
        _setLabels(false, QStringLiteral("360p stable"),
                   QStringLiteral("Lecture continue • HD progressive indisponible"));
        if (switched && _muxedUrl) {
            // The HD media never showed its picture: back to the stream that worked, where the
            // viewer was, still playing.
            _player->open(MediaOpenRequest{*_muxedUrl, {}, _laterPosition(), false});
        }
    }
}

QCoro::Task<int> VideoPlayerPageState::_waitForWindowsExpectedHeight(int height) {
    QPointer<VideoPlayerPageState> self(this);
    if (_player->videoHeight() < height) {
        const bool reached = co_await _player->waitForVideoHeight(
            [height](int reported) { return reported >= height; },
            _services.playerPageTiming.expectedHeightLimit);
        if (!self) {
            co_return 0;
        }
        if (!reached) {
            throw Failure(FailureKind::timeout,
                          QStringLiteral("La hauteur %1p n’est pas arrivée à temps.").arg(height));
        }
    }
    const int reached = _player->videoHeight();
    if (_player->duration() == 0ms) {
        co_await _player->waitForDuration([](std::chrono::milliseconds d) { return d > 0ms; },
                                          _services.playerPageTiming.expectedHeightLimit);
    }
    co_return reached;
}

QCoro::Task<> VideoPlayerPageState::_loadWindowsWithoutPublicWatchPage(
    std::optional<std::chrono::milliseconds> forcedResumePosition, bool play) {
    QPointer<VideoPlayerPageState> self(this);
    const std::optional<std::chrono::milliseconds> stored =
        forcedResumePosition ? std::nullopt : _storedResumePosition();
    const std::chrono::milliseconds resume =
        forcedResumePosition ? std::max(*forcedResumePosition, 0ms) : stored.value_or(0ms);

    const int generation = _raiseGeneration();
    const auto current = [&self, generation] {
        return self && !self->_ended && self->_loadGeneration == generation;
    };
    _stopSession();
    const int height = _targetHeight == 0 ? 1080 : _targetHeight;
    Log::line(QStringLiteral("[HD-WINDOWS][18.7.2] yt-dlp-only start video=%1 cible=%2 resume=%3ms")
                  .arg(_video.id)
                  .arg(height)
                  .arg(resume.count()));

    const std::optional<HdStream> result = co_await _verifiedOrExtracted(
        height, QStringLiteral("[HD-WINDOWS][18.7.2] préflight réutilisé"));
    if (!current()) {
        co_return;
    }
    if (!result) {
        throw Failure(FailureKind::other,
                      QStringLiteral("web_embedded ne fournit aucun flux exploitable."));
    }
    const HdStream stream = _checkedStream(*result, height, 240);
    const std::shared_ptr<WindowsEmbeddedProgressiveService> progressive = _progressive;
    const WindowsEmbeddedProgressiveSession session =
        co_await progressive->start(ProgressiveStartRequest::fromHdResult(stream, _video.id));
    if (!current()) {
        co_return;
    }

    const std::chrono::milliseconds total = _video.duration.value_or(0ms);
    QElapsedTimer prebuffering;
    prebuffering.start();
    std::optional<int> previousPercentage;
    while (true) {
        const bool enough = co_await progressive->hasEnoughBuffer(prebufferMargin, total, resume);
        if (!current()) {
            co_return;
        }
        const WindowsEmbeddedProgressiveStatus status = co_await progressive->status(total);
        if (!current()) {
            co_return;
        }
        const int percentage =
            int(std::clamp<qint64>(status.videoBytes * 100 / stream.videoLength, 0, 100));
        if (percentage != previousPercentage) {
            previousPercentage = percentage;
            _setLabels(false, QStringLiteral("%1p").arg(stream.height),
                       QStringLiteral("Prébuffer Windows %1% • audio %2")
                           .arg(percentage)
                           .arg(audioState(status)));
        }
        if (enough) {
            Log::line(QStringLiteral("[HD-WINDOWS][18.7.2] prébuffer prêt video=%1/%2 audio=%3/%4")
                          .arg(status.videoBytes)
                          .arg(status.videoExpectedLength)
                          .arg(status.audioBytes)
                          .arg(status.audioExpectedLength));
            break;
        }
        if (std::chrono::milliseconds(prebuffering.elapsed()) >
            _services.playerPageTiming.prebufferLimit) {
            throw Failure(FailureKind::timeout, QStringLiteral("Prébuffer Windows > 45 s"));
        }
        co_await QCoro::sleepFor(_services.playerPageTiming.bufferPoll);
        if (!current()) {
            co_return;
        }
    }

    const bool resuming = resume > 0ms;
    _setRestoringPosition(resuming);
    _player->open(MediaOpenRequest{session.videoUrl, {}, resume, true});
    _player->addExternalAudioTrack(session.audioUrl,
                                   QStringLiteral("YouTube audio %1").arg(stream.audioFormatId));
    _player->setRate(_controls->playbackRate());
    _player->play();
    const int reached = co_await _waitForWindowsExpectedHeight(stream.height);
    if (!current()) {
        if (self) {
            _setRestoringPosition(false);
        }
        co_return;
    }
    if (resuming && std::chrono::abs(_player->position() - resume) > switchTolerance) {
        co_await _seekAndConfirm(resume);
        if (!current()) {
            co_return;
        }
    }
    _setPosition(resume);
    _lastSavedPosition = resume;
    _setRestoringPosition(false);
    play ? _player->play() : _player->pause();
    _muxedUrl.reset();
    const int width = _player->videoWidth() > 0 ? _player->videoWidth() : int(stream.width);
    _setLabels(true, _heightWithFrameRate(reached, stream.fps),
               QStringLiteral("%1x%2 • yt-dlp progressif • %3")
                   .arg(width)
                   .arg(reached)
                   .arg(stream.audioCodec.isEmpty() ? QStringLiteral("audio") : stream.audioCodec));
    Log::line(QStringLiteral("[HD-WINDOWS][18.7.2] lecture confirmée %1x%2 video=%3/%4 audio=%5/%6")
                  .arg(width)
                  .arg(reached)
                  .arg(stream.videoFormatId, orUnknown(stream.videoCodec), stream.audioFormatId,
                       orUnknown(stream.audioCodec)));

    _services.library->addToHistory(_video, !_historyRecorded);
    _historyRecorded = true;
    _setLoading(false);
    if (stored) {
        _showSnack(QStringLiteral("Reprise confirmée à %1").arg(_formatDuration(resume)), 2s);
    }
}

QCoro::Task<> VideoPlayerPageState::_changeQuality(int height, bool force) {
    if (_isLoading || (!force && height == _targetHeight)) {
        co_return;
    }
    QPointer<VideoPlayerPageState> self(this);
    if (height <= 1080) {
        _verifiedHdStream.reset();
        _verifiedHdHeight.reset();
    } else {
        if (_unavailableHeights.contains(height)) {
            _showUnavailableWindowsQuality(height);
            co_return;
        }
        Log::line(QStringLiteral("[HD-WINDOWS][17.21] vérification stricte %1 avant changement")
                      .arg(_qualityChoiceLabel(height)));
        std::optional<HdStream> stream;
        try {
            stream = co_await _services.hd->getEmbeddedHdStream(_inferOriginalAudioLanguageHint(),
                                                                _effectiveAudioLanguagePreference(),
                                                                height, _video.id, this);
        } catch (const std::exception& error) {
            if (!self) {
                co_return;
            }
            Log::line(QStringLiteral("[HD-WINDOWS][17.21] vérification qualité %1p impossible: %2")
                          .arg(height)
                          .arg(describeError(error)));
            _showSnack(QStringLiteral("Impossible de vérifier cette qualité pour le moment."), 2s);
            co_return;
        }
        if (!self) {
            co_return;
        }
        const bool passes = stream && _belongsToTier(stream->width, stream->height, height);
        if (!passes) {
            _markUnavailable(height);
            QStringList offered;
            for (const int available : stream ? stream->availableHeights : QList<int>()) {
                offered << QString::number(available);
            }
            const std::optional<int> actual =
                stream ? std::optional<int>(stream->height) : std::nullopt;
            Log::line(QStringLiteral("[HD-WINDOWS][17.21] %1p indisponible; résolution réelle max "
                                     "obtenue=%2 disponibles=%3")
                          .arg(height)
                          .arg(actual ? QString::number(*actual) : QStringLiteral("aucune"))
                          .arg(offered.join(QStringLiteral(", "))));
            _showUnavailableWindowsQuality(height, actual);
            co_return;
        }
        if (_unavailableHeights.remove(height)) {
            emit qualityChoicesChanged();
        }
        _verifiedHdStream = stream;
        _verifiedHdHeight = height;
    }

    const std::chrono::milliseconds keep = _laterPosition();
    const bool playing = _player->isPlaying();
    _raiseGeneration();
    _progressive->stop();
    _targetHeight = height;
    emit qualityChoicesChanged();
    Log::line(QStringLiteral("[HD] changement qualité -> %1").arg(_qualityChoiceLabel(height)));
    co_await _loadVideoInternal(keep, playing);
}

void VideoPlayerPageState::_showUnavailableWindowsQuality(int height,
                                                          std::optional<int> actualHeight) {
    QString text = QStringLiteral("%1 n’est pas disponible pour cette vidéo.")
                       .arg(_qualityChoiceLabel(height));
    if (actualHeight && *actualHeight >= 1) {
        text += QStringLiteral(" Cette vidéo est disponible ici jusqu’à %1p.").arg(*actualHeight);
    }
    _showSnack(text, 3s);
}

} // namespace mirelo
