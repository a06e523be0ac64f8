#pragma once

#include "services/playback/media_cache_settings_service.h"

#include <QtQml/qqml.h>

namespace mirelo {

// Services of the library without screens, made known to QML where screens reach them.
struct MediaCacheSettingsServiceForeign {
    Q_GADGET
    QML_FOREIGN(mirelo::MediaCacheSettingsService)
    QML_NAMED_ELEMENT(MediaCacheSettingsService)
    QML_UNCREATABLE("reached through AppServices")
};

} // namespace mirelo
