#pragma once

#include "app_services.h"
#include "screens/player_page_fixture.h"
#include "services/google/credential_store.h"
#include "services/google/google_auth_service.h"
#include "services/google/google_oauth_config_service.h"
#include "startup.h"
#include "support/quick_items.h"

#include <QQmlApplicationEngine>
#include <QTemporaryDir>

namespace mirelo::test {

// The whole application in this process, its player pages talking to the fakes of
// PlayerPageFixture: a test opens a video the way a card does and drives the real window.
class PlayerScreenFixture : public PlayerPageFixture {
public:
    PlayerScreenFixture() {
        qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
        qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
    }

    ~PlayerScreenFixture() { AppServices::instance().useStandard(); }

    // Starts the application in a window of `width` x `height` and opens the player page of
    // `item` on top of the main screen; gives the page's state.
    VideoPlayerPageState* openPlayer(const VideoItem& item, int width = 1280, int height = 800) {
        prepareProcess();
        AppServiceSet screenServices = services();
        screenServices.googleOauthConfig = &googleOauthConfig;
        screenServices.googleAuth = &googleAuth;
        if (adjustServices) {
            adjustServices(screenServices);
        }
        // The screens under the player (home, subscriptions...) use the process's own.
        screenServices.fillMissingFrom(AppServiceSet::standard());
        AppServices::instance().use(std::move(screenServices));
        initializeServices();
        window = showRootApplication(engine);
        EXPECT_NE(window, nullptr);
        if (!window) {
            return nullptr;
        }
        EXPECT_TRUE(resizeTo(*window, width, height));
        EXPECT_TRUE(exposed(*window));
        QMetaObject::invokeMethod(visibleItem(*window, "mainScreen"), "openVideo",
                                  Q_ARG(QVariant, QVariant::fromValue(item)));
        EXPECT_TRUE(stackSettlesAt(*window, 2));
        QQuickItem* page = visibleItem(*window, "videoPlayerPage");
        EXPECT_NE(page, nullptr);
        return page ? qobject_cast<VideoPlayerPageState*>(
                          page->property("pageState").value<QObject*>())
                    : nullptr;
    }

    // The main screen builds every tab: the subscriptions tab, signed out, asks these. Nothing
    // here reads the credential store.
    CredentialStore credentials{QStringLiteral("Mirelo-test-player-screen")};
    GoogleOauthConfigService googleOauthConfig{*store, credentials, GoogleOauthBuildDefaults{}};
    GoogleAuthService googleAuth{googleOauthConfig, GoogleAuthOptions{}};
    // Changes the set the screens are built with, applied when the application starts.
    std::function<void(AppServiceSet&)> adjustServices;
    QTemporaryDir home;
    QQmlApplicationEngine engine;
    QQuickWindow* window = nullptr;
};

} // namespace mirelo::test
