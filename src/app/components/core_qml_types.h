#pragma once

#include "services/google/google_auth_service.h"
#include "services/google/google_oauth_config_service.h"
#include "services/playback/media_cache_settings_service.h"
#include "services/store/hidden_channels_service.h"
#include "services/store/library_service.h"

#include <QtQml/qqml.h>

namespace mirelo {

// Services of the library without screens, made known to QML where screens reach them.
struct MediaCacheSettingsServiceForeign {
    Q_GADGET
    QML_FOREIGN(mirelo::MediaCacheSettingsService)
    QML_NAMED_ELEMENT(MediaCacheSettingsService)
    QML_UNCREATABLE("reached through AppServices")
};

struct GoogleAuthServiceForeign {
    Q_GADGET
    QML_FOREIGN(mirelo::GoogleAuthService)
    QML_NAMED_ELEMENT(GoogleAuthService)
    QML_UNCREATABLE("reached through AppServices")
};

struct GoogleOauthConfigServiceForeign {
    Q_GADGET
    QML_FOREIGN(mirelo::GoogleOauthConfigService)
    QML_NAMED_ELEMENT(GoogleOauthConfigService)
    QML_UNCREATABLE("reached through AppServices")
};

struct LibraryServiceForeign {
    Q_GADGET
    QML_FOREIGN(mirelo::LibraryService)
    QML_NAMED_ELEMENT(LibraryService)
    QML_UNCREATABLE("reached through AppServices")
};

struct HiddenChannelsServiceForeign {
    Q_GADGET
    QML_FOREIGN(mirelo::HiddenChannelsService)
    QML_NAMED_ELEMENT(HiddenChannelsService)
    QML_UNCREATABLE("reached through AppServices")
};

} // namespace mirelo
