#include "app_service_set.h"

#include "components/snack_message_service.h"
#include "services/channels/channel_catalog_service.h"
#include "services/google/google_auth_service.h"
#include "services/google/google_oauth_config_service.h"
#include "services/playback/media_cache_settings_service.h"
#include "services/playback/windows_hd_service.h"
#include "services/recommendations/interest_profile_service.h"
#include "services/recommendations/preferred_language_service.h"
#include "services/store/app_settings_service.h"
#include "services/store/hidden_channels_service.h"
#include "services/store/library_service.h"
#include "services/youtube/sponsor_block_service.h"
#include "services/youtube/windows_channel_video_catalog_service.h"

#include <QDesktopServices>

namespace mirelo {
namespace {

// The process's sign-in: the real Google hosts and the user's default browser.
GoogleAuthService& processGoogleAuth() {
    static GoogleAuthService service(GoogleOauthConfigService::instance(), [] {
        GoogleAuthOptions options;
        options.openBrowser = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
        return options;
    }());
    return service;
}

} // namespace

AppServiceSet AppServiceSet::standard() {
    AppServiceSet set;
    set.library = &LibraryService::instance();
    set.settings = &AppSettingsService::instance();
    set.hiddenChannels = &HiddenChannelsService::instance();
    set.interests = &InterestProfileService::instance();
    set.preferredLanguage = &PreferredLanguageService::instance();
    set.mediaCache = &MediaCacheSettingsService::instance();
    set.snacks = &SnackMessageService::instance();
    set.hd = &WindowsHdService::instance();
    set.sponsorBlock = &SponsorBlockService::instance();
    set.googleOauthConfig = &GoogleOauthConfigService::instance();
    set.googleAuth = &processGoogleAuth();
    set.channelCatalog = &ChannelCatalogService::instance();
    set.videoCatalogue = &WindowsChannelVideoCatalogService::instance();
    set.youtube = YoutubeServiceOptions::standard();
    return set;
}

} // namespace mirelo
