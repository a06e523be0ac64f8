#include "startup_play.h"

#include "app_services.h"
#include "core/detached_task.h"
#include "core/endpoints.h"
#include "core/failure.h"
#include "core/log.h"
#include "head_start_opener.h"
#include "player/video_head_start.h"
#include "services/store/library_service.h"
#include "services/youtube/youtube_service.h"

#include <QQuickWindow>

namespace mirelo {

namespace {

std::optional<VideoItem> storedRecord(const LibraryService& library, const QString& videoId) {
    for (const QList<VideoItem>* list : {&library.history(), &library.favorites()}) {
        for (const VideoItem& video : *list) {
            if (video.id == videoId) {
                return video;
            }
        }
    }
    return std::nullopt;
}

} // namespace

StartupPlay::StartupPlay(QString videoId, const LibraryService& library, QObject* parent)
    : QObject(parent) {
    YoutubeServiceOptions options = YoutubeServiceOptions::standard();
    options.requestTimeLimit = descriptionTimeLimit;
    _youtube = std::make_unique<YoutubeService>(options);
    // Asked first, on a thread of its own: the media's opening is the longer way to the first
    // picture, and this thread's event loop waits for the window's first frame.
    _openAhead(videoId);
    if ((_video = storedRecord(library, videoId))) {
        return;
    }
    detached(_findRecord(std::move(videoId)), this, QStringLiteral("Ouverture de la vidéo"));
}

StartupPlay::~StartupPlay() = default;

QCoro::Task<> StartupPlay::_findRecord(QString videoId) {
    QPointer<StartupPlay> self(this);
    VideoItem video;
    try {
        video = co_await _youtube->getVideoDetails(videoId);
    } catch (const std::exception& error) {
        if (!self) {
            co_return;
        }
        Log::line(QStringLiteral("[STARTUP] video %1 not described: %2")
                      .arg(videoId, describeError(error)));
        // The id stands for the title, so that the history never shows a blank entry.
        video.id = videoId;
        video.title = videoId;
        video.thumbnailUrl = Endpoints::forThisProcess().videoThumbnailUrl(videoId);
    }
    if (!self) {
        co_return;
    }
    _video = std::move(video);
    _openWhenReady();
}

void StartupPlay::_openAhead(const QString& videoId) {
    const AppServiceSet& services = AppServices::instance().set();
    if (!services.headStart) {
        _addressSettled = true;
        return;
    }
    new HeadStartOpener(
        videoId, Endpoints::forThisProcess(), descriptionTimeLimit, services.player,
        [this, videoId](QString address, std::unique_ptr<MediaPlayer> player) {
            if (VideoHeadStart* headStart = AppServices::instance().set().headStart) {
                headStart->offer(videoId, std::move(address), std::move(player));
            }
            _addressSettled = true;
            _openWhenReady();
        },
        [this, videoId](const QString& reason) {
            // The page asks again, and says why when it cannot play the video.
            Log::line(
                QStringLiteral("[STARTUP] no 360p address ahead for %1: %2").arg(videoId, reason));
            _addressSettled = true;
            _openWhenReady();
        },
        this);
}

void StartupPlay::openIn(QQuickWindow* window) {
    _window = window;
    _windowGiven = true;
    _openWhenReady();
}

void StartupPlay::_openWhenReady() {
    if (!_windowGiven || !_video || !_addressSettled) {
        return;
    }
    if (_window) {
        QMetaObject::invokeMethod(_window, "openVideo",
                                  Q_ARG(QVariant, QVariant::fromValue(*_video)));
    }
    if (VideoHeadStart* headStart = AppServices::instance().set().headStart) {
        headStart->drop();
    }
    deleteLater();
}

} // namespace mirelo
