#include "startup_play.h"

#include "app_services.h"
#include "core/endpoints.h"
#include "core/log.h"
#include "head_start_opener.h"
#include "player/video_head_start.h"
#include "services/store/library_service.h"

#include <QCoreApplication>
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
    : QObject(parent), _video(storedRecord(library, videoId)) {
    _openAhead(videoId, !_video);
}

StartupPlay::~StartupPlay() = default;

void StartupPlay::_openAhead(const QString& videoId, bool describe) {
    HeadStartOpener::Described described;
    if (describe) {
        described = [this, videoId](std::optional<VideoItem> video, const QString& failure) {
            if (!video) {
                Log::line(
                    QStringLiteral("[STARTUP] video %1 not described: %2").arg(videoId, failure));
                // The id stands for the title, so that the history never shows a blank entry.
                video.emplace();
                video->id = videoId;
                video->title = videoId;
                video->thumbnailUrl = Endpoints::forThisProcess().videoThumbnailUrl(videoId);
            }
            _video = std::move(video);
            _openWhenReady();
        };
    }
    _opener = new HeadStartOpener(
        videoId, Endpoints::forThisProcess(), descriptionTimeLimit,
        AppServices::instance().set().player,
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
        std::move(described), this);
}

void StartupPlay::openIn(QQuickWindow* window) {
    if (_opener && !window->isVisible()) {
        _opener->waitForAnswers(firstScreenWait);
        // Taken now: this thread's event loop may not run yet.
        QCoreApplication::sendPostedEvents(_opener, QEvent::MetaCall);
    }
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
