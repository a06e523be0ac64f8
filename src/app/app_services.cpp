#include "app_services.h"

#include "components/qml_singleton.h"
#include "components/snack_message_service.h"
#include "core/detached_task.h"
#include "core/log.h"
#include "services/google/google_auth_service.h"
#include "services/playback/media_cache_settings_service.h"
#include "services/store/app_settings_service.h"
#include "services/store/library_service.h"

namespace mirelo {
namespace {

// Loading reads only the client ids; the credential store is not asked for the secret before
// the first frame. It is asked at once only to take a secret an earlier version left in the
// preferences; when it cannot, start-up goes on without the secret and the failure is logged.
QCoro::Task<> loadGoogleConfiguration(GoogleAuthService* googleAuth) {
    try {
        co_await googleAuth->initialize();
    } catch (const std::exception& error) {
        Log::line(
            QStringLiteral("[GOOGLE-AUTH] configuration not loaded: %1").arg(describeError(error)));
    }
}

} // namespace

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
    // A task nobody awaits that fails is told to the person, not only logged.
    connect(&DetachedTaskFailures::instance(), &DetachedTaskFailures::failed, this,
            [this](const QString&, const QString& message) {
                if (SnackMessageService* snacks = set().snacks) {
                    snacks->show(message);
                }
            });
    // No Google session is restored: every start is signed out. Sets made by tests for other
    // screens may leave the Google services out.
    if (services.googleAuth) {
        QCoro::waitFor(loadGoogleConfiguration(services.googleAuth));
    }
}

} // namespace mirelo
