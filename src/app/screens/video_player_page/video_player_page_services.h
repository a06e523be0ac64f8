#pragma once

#include "player/media_player.h"
#include "services/youtube/youtube_service.h"

#include <chrono>
#include <functional>

namespace mirelo {

class AppSettingsService;
class InterestProfileService;
class LibraryService;
class MediaCacheSettingsService;
class SnackMessageService;
class SponsorBlockService;
class WindowsHdService;

// The waits of the player page. Tests shorten them; the product keeps these values.
struct VideoPlayerPageTiming {
    std::chrono::milliseconds muxedLimit{3000};
    std::chrono::milliseconds mediaReadyLimit{10000};
    std::chrono::milliseconds seekConfirmLimit{3000};
    std::chrono::milliseconds seekRetryPause{350};
    std::chrono::milliseconds bufferPoll{120};
    std::chrono::milliseconds prebufferLimit{45000};
    std::chrono::milliseconds expectedHeightLimit{30000};
    std::chrono::milliseconds loadingWaitStep{50};
    int loadingWaitSteps = 100;
    std::chrono::milliseconds audioDiscoveryLimit{15000};
};

// Everything a player page reads or calls beyond what it owns.
struct VideoPlayerPageServices {
    YoutubeServiceOptions youtube;
    LibraryService* library = nullptr;
    AppSettingsService* settings = nullptr;
    MediaCacheSettingsService* mediaCache = nullptr;
    WindowsHdService* hd = nullptr;
    SponsorBlockService* sponsorBlock = nullptr;
    InterestProfileService* interests = nullptr;
    SnackMessageService* snacks = nullptr;
    MediaPlayerTuning player;
    VideoPlayerPageTiming timing;

    // The process's services and the real hosts.
    static VideoPlayerPageServices standard();
};

// What pages built from QML get: the standard services, unless a test that runs the whole
// application pointed them at its fakes before opening the first player.
VideoPlayerPageServices screenPlayerPageServices();
void setScreenPlayerPageServices(std::function<VideoPlayerPageServices()> make);

} // namespace mirelo
