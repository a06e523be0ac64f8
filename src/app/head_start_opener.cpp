#include "head_start_opener.h"

#include "core/detached_task.h"
#include "core/failure.h"
#include "player/libmpv.h"

#include <QDeadlineTimer>
#include <QPointer>

namespace mirelo {

namespace {

// A player on its way to the thread that made the opener: dropped with the last copy of the
// message that carries it, unless taken.
struct PlayerInTransit {
    std::unique_ptr<MediaPlayer> player;
};

// What the opening thread hands over, each called there.
struct WorkHandOver {
    std::function<void(QString address, std::shared_ptr<PlayerInTransit> player, QString failure)>
        opened;
    // Empty when the description is not wanted.
    std::function<void(std::optional<VideoItem> video, QString failure)> described;
    std::function<void()> finished;
};

// Lives on the opening thread, where it makes its web client and the player.
class OpeningWork : public QObject {
public:
    OpeningWork(QString videoId, YoutubeServiceOptions options, MediaPlayerTuning tuning,
                QThread* handOverTo)
        : _videoId(std::move(videoId)), _options(std::move(options)), _tuning(std::move(tuning)),
          _handOverTo(handOverTo) {}

    // Hands over the player, already moved to the hand-over thread, or the failure; then the
    // description when wanted.
    QCoro::Task<> run(WorkHandOver handOver) {
        QPointer<OpeningWork> self(this);
        _youtube = std::make_unique<YoutubeService>(_options);
        // Both requests are sent before either answer is awaited.
        QCoro::Task<QString> addressAnswer = _youtube->getPlayableMuxedUrl(_videoId);
        std::optional<QCoro::Task<VideoItem>> descriptionAnswer;
        if (handOver.described) {
            descriptionAnswer.emplace(_youtube->getVideoDetails(_videoId));
        }
        loadLibmpv();
        QString address;
        QString failure;
        try {
            address = co_await std::move(addressAnswer);
        } catch (const std::exception& error) {
            failure = describeError(error);
        }
        if (!self) {
            co_return;
        }
        auto transit = std::make_shared<PlayerInTransit>();
        if (failure.isEmpty()) {
            transit->player = std::make_unique<MediaPlayer>(_tuning);
            transit->player->openAhead(MediaOpenRequest{address, {}, {}, false});
            transit->player->moveToThread(_handOverTo);
        }
        handOver.opened(std::move(address), std::move(transit), std::move(failure));
        if (descriptionAnswer) {
            std::optional<VideoItem> video;
            QString why;
            try {
                video = co_await std::move(*descriptionAnswer);
            } catch (const std::exception& error) {
                why = describeError(error);
            }
            if (!self) {
                co_return;
            }
            handOver.described(std::move(video), std::move(why));
        }
        handOver.finished();
    }

private:
    QString _videoId;
    YoutubeServiceOptions _options;
    MediaPlayerTuning _tuning;
    QThread* _handOverTo;
    std::unique_ptr<YoutubeService> _youtube;
};

} // namespace

HeadStartOpener::HeadStartOpener(QString videoId, Endpoints endpoints,
                                 std::chrono::milliseconds timeLimit, MediaPlayerTuning tuning,
                                 Opened opened, Failed failed, Described described, QObject* parent)
    : QObject(parent) {
    YoutubeServiceOptions options;
    options.endpoints = std::move(endpoints);
    options.requestTimeLimit = timeLimit;
    auto* work =
        new OpeningWork(std::move(videoId), std::move(options), std::move(tuning), thread());
    work->moveToThread(&_thread);
    connect(&_thread, &QThread::finished, work, &QObject::deleteLater);
    // Each runs on the opening thread, which ends once `finished` returns; the destructor waits
    // for that, so this object still exists there.
    WorkHandOver handOver;
    handOver.opened = [this, opened = std::move(opened), failed = std::move(failed)](
                          QString address, std::shared_ptr<PlayerInTransit> transit,
                          QString failure) {
        QMetaObject::invokeMethod(this, [opened, failed, address, transit, failure] {
            if (transit->player) {
                opened(address, std::move(transit->player));
            } else {
                failed(failure);
            }
        });
        _answerHandedOver();
    };
    if (described) {
        ++_answersDue;
        handOver.described = [this, described = std::move(described)](
                                 std::optional<VideoItem> video, QString failure) {
            QMetaObject::invokeMethod(this,
                                      [described, video, failure] { described(video, failure); });
            _answerHandedOver();
        };
    }
    handOver.finished = [this] { _thread.quit(); };
    QMetaObject::invokeMethod(work, [work, handOver = std::move(handOver)] {
        detached(work->run(handOver), work, QStringLiteral("Ouverture de la vidéo"));
    });
    _thread.start();
}

HeadStartOpener::~HeadStartOpener() {
    _thread.quit();
    _thread.wait();
}

void HeadStartOpener::waitForAnswers(std::chrono::milliseconds limit) {
    const QDeadlineTimer deadline(limit);
    const QMutexLocker locker(&_lock);
    while (_answersDue > 0) {
        if (!_answered.wait(&_lock, deadline)) {
            return;
        }
    }
}

void HeadStartOpener::_answerHandedOver() {
    const QMutexLocker locker(&_lock);
    --_answersDue;
    _answered.wakeAll();
}

} // namespace mirelo
