/*
 * Builds the bundle of services, tuning and waits that a player page works with, and holds the one
 * process-wide function that makes it. Each request calls that function afresh and returns a
 * value, so replacing the function affects later requests and not the bundles already handed out.
 */
#include "video_player_page_services.h"

#include "components/snack_message_service.h"
#include "screens/screen_youtube_options.h"
#include "services/playback/media_cache_settings_service.h"
#include "services/playback/windows_hd_service.h"
#include "services/recommendations/interest_profile_service.h"
#include "services/store/app_settings_service.h"
#include "services/store/library_service.h"
#include "services/youtube/sponsor_block_service.h"

namespace mirelo {

namespace {
// A function-local static is built on first use, so it does not depend on the initialization order
// of globals elsewhere.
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
    // An empty function stored here would make the next request throw std::bad_function_call.
    maker() = std::move(make);
}

} // namespace mirelo
