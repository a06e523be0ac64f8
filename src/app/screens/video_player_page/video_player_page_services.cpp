#include "video_player_page_services.h"

#include "screens/screen_youtube_options.h"
#include "services/app_settings_service.h"
#include "services/interest_profile_service.h"
#include "services/library_service.h"
#include "services/media_cache_settings_service.h"
#include "services/snack_message_service.h"
#include "services/sponsor_block_service.h"
#include "services/windows_hd_service.h"

namespace mirelo {

namespace {
std::function<VideoPlayerPageServices()>& maker() {
    static std::function<VideoPlayerPageServices()> make = &VideoPlayerPageServices::standard;
    return make;
}
} // namespace

VideoPlayerPageServices VideoPlayerPageServices::standard() {
    VideoPlayerPageServices services;
    services.youtube = screenYoutubeOptions();
    services.library = &LibraryService::instance();
    services.settings = &AppSettingsService::instance();
    services.mediaCache = &MediaCacheSettingsService::instance();
    services.hd = &WindowsHdService::instance();
    services.sponsorBlock = &SponsorBlockService::instance();
    services.interests = &InterestProfileService::instance();
    services.snacks = &SnackMessageService::instance();
    return services;
}

VideoPlayerPageServices screenPlayerPageServices() {
    return maker()();
}

void setScreenPlayerPageServices(std::function<VideoPlayerPageServices()> make) {
    maker() = std::move(make);
}

} // namespace mirelo
