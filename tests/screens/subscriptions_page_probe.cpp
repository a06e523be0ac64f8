// Saves an OAuth client through the subscriptions tab's state against whatever credential store
// the D-Bus session offers, and prints what the tab then shows as one JSON line: lets a test put
// it on a bus without a Secret Service.
#include "components/snack_message_service.h"
#include "core/json.h"
#include "core/preference_store.h"
#include "screens/subscriptions_page/subscriptions_page_state.h"
#include "services/google/credential_store.h"
#include "services/google/google_auth_service.h"
#include "services/google/google_oauth_config_service.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <iostream>

using namespace mirelo;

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
    GoogleAuthService auth(config, GoogleAuthOptions{});
    SnackMessageService snacks(nullptr);
    SubscriptionsPageState page(auth, snacks, Endpoints{});

    QEventLoop saved;
    QObject::connect(&page, &SubscriptionsPageState::busyChanged, &saved, [&] {
        if (!page.isBusy()) {
            saved.quit();
        }
    });
    QTimer::singleShot(std::chrono::seconds(60), &saved, &QEventLoop::quit);
    page.saveConfiguration(arguments[3], arguments[4]);
    if (page.isBusy()) {
        saved.exec();
    }
    Json result;
    result["busy"] = page.isBusy();
    result["errorMessage"] = stdString(page.errorMessage());
    result["configured"] = page.isConfigured();
    result["snack"] = snacks.visible() ? Json(stdString(snacks.text())) : Json(nullptr);
    std::cout << result.dump() << std::endl;
    return 0;
}
