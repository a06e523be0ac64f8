#include "app_service_set.h"

#include "components/snack_message_service.h"
#include "services/playback/media_cache_settings_service.h"
#include "services/playback/windows_hd_service.h"
#include "services/recommendations/interest_profile_service.h"
#include "services/recommendations/preferred_language_service.h"
#include "services/store/app_settings_service.h"
#include "services/store/hidden_channels_service.h"
#include "services/store/library_service.h"
#include "services/youtube/sponsor_block_service.h"

namespace mirelo {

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
    set.youtube = YoutubeServiceOptions::standard();
    return set;
}

} // namespace mirelo
