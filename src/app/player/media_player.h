#pragma once

#include "player/media_audio_track.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

struct mpv_event;

namespace mirelo {

class MpvHandle;

// What to open: an address (URL or local file), HTTP header fields sent with every request
// of that media, where to start and whether to start paused.
struct MediaOpenRequest {
    QString address;
    QList<std::pair<QString, QString>> headers;
    std::chrono::milliseconds start{0};
    bool paused = false;

    // The same media from the same start; the pause may differ.
    bool sameMediaAs(const MediaOpenRequest& other) const {
        return address == other.address && headers == other.headers && start == other.start;
    }
};

// Settings of one player that tests shorten or change; the product keeps the defaults.
struct MediaPlayerTuning {
    // The engine's audio output ("null" plays without a sound device); empty keeps its choice.
    QString audioOutput;
    // How long an opening waits for an attached video view to be ready to draw before it plays
    // without one.
    std::chrono::milliseconds videoOutputWait{3000};
    // How long a seek or an added audio track may take before its task gives false.
    std::chrono::milliseconds commandWait{30000};
};

// The end of an engine request that a task waits for: a seek that has landed, an audio track
// that was added (or not).
struct MediaCommandOutcome {
    quint64 id = 0;
    bool succeeded = false;
};

// A media player over one libmpv core. Every request to the engine is asynchronous and the
// engine's events are handled on this object's thread, so nothing here blocks the caller. The
// player plays without any video view (then the video is decoded but not drawn); an
// `MpvVideoItem` bound to it draws the video. Destroying the player releases the engine.
class MediaPlayer : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(bool playing READ isPlaying NOTIFY stateChanged)
    Q_PROPERTY(qint64 position READ positionMs NOTIFY positionChanged)
    Q_PROPERTY(qint64 duration READ durationMs NOTIFY durationChanged)
    Q_PROPERTY(int videoWidth READ videoWidth NOTIFY videoWidthChanged)
    Q_PROPERTY(int videoHeight READ videoHeight NOTIFY videoHeightChanged)
    Q_PROPERTY(double rate READ rate WRITE setRate NOTIFY rateChanged)
    Q_PROPERTY(double volume READ volume WRITE setVolume NOTIFY volumeChanged)
    Q_PROPERTY(QString lastError READ lastError NOTIFY lastErrorChanged)

public:
    enum class State { idle, buffering, playing, paused, ended };
    Q_ENUM(State)

    explicit MediaPlayer(QObject* parent = nullptr);
    explicit MediaPlayer(MediaPlayerTuning tuning, QObject* parent = nullptr);
    ~MediaPlayer() override;

    // Replaces whatever was open: the position becomes the start, duration and video size zero
    // until the new media reports them. Failures arrive as loadFailed and the idle state.
    void open(const MediaOpenRequest& request);
    Q_INVOKABLE void open(const QString& address) {
        open(MediaOpenRequest{address, {}, {}, false});
    }

    // Opens `request` paused, with its video track off, before its video view exists, so that
    // the engine reads the media and opens the sound device while the view is being built. The
    // next open() of the same media keeps this opening instead of starting again: once the
    // attached view is ready to draw (at once without a view), it selects the video track, which
    // makes the video output on the view, and applies its own pause.
    void openAhead(const MediaOpenRequest& request);

    // Adds an audio track from another address to the media being opened or played and selects
    // it. Gives whether the engine took it; an opening replaced or failed first gives false.
    QCoro::Task<bool> addExternalAudioTrack(QString address, QString title,
                                            QString language = QStringLiteral("und"));

    Q_INVOKABLE void play();
    Q_INVOKABLE void pause();
    // Gives true once playback has restarted at the new position, false when the engine refused
    // the seek (nothing loaded) or it did not land within the command limit.
    QCoro::Task<bool> seek(std::chrono::milliseconds position);
    void setRate(double rate);
    // Percent, 0 to 100.
    void setVolume(double volume);

    State state() const { return _state; }
    bool isPlaying() const { return _state == State::playing; }
    std::chrono::milliseconds position() const { return _position; }
    std::chrono::milliseconds duration() const { return _duration; }
    qint64 positionMs() const { return _position.count(); }
    qint64 durationMs() const { return _duration.count(); }
    int videoWidth() const { return _videoWidth; }
    int videoHeight() const { return _videoHeight; }
    double rate() const { return _rate; }
    double volume() const { return _volume; }
    const QList<MediaAudioTrack>& audioTracks() const { return _audioTracks; }
    QString lastError() const { return _lastError; }

    // Each waits for the first change after the call whose new value passes `test`, at most
    // `limit`; gives whether one came. A player destroyed meanwhile gives false.
    QCoro::Task<bool> waitForPosition(std::function<bool(std::chrono::milliseconds)> test,
                                      std::chrono::milliseconds limit);
    QCoro::Task<bool> waitForDuration(std::function<bool(std::chrono::milliseconds)> test,
                                      std::chrono::milliseconds limit);
    QCoro::Task<bool> waitForVideoHeight(std::function<bool(int)> test,
                                         std::chrono::milliseconds limit);
    QCoro::Task<bool> waitForState(std::function<bool(State)> test,
                                   std::chrono::milliseconds limit);

    // For the video view: the shared engine, and the view's attach, ready and detach steps.
    std::shared_ptr<MpvHandle> engine() const { return _engine; }
    void attachVideoOutput();
    void detachVideoOutput();
    void videoOutputReady();

signals:
    void stateChanged(mirelo::MediaPlayer::State state);
    void positionChanged(std::chrono::milliseconds position);
    void durationChanged(std::chrono::milliseconds duration);
    void videoWidthChanged(int width);
    void videoHeightChanged(int height);
    void rateChanged(double rate);
    void volumeChanged(double volume);
    void audioTracksChanged();
    // The media could not be opened or stopped on an error; the player is idle again.
    void loadFailed(const QString& reason);
    void lastErrorChanged();
    // The end of a seek or of an added audio track, for the tasks that wait on them.
    void commandSettled(mirelo::MediaCommandOutcome outcome);

private:
    struct PendingAudioTrack {
        quint64 id;
        QString address;
        QString title;
        QString language;
    };
    enum class CommandKind { open, seek, audioTrack };
    enum class VideoTrack { on, off };

    void _configureEngine();
    void _open(const MediaOpenRequest& request, VideoTrack videoTrack);
    void _showVideo();
    void _showAheadVideoWithView();
    void _issueOpen();
    void _keepAheadOpening(const MediaOpenRequest& request);
    void _resumeAheadOpening(const MediaOpenRequest& request);
    QString _wantedVideoOutput() const;
    void _applyVideoOutput();
    void _drainEvents();
    void _handleEvent(const mpv_event& event);
    void _handleCommandReply(const mpv_event& event);
    void _handlePropertyChange(const mpv_event& event);
    void _handleEndFile(const mpv_event& event);
    void _handleFileLoaded();
    void _sendAudioTrack(const PendingAudioTrack& track);
    void _sendCommand(quint64 id, const QStringList& arguments, CommandKind kind);
    void _setEngineProperty(const char* name, const QString& value);
    void _publishPosition(std::chrono::milliseconds position);
    void _publishDuration(std::chrono::milliseconds duration);
    void _publishVideoSize(int width, int height);
    void _settleSeeks(bool succeeded);
    void _dropPendingAudioTracks();
    void _settleListedAudioTracks();
    void _setPaused(bool paused);
    void _fail(const QString& reason);
    void _updateState();

    MediaPlayerTuning _tuning;
    std::shared_ptr<MpvHandle> _engine;
    // A child of the player, so that it moves with it to another thread.
    QTimer _videoOutputTimer;
    std::atomic<bool> _wakeupPosted{false};
    int _videoOutputs = 0;
    std::optional<MediaOpenRequest> _deferredOpen;
    VideoTrack _deferredVideoTrack = VideoTrack::on;
    // An opening made ahead of its view, until the next open().
    std::optional<MediaOpenRequest> _aheadOpening;
    // The page's opening that keeps an ahead one, until the view is ready.
    std::optional<MediaOpenRequest> _deferredAhead;
    QString _engineVideoOutput;

    quint64 _nextRequestId = 1;
    QHash<quint64, CommandKind> _commandsInFlight;
    quint64 _openCommand = 0;
    qint64 _currentEntry = -1;
    qint64 _startedEntry = -1;
    QSet<quint64> _seeksAwaitingRestart;
    QList<PendingAudioTrack> _pendingAudioTracks;
    QList<PendingAudioTrack> _audioTracksAwaitingList;

    std::optional<bool> _pausedOnceLoaded;
    // An opening made ahead, with its video track off, was kept before its file was loaded.
    bool _showVideoOnceLoaded = false;
    bool _opening = false;
    bool _fileLoaded = false;
    bool _endedAtEof = false;
    bool _paused = false;
    bool _eofReached = false;
    bool _pausedForCache = false;
    State _state = State::idle;
    std::chrono::milliseconds _position{0};
    std::chrono::milliseconds _duration{0};
    int _videoWidth = 0;
    int _videoHeight = 0;
    double _rate = 1.0;
    double _volume = 100.0;
    QList<MediaAudioTrack> _audioTracks;
    QString _lastError;
};

} // namespace mirelo
