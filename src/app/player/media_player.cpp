#include "player/media_player.h"

#include "core/first_event_wait.h"
#include "core/log.h"
#include "player/media_engine.h"
#include "player/mpv_handle.h"

#include "player/libmpv.h"

#include <QPointer>
#include <cmath>
#include <vector>

namespace mirelo {

namespace {

// Identifiers of the observed engine properties in their change events.
enum class ObservedProperty : quint64 {
    timePosition = 1,
    mediaDuration,
    width,
    height,
    pauseFlag,
    eofReached,
    pausedForCache,
    speed,
    volumeLevel,
    trackList,
};

QString seconds(std::chrono::milliseconds value) {
    return QString::number(static_cast<double>(value.count()) / 1000.0, 'f', 3);
}

std::chrono::milliseconds millisecondsOf(double secondsValue) {
    return std::chrono::milliseconds(static_cast<qint64>(std::llround(secondsValue * 1000.0)));
}

// A header whose name or value could end the line would let the caller write other headers.
bool isSafeHeader(const QString& name, const QString& value) {
    const auto breaksLine = [](const QString& text) {
        return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
    };
    return !name.trimmed().isEmpty() && !name.contains(QLatin1Char(':')) && !breaksLine(name) &&
           !breaksLine(value);
}

} // namespace

MediaPlayer::MediaPlayer(QObject* parent) : MediaPlayer(MediaPlayerTuning{}, parent) {}

MediaPlayer::MediaPlayer(MediaPlayerTuning tuning, QObject* parent)
    : QObject(parent), _tuning(std::move(tuning)), _videoOutputTimer(this) {
    // Start-up already did this; repeating it keeps a player usable in tools and tests that
    // build one on their own.
    MediaEngine::initialize();
    _engine = MpvHandle::create();
    _videoOutputTimer.setSingleShot(true);
    connect(&_videoOutputTimer, &QTimer::timeout, this, [this] {
        Log::line(QStringLiteral("[MPV] video view not ready, opening without it"));
        _issueOpen();
    });
    if (!_engine) {
        Log::line(QStringLiteral("[MPV] the media engine could not be created"));
        return;
    }
    _configureEngine();
}

MediaPlayer::~MediaPlayer() {
    if (!_engine) {
        return;
    }
    mpv_handle* handle = _engine->get();
    // After this returns the engine calls nothing of ours; queued wake-ups die with the object.
    libmpv().set_wakeup_callback(handle, nullptr, nullptr);
    if (_engine.use_count() > 1) {
        // A video view still holds the engine until its render context is freed: stop playing now.
        const char* stop[] = {"stop", nullptr};
        libmpv().command_async(handle, 0, stop);
    }
}

void MediaPlayer::_configureEngine() {
    mpv_handle* handle = _engine->get();
    const std::pair<const char*, QString> options[] = {
        {"config", QStringLiteral("no")},
        {"terminal", QStringLiteral("no")},
        {"idle", QStringLiteral("yes")},
        {"keep-open", QStringLiteral("yes")},
        {"ytdl", QStringLiteral("no")},
        {"load-scripts", QStringLiteral("no")},
        // The built-in statistics overlay, console and profile scripts each start a Lua
        // interpreter with every core; the player shows none of them.
        {"load-stats-overlay", QStringLiteral("no")},
        {"load-osd-console", QStringLiteral("no")},
        {"load-auto-profiles", QStringLiteral("no")},
        {"osc", QStringLiteral("no")},
        {"input-default-bindings", QStringLiteral("no")},
        {"input-vo-keyboard", QStringLiteral("no")},
        {"vo", QStringLiteral("null")},
        {"ao", _tuning.audioOutput},
    };
    for (const auto& [name, value] : options) {
        if (!value.isEmpty()) {
            libmpv().set_option_string(handle, name, value.toUtf8().constData());
        }
    }
    _engineVideoOutput = QStringLiteral("null");
    if (libmpv().initialize(handle) < 0) {
        Log::line(QStringLiteral("[MPV] the media engine could not be initialised"));
        _engine.reset();
        return;
    }
    libmpv().request_log_messages(handle, "error");
    const std::pair<ObservedProperty, std::pair<const char*, mpv_format>> observed[] = {
        {ObservedProperty::timePosition, {"time-pos", MPV_FORMAT_DOUBLE}},
        {ObservedProperty::mediaDuration, {"duration", MPV_FORMAT_DOUBLE}},
        {ObservedProperty::width, {"width", MPV_FORMAT_INT64}},
        {ObservedProperty::height, {"height", MPV_FORMAT_INT64}},
        {ObservedProperty::pauseFlag, {"pause", MPV_FORMAT_FLAG}},
        {ObservedProperty::eofReached, {"eof-reached", MPV_FORMAT_FLAG}},
        {ObservedProperty::pausedForCache, {"paused-for-cache", MPV_FORMAT_FLAG}},
        {ObservedProperty::speed, {"speed", MPV_FORMAT_DOUBLE}},
        {ObservedProperty::volumeLevel, {"volume", MPV_FORMAT_DOUBLE}},
        {ObservedProperty::trackList, {"track-list", MPV_FORMAT_NODE}},
    };
    for (const auto& [id, property] : observed) {
        libmpv().observe_property(handle, static_cast<quint64>(id), property.first,
                                  property.second);
    }
    libmpv().set_wakeup_callback(
        handle,
        [](void* context) {
            // Called on an engine thread: hand the events over to the player's thread, once per
            // batch.
            auto* player = static_cast<MediaPlayer*>(context);
            if (!player->_wakeupPosted.exchange(true)) {
                QMetaObject::invokeMethod(player, &MediaPlayer::_drainEvents, Qt::QueuedConnection);
            }
        },
        this);
}

void MediaPlayer::openAhead(const MediaOpenRequest& request) {
    MediaOpenRequest paused = request;
    paused.paused = true;
    _open(paused, VideoTrack::off);
    if (_opening) {
        _aheadOpening = request;
    }
}

void MediaPlayer::open(const MediaOpenRequest& request) {
    if (const std::optional<MediaOpenRequest> ahead = std::exchange(_aheadOpening, std::nullopt);
        ahead && (_opening || _fileLoaded) && ahead->sameMediaAs(request)) {
        _keepAheadOpening(request);
        return;
    }
    _open(request, VideoTrack::on);
}

void MediaPlayer::_open(const MediaOpenRequest& request, VideoTrack videoTrack) {
    _deferredAhead.reset();
    if (_engine && _engine->takeVideoShownWithRenderContext()) {
        _engineVideoOutput = QStringLiteral("libmpv");
    }
    _settleSeeks(false);
    _dropPendingAudioTracks();
    if (!_lastError.isEmpty()) {
        _lastError.clear();
        emit lastErrorChanged();
    }
    _opening = true;
    _pausedOnceLoaded.reset();
    _fileLoaded = false;
    _endedAtEof = false;
    _currentEntry = -1;
    _deferredOpen = request;
    _deferredVideoTrack = videoTrack;
    _showVideoOnceLoaded = false;
    // Nothing of the previous media may pass for the new one's.
    _publishPosition(std::max(request.start, std::chrono::milliseconds(0)));
    _publishDuration(std::chrono::milliseconds(0));
    _publishVideoSize(0, 0);
    _updateState();
    if (!_engine) {
        _fail(QStringLiteral("media engine unavailable"));
        return;
    }
    if (_videoOutputs > 0 && !_engine->hasRenderContext()) {
        // The view's render context must exist before the file is loaded or the video would
        // never be drawn; it arrives with the view's first frame.
        _videoOutputTimer.start(_tuning.videoOutputWait);
        return;
    }
    _issueOpen();
}

void MediaPlayer::_keepAheadOpening(const MediaOpenRequest& request) {
    if (_videoOutputs > 0 && !_engine->hasRenderContext()) {
        // Playing on before the view can draw would show the video from later than its start.
        _deferredAhead = request;
        _videoOutputTimer.start(_tuning.videoOutputWait);
        return;
    }
    _resumeAheadOpening(request);
}

void MediaPlayer::_resumeAheadOpening(const MediaOpenRequest& request) {
    if (_opening) {
        // Selected once the file's own options, which turn the track off, have been applied.
        _showVideoOnceLoaded = true;
    } else {
        _showVideo();
    }
    _setPaused(request.paused);
}

void MediaPlayer::_showVideo() {
    if (_engine->takeVideoShownWithRenderContext()) {
        _engineVideoOutput = QStringLiteral("libmpv");
        return;
    }
    // With no video track the engine has no video output yet: the wanted one is set before the
    // track is selected, and the output is made with the track. Switching the output of a video
    // already being shown instead can stall its picture for good.
    _applyVideoOutput();
    _setEngineProperty("vid", QStringLiteral("auto"));
}

QString MediaPlayer::_wantedVideoOutput() const {
    return _videoOutputs > 0 && _engine->hasRenderContext() ? QStringLiteral("libmpv")
                                                            : QStringLiteral("null");
}

void MediaPlayer::_applyVideoOutput() {
    const QString videoOutput = _wantedVideoOutput();
    if (videoOutput != _engineVideoOutput) {
        _setEngineProperty("vo", videoOutput);
        _engineVideoOutput = videoOutput;
    }
}

void MediaPlayer::_issueOpen() {
    _videoOutputTimer.stop();
    if (!_engine) {
        return;
    }
    if (const std::optional<MediaOpenRequest> ahead = std::exchange(_deferredAhead, std::nullopt)) {
        _resumeAheadOpening(*ahead);
        return;
    }
    if (!_deferredOpen) {
        return;
    }
    const MediaOpenRequest request = *std::exchange(_deferredOpen, std::nullopt);
    mpv_handle* handle = _engine->get();
    _applyVideoOutput();

    std::vector<QByteArray> fields;
    for (const auto& [name, value] : request.headers) {
        if (isSafeHeader(name, value)) {
            fields.push_back((name.trimmed() + QStringLiteral(": ") + value).toUtf8());
        } else {
            Log::line(QStringLiteral("[MPV] HTTP header refused: %1").arg(name.simplified()));
        }
    }
    std::vector<mpv_node> items(fields.size());
    for (size_t i = 0; i < fields.size(); ++i) {
        items[i].format = MPV_FORMAT_STRING;
        items[i].u.string = fields[i].data();
    }
    mpv_node_list list{static_cast<int>(items.size()), items.data(), nullptr};
    mpv_node headers;
    headers.format = MPV_FORMAT_NODE_ARRAY;
    headers.u.list = &list;
    // Requests run in the order they were made, so the fields apply to the load below.
    libmpv().set_property_async(handle, 0, "http-header-fields", MPV_FORMAT_NODE, &headers);

    QStringList fileOptions{request.paused ? QStringLiteral("pause=yes")
                                           : QStringLiteral("pause=no")};
    // A start at zero is the default; given anyway, it costs a seek and a decoder restart.
    if (request.start > std::chrono::milliseconds(0)) {
        fileOptions.append(QStringLiteral("start=") + seconds(request.start));
    }
    if (_deferredVideoTrack == VideoTrack::off) {
        // With the video off, a machine without a sound device would end the file at once (the
        // engine plays on without sound only when there is a picture to show).
        fileOptions.append(QStringLiteral("vid=no"));
        fileOptions.append(QStringLiteral("audio-fallback-to-null=yes"));
        // The video decoder opens only when the track is selected, on the way to the first
        // picture: a single thread opens at once and gives its first picture from the first
        // packet, where a thread per core takes far longer on a busy machine. The 360p stream
        // made ahead needs no more.
        fileOptions.append(QStringLiteral("vd-lavc-threads=1"));
    }
    _currentEntry = -1;
    _openCommand = _nextRequestId++;
    _sendCommand(_openCommand,
                 {QStringLiteral("loadfile"), request.address, QStringLiteral("replace"),
                  fileOptions.join(QLatin1Char(','))},
                 CommandKind::open);
}

QCoro::Task<bool> MediaPlayer::addExternalAudioTrack(QString address, QString title,
                                                     QString language) {
    if (!_engine || (!_opening && !_fileLoaded)) {
        co_return false;
    }
    const PendingAudioTrack track{_nextRequestId++, std::move(address), std::move(title),
                                  std::move(language)};
    const quint64 id = track.id;
    auto outcome = firstEvent<MediaPlayer, MediaCommandOutcome>(
        this, &MediaPlayer::commandSettled,
        [id](const MediaCommandOutcome& settled) { return settled.id == id; }, _tuning.commandWait);
    if (_fileLoaded) {
        _sendAudioTrack(track);
    } else {
        // The engine takes added tracks only once the file is loaded.
        _pendingAudioTracks.append(track);
    }
    const std::optional<MediaCommandOutcome> settled = co_await std::move(outcome);
    co_return settled && settled->succeeded;
}

void MediaPlayer::_sendAudioTrack(const PendingAudioTrack& track) {
    const QByteArray address = track.address.toUtf8();
    const QByteArray title = track.title.toUtf8();
    const QByteArray language = track.language.toUtf8();
    const char* command[] = {"audio-add",       address.constData(),  "select",
                             title.constData(), language.constData(), nullptr};
    _commandsInFlight.insert(track.id, CommandKind::audioTrack);
    _audioTracksAwaitingList.append(track);
    libmpv().command_async(_engine->get(), track.id, command);
}

void MediaPlayer::play() {
    _setPaused(false);
}

void MediaPlayer::pause() {
    _setPaused(true);
}

void MediaPlayer::_setPaused(bool paused) {
    if (!_engine) {
        return;
    }
    if (_opening) {
        // The opening's own start state is applied when the file starts and would override a
        // change made now, so the change waits for the file to be loaded.
        _pausedOnceLoaded = paused;
        return;
    }
    _setEngineProperty("pause", paused ? QStringLiteral("yes") : QStringLiteral("no"));
}

QCoro::Task<bool> MediaPlayer::seek(std::chrono::milliseconds position) {
    if (!_engine || !_fileLoaded) {
        co_return false;
    }
    const quint64 id = _nextRequestId++;
    auto outcome = firstEvent<MediaPlayer, MediaCommandOutcome>(
        this, &MediaPlayer::commandSettled,
        [id](const MediaCommandOutcome& settled) { return settled.id == id; }, _tuning.commandWait);
    _sendCommand(id, {QStringLiteral("seek"), seconds(position), QStringLiteral("absolute+exact")},
                 CommandKind::seek);
    const std::optional<MediaCommandOutcome> settled = co_await std::move(outcome);
    co_return settled && settled->succeeded;
}

void MediaPlayer::setRate(double rate) {
    if (_engine && std::isfinite(rate)) {
        _setEngineProperty("speed", QString::number(std::clamp(rate, 0.01, 100.0)));
    }
}

void MediaPlayer::setVolume(double volume) {
    if (_engine && std::isfinite(volume)) {
        _setEngineProperty("volume", QString::number(std::clamp(volume, 0.0, 100.0)));
    }
}

QCoro::Task<bool> MediaPlayer::waitForPosition(std::function<bool(std::chrono::milliseconds)> test,
                                               std::chrono::milliseconds limit) {
    return hasValue(firstEvent<MediaPlayer, std::chrono::milliseconds>(
        this, &MediaPlayer::positionChanged, std::move(test), limit));
}

QCoro::Task<bool> MediaPlayer::waitForDuration(std::function<bool(std::chrono::milliseconds)> test,
                                               std::chrono::milliseconds limit) {
    return hasValue(firstEvent<MediaPlayer, std::chrono::milliseconds>(
        this, &MediaPlayer::durationChanged, std::move(test), limit));
}

QCoro::Task<bool> MediaPlayer::waitForVideoHeight(std::function<bool(int)> test,
                                                  std::chrono::milliseconds limit) {
    return hasValue(firstEvent<MediaPlayer, int>(this, &MediaPlayer::videoHeightChanged,
                                                 std::move(test), limit));
}

QCoro::Task<bool> MediaPlayer::waitForState(std::function<bool(State)> test,
                                            std::chrono::milliseconds limit) {
    return hasValue(
        firstEvent<MediaPlayer, State>(this, &MediaPlayer::stateChanged, std::move(test), limit));
}

void MediaPlayer::attachVideoOutput() {
    ++_videoOutputs;
    _showAheadVideoWithView();
}

void MediaPlayer::_showAheadVideoWithView() {
    // An opening made ahead is there for the next view: its video is shown as soon as that view
    // can draw, before its page claims the opening.
    if (_engine && (_aheadOpening || _deferredAhead) && _fileLoaded && _videoOutputs > 0) {
        _engine->showVideoWithRenderContext();
    }
}

void MediaPlayer::detachVideoOutput() {
    _videoOutputs = std::max(0, _videoOutputs - 1);
    if (_videoOutputs == 0 && _videoOutputTimer.isActive()) {
        _issueOpen();
    }
}

void MediaPlayer::videoOutputReady() {
    if (_videoOutputTimer.isActive()) {
        _issueOpen();
    }
}

void MediaPlayer::_sendCommand(quint64 id, const QStringList& arguments, CommandKind kind) {
    std::vector<QByteArray> texts;
    texts.reserve(arguments.size());
    for (const QString& argument : arguments) {
        texts.push_back(argument.toUtf8());
    }
    std::vector<const char*> command;
    for (const QByteArray& text : texts) {
        command.push_back(text.constData());
    }
    command.push_back(nullptr);
    _commandsInFlight.insert(id, kind);
    libmpv().command_async(_engine->get(), id, command.data());
}

void MediaPlayer::_setEngineProperty(const char* name, const QString& value) {
    const QByteArray text = value.toUtf8();
    const char* data = text.constData();
    libmpv().set_property_async(_engine->get(), 0, name, MPV_FORMAT_STRING, &data);
}

void MediaPlayer::_drainEvents() {
    _wakeupPosted.store(false);
    QPointer<MediaPlayer> alive(this);
    while (alive && _engine) {
        const mpv_event* event = libmpv().wait_event(_engine->get(), 0);
        if (event->event_id == MPV_EVENT_NONE) {
            return;
        }
        _handleEvent(*event);
    }
}

void MediaPlayer::_handleEvent(const mpv_event& event) {
    switch (event.event_id) {
    case MPV_EVENT_COMMAND_REPLY:
        _handleCommandReply(event);
        break;
    case MPV_EVENT_SET_PROPERTY_REPLY:
        if (event.error < 0) {
            Log::line(QStringLiteral("[MPV] setting refused: %1")
                          .arg(libmpv().error_string(event.error)));
        }
        break;
    case MPV_EVENT_PROPERTY_CHANGE:
        _handlePropertyChange(event);
        break;
    case MPV_EVENT_START_FILE:
        _startedEntry = static_cast<const mpv_event_start_file*>(event.data)->playlist_entry_id;
        break;
    case MPV_EVENT_FILE_LOADED:
        _handleFileLoaded();
        break;
    case MPV_EVENT_END_FILE:
        _handleEndFile(event);
        break;
    case MPV_EVENT_PLAYBACK_RESTART:
        _settleSeeks(true);
        break;
    case MPV_EVENT_LOG_MESSAGE: {
        const auto* message = static_cast<const mpv_event_log_message*>(event.data);
        Log::line(QStringLiteral("[MPV] %1: %2")
                      .arg(QString::fromUtf8(message->prefix),
                           QString::fromUtf8(message->text).trimmed()));
        break;
    }
    default:
        break;
    }
}

void MediaPlayer::_handleCommandReply(const mpv_event& event) {
    const auto kind = _commandsInFlight.constFind(event.reply_userdata);
    if (kind == _commandsInFlight.cend()) {
        return;
    }
    const CommandKind commandKind = *kind;
    _commandsInFlight.erase(kind);
    const bool succeeded = event.error >= 0;
    switch (commandKind) {
    case CommandKind::open:
        if (event.reply_userdata != _openCommand) {
            return; // replaced by a later opening
        }
        _openCommand = 0;
        if (!succeeded) {
            _fail(QString::fromUtf8(libmpv().error_string(event.error)));
            return;
        }
        {
            const auto* result = static_cast<const mpv_event_command*>(event.data);
            if (result->result.format == MPV_FORMAT_NODE_MAP) {
                for (int i = 0; i < result->result.u.list->num; ++i) {
                    if (qstrcmp(result->result.u.list->keys[i], "playlist_entry_id") == 0) {
                        _currentEntry = result->result.u.list->values[i].u.int64;
                    }
                }
            }
        }
        break;
    case CommandKind::seek:
        if (succeeded) {
            _seeksAwaitingRestart.insert(event.reply_userdata);
        } else {
            emit commandSettled(MediaCommandOutcome{event.reply_userdata, false});
        }
        break;
    case CommandKind::audioTrack:
        if (succeeded) {
            // Settled once the track list shows it, so callers see the track when told.
            _settleListedAudioTracks();
        } else {
            Log::line(QStringLiteral("[MPV] audio track refused: %1")
                          .arg(libmpv().error_string(event.error)));
            _audioTracksAwaitingList.removeIf(
                [&](const PendingAudioTrack& track) { return track.id == event.reply_userdata; });
            emit commandSettled(MediaCommandOutcome{event.reply_userdata, false});
        }
        break;
    }
}

void MediaPlayer::_handleFileLoaded() {
    // The engine names no entry here: the load is the current opening's only when that
    // opening's entry is the one that started last.
    if (!_opening || _openCommand != 0 || _currentEntry < 0 || _startedEntry != _currentEntry) {
        return;
    }
    _opening = false;
    _fileLoaded = true;
    _showAheadVideoWithView();
    if (std::exchange(_showVideoOnceLoaded, false)) {
        _showVideo();
    }
    if (const std::optional<bool> paused = std::exchange(_pausedOnceLoaded, std::nullopt)) {
        _setPaused(*paused);
    }
    for (const PendingAudioTrack& track : std::exchange(_pendingAudioTracks, {})) {
        _sendAudioTrack(track);
    }
    _updateState();
}

void MediaPlayer::_handleEndFile(const mpv_event& event) {
    const auto* ended = static_cast<const mpv_event_end_file*>(event.data);
    if (_openCommand != 0 || ended->playlist_entry_id != _currentEntry) {
        return;
    }
    _settleSeeks(false);
    _dropPendingAudioTracks();
    _fileLoaded = false;
    _opening = false;
    if (ended->reason == MPV_END_FILE_REASON_ERROR) {
        _fail(QString::fromUtf8(libmpv().error_string(ended->error)));
        return;
    }
    _endedAtEof = ended->reason == MPV_END_FILE_REASON_EOF;
    _updateState();
}

void MediaPlayer::_handlePropertyChange(const mpv_event& event) {
    const auto* change = static_cast<const mpv_event_property*>(event.data);
    const bool present = change->format != MPV_FORMAT_NONE && change->data;
    const auto real = [&] { return present ? *static_cast<double*>(change->data) : 0.0; };
    const auto whole = [&] {
        return present ? static_cast<int>(*static_cast<int64_t*>(change->data)) : 0;
    };
    const auto truth = [&] { return present && *static_cast<int*>(change->data) != 0; };

    switch (static_cast<ObservedProperty>(event.reply_userdata)) {
    case ObservedProperty::timePosition:
        // Between two media the engine has no position; the last one stands until the next.
        if (present) {
            _publishPosition(millisecondsOf(real()));
        }
        break;
    case ObservedProperty::mediaDuration:
        _publishDuration(millisecondsOf(real()));
        break;
    case ObservedProperty::width:
        _publishVideoSize(whole(), _videoHeight);
        break;
    case ObservedProperty::height:
        _publishVideoSize(_videoWidth, whole());
        break;
    case ObservedProperty::pauseFlag:
        _paused = truth();
        _updateState();
        break;
    case ObservedProperty::eofReached:
        _eofReached = truth();
        _updateState();
        break;
    case ObservedProperty::pausedForCache:
        _pausedForCache = truth();
        _updateState();
        break;
    case ObservedProperty::speed:
        if (present && real() != _rate) {
            _rate = real();
            emit rateChanged(_rate);
        }
        break;
    case ObservedProperty::volumeLevel:
        if (present && real() != _volume) {
            _volume = real();
            emit volumeChanged(_volume);
        }
        break;
    case ObservedProperty::trackList: {
        QList<MediaAudioTrack> tracks = present
                                            ? readAudioTracks(*static_cast<mpv_node*>(change->data))
                                            : QList<MediaAudioTrack>();
        if (tracks != _audioTracks) {
            _audioTracks = std::move(tracks);
            emit audioTracksChanged();
            _settleListedAudioTracks();
        }
        break;
    }
    }
}

void MediaPlayer::_publishPosition(std::chrono::milliseconds position) {
    if (position != _position) {
        _position = position;
        emit positionChanged(position);
    }
}

void MediaPlayer::_publishDuration(std::chrono::milliseconds duration) {
    if (duration != _duration) {
        _duration = duration;
        emit durationChanged(duration);
    }
}

void MediaPlayer::_publishVideoSize(int width, int height) {
    if (width != _videoWidth) {
        _videoWidth = width;
        emit videoWidthChanged(width);
    }
    if (height != _videoHeight) {
        _videoHeight = height;
        emit videoHeightChanged(height);
    }
}

void MediaPlayer::_settleSeeks(bool succeeded) {
    for (const quint64 id : std::exchange(_seeksAwaitingRestart, {})) {
        emit commandSettled(MediaCommandOutcome{id, succeeded});
    }
}

void MediaPlayer::_dropPendingAudioTracks() {
    const QList<PendingAudioTrack> dropped =
        std::exchange(_pendingAudioTracks, {}) + std::exchange(_audioTracksAwaitingList, {});
    for (const PendingAudioTrack& track : dropped) {
        emit commandSettled(MediaCommandOutcome{track.id, false});
    }
}

void MediaPlayer::_settleListedAudioTracks() {
    QList<quint64> listed;
    for (const PendingAudioTrack& track : std::as_const(_audioTracksAwaitingList)) {
        const bool replied = !_commandsInFlight.contains(track.id);
        const bool shown = std::any_of(
            _audioTracks.cbegin(), _audioTracks.cend(), [&](const MediaAudioTrack& audio) {
                return audio.external && audio.externalAddress == track.address;
            });
        if (replied && shown) {
            listed.append(track.id);
        }
    }
    _audioTracksAwaitingList.removeIf(
        [&](const PendingAudioTrack& track) { return listed.contains(track.id); });
    for (const quint64 id : listed) {
        emit commandSettled(MediaCommandOutcome{id, true});
    }
}

void MediaPlayer::_fail(const QString& reason) {
    _opening = false;
    _fileLoaded = false;
    _deferredOpen.reset();
    _deferredAhead.reset();
    _lastError = reason;
    emit lastErrorChanged();
    Log::line(QStringLiteral("[MPV] opening failed: %1").arg(reason));
    _updateState();
    emit loadFailed(reason);
}

void MediaPlayer::_updateState() {
    State next = State::playing;
    if (_opening) {
        next = State::buffering;
    } else if (_endedAtEof) {
        next = State::ended;
    } else if (!_fileLoaded) {
        next = State::idle;
    } else if (_eofReached) {
        next = State::ended;
    } else if (_paused) {
        next = State::paused;
    } else if (_pausedForCache) {
        next = State::buffering;
    }
    if (next != _state) {
        _state = next;
        emit stateChanged(next);
    }
}

} // namespace mirelo
