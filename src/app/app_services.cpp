#include "app_services.h"

#include "components/qml_singleton.h"
#include "services/playback/media_cache_settings_service.h"
#include "services/store/app_settings_service.h"
#include "services/store/library_service.h"

namespace mirelo {

AppServices& AppServices::instance() {
    static AppServices services;
    return services;
}

AppServices* AppServices::create(QQmlEngine*, QJSEngine*) {
    return qmlSingleton(instance());
}

void AppServices::use(AppServiceSet set) {
    _set = std::move(set);
}

const AppServiceSet& AppServices::set() {
    if (!_set) {
        _set = AppServiceSet::standard();
    }
    return *_set;
}

void AppServices::initialize() {
    const AppServiceSet& services = set();
    services.library->initialize();
    services.settings->initialize();
    // Loading reads only the store's memory copy: the task has ended when the call returns.
    services.mediaCache->ensureInitialized();
}

} // namespace mirelo
