// Runs the OAuth configuration against whatever credential store the D-Bus session offers and
// prints what happened as one JSON line: lets a test put it on a bus without a Secret Service.
#include "core/failure.h"
#include "core/json.h"
#include "core/preference_store.h"
#include "services/google/credential_store.h"
#include "services/google/google_oauth_config_service.h"

#include <QCoreApplication>
#include <iostream>

using namespace mirelo;

namespace {

QCoro::Task<std::optional<QString>> failureMessage(QCoro::Task<> task) {
    try {
        co_await std::move(task);
    } catch (const Failure& failure) {
        co_return failure.message();
    }
    co_return std::nullopt;
}

Json text(const std::optional<QString>& value) {
    return value ? Json(stdString(*value)) : Json(nullptr);
}

} // namespace

// Arguments: the database path, the credential store service name, the client id and secret.
int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 5) {
        return 2;
    }
    PreferenceStore store(arguments[1]);
    CredentialStore credentials(arguments[2]);
    GoogleOauthConfigService config(store, credentials, GoogleOauthBuildDefaults{});
    Json result;
    result["initializeFailure"] = text(QCoro::waitFor(failureMessage(config.initialize())));
    result["secretFailure"] = text(QCoro::waitFor(failureMessage(config.ensureSecretLoaded())));
    result["saveFailure"] =
        text(QCoro::waitFor(failureMessage(config.saveWindows(arguments[3], arguments[4]))));
    result["desktopClientId"] = stdString(config.config().desktopClientId);
    result["desktopClientSecret"] = stdString(config.config().desktopClientSecret);
    std::cout << result.dump() << std::endl;
    return 0;
}
