#pragma once

#include "models/video_item.h"

#include <QObject>
#include <QPointer>
#include <chrono>
#include <optional>

class QQuickWindow;

namespace mirelo {

class HeadStartOpener;
class LibraryService;

// Opens the video of `mirelo --play VIDEO_ID` in the window's player page. The page is made with
// the library's own record of the video when it has one, else with YouTube's description of it,
// else with a record of the id alone: the page then says itself when it cannot play it. The
// description and the 360p address are asked at once, and the address opened in a player as
// soon as it comes, all on a thread of their own (`HeadStartOpener`), so that the media is read
// while the window is built; the page opens once both answers are in and takes that player
// (`VideoHeadStart`). Deletes itself once the page is opened or the window has gone.
class StartupPlay : public QObject {
    Q_OBJECT

public:
    // YouTube's description and the address are each waited for this long at most.
    static constexpr std::chrono::milliseconds descriptionTimeLimit{3000};
    // A window not shown yet waits this long at most for the answers, so that its first screen
    // is the page: drawing the main screen first, then the page, takes longer.
    static constexpr std::chrono::milliseconds firstScreenWait{200};

    // Starts finding the video's record and its address.
    StartupPlay(QString videoId, const LibraryService& library, QObject* parent = nullptr);
    ~StartupPlay() override;

    // The window exists: the page opens in it once both answers are in. A window not shown yet
    // waits a little for them, so that the page is what it shows first.
    void openIn(QQuickWindow* window);

private:
    void _openAhead(const QString& videoId, bool describe);
    void _openWhenReady();

    QPointer<HeadStartOpener> _opener;
    std::optional<VideoItem> _video;
    bool _addressSettled = false;
    QPointer<QQuickWindow> _window;
    bool _windowGiven = false;
};

} // namespace mirelo
