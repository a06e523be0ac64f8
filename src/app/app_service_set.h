#pragma once

#include "player/media_player.h"
#include "screens/video_player_page/video_player_page_timing.h"
#include "services/youtube/youtube_service.h"

namespace mirelo {

class AppSettingsService;
class ChannelPreviewMetadataService;
class ChannelCatalogService;
class GoogleAuthService;
class GoogleOauthConfigService;
class HiddenChannelsService;
class InterestProfileService;
class LibraryService;
class MediaCacheSettingsService;
class MemoryBackupService;
class PreferredLanguageService;
class RadarService;
class SnackMessageService;
class SponsorBlockService;
class VideoHeadStart;
class WindowsChannelVideoCatalogService;
class WindowsHdService;

// Everything screens are built with: the process services, the options of the YoutubeService
// each screen makes for itself, and the waits. A test that drives screens against its fakes
// builds its own set; the product uses standard().
struct AppServiceSet {
    LibraryService* library = nullptr;
    AppSettingsService* settings = nullptr;
    HiddenChannelsService* hiddenChannels = nullptr;
    InterestProfileService* interests = nullptr;
    PreferredLanguageService* preferredLanguage = nullptr;
    MediaCacheSettingsService* mediaCache = nullptr;
    MemoryBackupService* memoryBackup = nullptr;
    SnackMessageService* snacks = nullptr;
    WindowsHdService* hd = nullptr;
    SponsorBlockService* sponsorBlock = nullptr;
    RadarService* radar = nullptr;
    ChannelPreviewMetadataService* channelPreviews = nullptr;
    GoogleOauthConfigService* googleOauthConfig = nullptr;
    GoogleAuthService* googleAuth = nullptr;
    // The ranking of the channels the user watches, and yt-dlp's channel catalogues.
    ChannelCatalogService* channelCatalog = nullptr;
    WindowsChannelVideoCatalogService* videoCatalogue = nullptr;
    // The video `mirelo --play` started before its page, for the next player page.
    VideoHeadStart* headStart = nullptr;
    YoutubeServiceOptions youtube;
    MediaPlayerTuning player;
    VideoPlayerPageTiming playerPageTiming;

    // The process's services and hosts.
    static AppServiceSet standard();

    // Gives every service this set leaves out the one of `other`: a set made for a few screens
    // (a test's) still serves every screen the window builds.
    void fillMissingFrom(const AppServiceSet& other);
};

} // namespace mirelo
