#pragma once

#include "app_services.h"
#include "screens/player_page_fixture.h"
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
        if (adjustServices) {
            adjustServices(screenServices);
        }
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

    // Changes the set the screens are built with, applied when the application starts.
    std::function<void(AppServiceSet&)> adjustServices;
    QTemporaryDir home;
    QQmlApplicationEngine engine;
    QQuickWindow* window = nullptr;
};

} // namespace mirelo::test
