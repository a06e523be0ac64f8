#pragma once

#include "models/video_item.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <chrono>
#include <memory>
#include <optional>

class QQuickWindow;

namespace mirelo {

class LibraryService;
class YoutubeService;

// Opens the video of `mirelo --play VIDEO_ID` in the window's player page. The page is made with
// the library's own record of the video when it has one, else with YouTube's description of it
// (asked at once, so that it is usually there by the first frame), else with a record of the id
// alone: the page then says itself when it cannot play it. The 360p address is asked at once too,
// and opened in a player as soon as it comes, both on a thread of their own
// (`HeadStartOpener`), so that the media is read while the window and the page are built; the
// page opens once both answers are in and takes that player (`VideoHeadStart`). Deletes itself
// once the page is opened or the window has gone.
class StartupPlay : public QObject {
    Q_OBJECT

public:
    // YouTube's description is waited for this long at most.
    static constexpr std::chrono::milliseconds descriptionTimeLimit{3000};

    // Starts finding the video's record.
    StartupPlay(QString videoId, const LibraryService& library, QObject* parent = nullptr);
    ~StartupPlay() override;

    // The window shows its main screen: the page opens in it as soon as the record is known.
    void openIn(QQuickWindow* window);

private:
    QCoro::Task<> _findRecord(QString videoId);
    void _openAhead(const QString& videoId);
    void _openWhenReady();

    std::unique_ptr<YoutubeService> _youtube;
    std::optional<VideoItem> _video;
    bool _addressSettled = false;
    QPointer<QQuickWindow> _window;
    bool _windowGiven = false;
};

} // namespace mirelo
