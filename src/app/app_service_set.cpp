#include "app_service_set.h"

#include "components/snack_message_service.h"
#include "core/preference_store.h"
#include "player/video_head_start.h"
#include "services/channels/channel_catalog_service.h"
#include "services/google/google_auth_service.h"
#include "services/google/google_oauth_config_service.h"
#include "services/playback/media_cache_settings_service.h"
#include "services/playback/windows_hd_service.h"
#include "services/recommendations/interest_profile_service.h"
#include "services/recommendations/preferred_language_service.h"
#include "services/recommendations/radar_service.h"
#include "services/store/app_settings_service.h"
#include "services/store/hidden_channels_service.h"
#include "services/store/library_service.h"
#include "services/store/memory_backup_service.h"
#include "services/youtube/channel_preview_metadata_service.h"
#include "services/youtube/sponsor_block_service.h"
#include "services/youtube/windows_channel_video_catalog_service.h"

#include <QDesktopServices>

namespace mirelo {
namespace {

// The process's sign-in: the process's Google hosts and the user's default browser.
GoogleAuthService& processGoogleAuth() {
    static GoogleAuthService service(GoogleOauthConfigService::instance(), [] {
        GoogleAuthOptions options;
        options.endpoints = Endpoints::forThisProcess();
        options.openBrowser = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
        return options;
    }());
    return service;
}

// The process's Radar: the real hosts, the library and the young-audience setting.
RadarService& processRadar() {
    static RadarService service(
        PreferenceStore::instance(), LibraryService::instance(), HiddenChannelsService::instance(),
        [] {
            RadarServiceOptions options;
            options.youtube = YoutubeServiceOptions::standard();
            options.youngAudienceLevel = [] {
                return YoungAudienceFilter::levelFromSetting(
                    AppSettingsService::instance().youngAudienceFilterLevel());
            };
            return options;
        }());
    return service;
}

VideoHeadStart& processHeadStart() {
    static VideoHeadStart headStart;
    return headStart;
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
    set.memoryBackup = &MemoryBackupService::instance();
    set.snacks = &SnackMessageService::instance();
    set.hd = &WindowsHdService::instance();
    set.sponsorBlock = &SponsorBlockService::instance();
    set.googleOauthConfig = &GoogleOauthConfigService::instance();
    set.googleAuth = &processGoogleAuth();
    set.radar = &processRadar();
    set.channelPreviews = &ChannelPreviewMetadataService::instance();
    set.channelCatalog = &ChannelCatalogService::instance();
    set.videoCatalogue = &WindowsChannelVideoCatalogService::instance();
    set.headStart = &processHeadStart();
    set.youtube = YoutubeServiceOptions::standard();
    return set;
}

void AppServiceSet::fillMissingFrom(const AppServiceSet& other) {
    const auto fill = [](auto*& mine, auto* theirs) {
        if (!mine) {
            mine = theirs;
        }
    };
    fill(library, other.library);
    fill(settings, other.settings);
    fill(hiddenChannels, other.hiddenChannels);
    fill(interests, other.interests);
    fill(preferredLanguage, other.preferredLanguage);
    fill(mediaCache, other.mediaCache);
    fill(memoryBackup, other.memoryBackup);
    fill(snacks, other.snacks);
    fill(hd, other.hd);
    fill(sponsorBlock, other.sponsorBlock);
    fill(radar, other.radar);
    fill(channelPreviews, other.channelPreviews);
    fill(googleOauthConfig, other.googleOauthConfig);
    fill(googleAuth, other.googleAuth);
    fill(channelCatalog, other.channelCatalog);
    fill(videoCatalogue, other.videoCatalogue);
    fill(headStart, other.headStart);
}

} // namespace mirelo
