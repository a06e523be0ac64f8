#pragma once

#include "fakes/fake_google.h"
#include "google/secret_service_session.h"
#include "google/test_browser.h"
#include "services/google/google_auth_service.h"
#include "services/google/google_oauth_config_service.h"
#include "support/qt_printers.h"
#include "support/task_outcome.h"
#include "support/temp_store.h"

#include <QDateTime>
#include <memory>

namespace mirelo::test {

inline const QString testClientId =
    QStringLiteral("123456789012-mirelotestclient.apps.googleusercontent.com");
inline const QString testClientSecret = QStringLiteral("GOCSPX-Mirelo-test-client-secret-5e7a");

// One signed-out application against the fake Google: its preference store on disk, the test
// session's Secret Service, a browser that answers for the user and a clock the test moves.
struct GoogleHarness {
    // `bodies`: the folder of the answers the fake Google serves.
    explicit GoogleHarness(std::optional<QString> secret = testClientSecret,
                           const QString& bodies = QStringLiteral(MIRELO_FIXTURES_DIR "/google"))
        : config(*store, *credentials, GoogleOauthBuildDefaults{}), google(bodies),
          auth(std::make_unique<GoogleAuthService>(config, options())) {
        credentials.willUse(GoogleOauthConfigService::desktopClientSecretEntry);
        google.clientId = testClientId;
        google.clientSecret = secret;
        configure(testClientId, secret.value_or(QString()));
    }

    GoogleAuthOptions options() {
        GoogleAuthOptions options;
        options.endpoints = google.endpoints();
        options.openBrowser = browser.opener();
        options.redirectWait = std::chrono::seconds(10);
        options.clock = [this] { return now; };
        return options;
    }

    // Starts over with a service built with `changed` options (the sign-in's time limit...).
    void rebuild(const std::function<void(GoogleAuthOptions&)>& change) {
        GoogleAuthOptions changed = options();
        change(changed);
        auth = std::make_unique<GoogleAuthService>(config, changed);
    }

    void configure(const QString& id, const QString& secret) {
        const auto failure = failureOf(auth->saveWindowsConfiguration(id, secret));
        if (failure) {
            throw *failure;
        }
    }

    Outcome<GoogleSession> signIn() { return runToEnd(auth->signIn()); }
    Outcome<QString> accessToken() { return runToEnd(auth->getAccessToken()); }

    TempStore store;
    ScratchCredentials credentials;
    GoogleOauthConfigService config;
    TestBrowser browser;
    FakeGoogle google;
    QDateTime now = QDateTime(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC);
    std::unique_ptr<GoogleAuthService> auth;
};

} // namespace mirelo::test
