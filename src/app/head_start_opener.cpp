#include "head_start_opener.h"

#include "core/detached_task.h"
#include "core/failure.h"

#include <QPointer>

namespace mirelo {

namespace {

// A player on its way to the thread that made the opener: dropped with the last copy of the
// message that carries it, unless taken.
struct PlayerInTransit {
    std::unique_ptr<MediaPlayer> player;
};

using WorkDone =
    std::function<void(QString address, std::shared_ptr<PlayerInTransit> player, QString failure)>;

// Lives on the opening thread, where it makes its web client and the player.
class OpeningWork : public QObject {
public:
    OpeningWork(QString videoId, YoutubeServiceOptions options, MediaPlayerTuning tuning,
                QThread* handOverTo)
        : _videoId(std::move(videoId)), _options(std::move(options)), _tuning(std::move(tuning)),
          _handOverTo(handOverTo) {}

    // Calls `done` with the player already moved to the hand-over thread, or with the failure.
    QCoro::Task<> run(WorkDone done) {
        QPointer<OpeningWork> self(this);
        _youtube = std::make_unique<YoutubeService>(_options);
        QString address;
        QString failure;
        try {
            address = co_await _youtube->getPlayableMuxedUrl(_videoId);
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
        done(std::move(address), std::move(transit), std::move(failure));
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
                                 Opened opened, Failed failed, QObject* parent)
    : QObject(parent) {
    YoutubeServiceOptions options;
    options.endpoints = std::move(endpoints);
    options.requestTimeLimit = timeLimit;
    auto* work =
        new OpeningWork(std::move(videoId), std::move(options), std::move(tuning), thread());
    work->moveToThread(&_thread);
    connect(&_thread, &QThread::finished, work, &QObject::deleteLater);
    WorkDone done = [this, opened = std::move(opened), failed = std::move(failed)](
                        QString address, std::shared_ptr<PlayerInTransit> transit,
                        QString failure) {
        // On the opening thread, which ends once this returns; the destructor waits for that,
        // so this object still exists here.
        QMetaObject::invokeMethod(this, [opened, failed, address, transit, failure] {
            if (transit->player) {
                opened(address, std::move(transit->player));
            } else {
                failed(failure);
            }
        });
        _thread.quit();
    };
    QMetaObject::invokeMethod(work, [work, done = std::move(done)] {
        detached(work->run(done), work, QStringLiteral("Ouverture de la vidéo"));
    });
    _thread.start();
}

HeadStartOpener::~HeadStartOpener() {
    _thread.quit();
    _thread.wait();
}

} // namespace mirelo
