#include "components/snack_message_service.h"
#include "core/preference_store.h"
#include "mirelo_app.h"
#include "services/store/app_settings_service.h"
#include "services/store/library_service.h"
#include "startup.h"
#include "startup_warm_up.h"
#include "support/quick_items.h"
#include "support/screenshots.h"
#include "theme/icon_font.h"
#include "ui/fake_youtube_radar.h"

#include <QFile>
#include <QFontDatabase>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QRawFont>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace mirelo;
using mirelo::test::eventually;
using mirelo::test::exposed;
using mirelo::test::FakeYoutubeRadar;
using mirelo::test::framesSettle;
using mirelo::test::takeScreenshot;
using mirelo::test::visibleItem;
using namespace std::chrono_literals;

namespace {

QString storedHistory() {
    return QStringLiteral(
        R"([{"id":"v1","title":"Premier","author":"A","thumbnailUrl":"","durationSeconds":65},)"
        R"({"id":"v2","title":"Second","author":"B","thumbnailUrl":"","durationSeconds":null}])");
}

// Items are searched through the visual tree: StackView does not make its pages QObject children.
QQuickItem* findItem(QQuickItem* root, const QString& name) {
    if (root->objectName() == name) {
        return root;
    }
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = findItem(child, name)) {
            return found;
        }
    }
    return nullptr;
}

QQuickItem* item(QQuickWindow& window, const char* name) {
    QQuickItem* found = findItem(window.contentItem(), QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

bool resizeTo(QQuickWindow& window, int width, int height) {
    window.resize(width, height);
    return eventually([&] {
        return window.width() == width && window.height() == height &&
               item(window, "mainScreen")->width() == width;
    });
}

void clickItem(QQuickWindow& window, QQuickItem* target) {
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
}

// The title of a tab whose screen does not exist yet, or the object name of the screen a tab
// holds or is.
QString visibleTab(QQuickWindow& window) {
    for (QQuickItem* tab : item(window, "tabStack")->childItems()) {
        if (tab->isVisible()) {
            if (QQuickItem* title = findItem(tab, "tabTitle")) {
                return title->property("text").toString();
            }
            if (!tab->objectName().isEmpty()) {
                return tab->objectName(); // a screen built with the main screen
            }
            return tab->childItems().isEmpty() ? QString()
                                               : tab->childItems().constFirst()->objectName();
        }
    }
    return {};
}

// The process's own services, but for the Radar (see FakeYoutubeRadar).
class MainScreen : public ::testing::Test {
protected:
    FakeYoutubeRadar radar;
};

} // namespace

// The real start-up in this process: services read a stored history, the root application
// shows the main screen, and the layouts are drawn and photographed at both sizes.
TEST_F(MainScreen, StartsWithStoredDataAndDrawsBothLayouts) {
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    prepareProcess();
    {
        PreferenceStore seed(
            QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
            "/preferences.sqlite");
        seed.setText("mirelo.history.v1", storedHistory());
        seed.setText("mirelo.settings.appearance_mode.v1", "light");
    }
    StartupWarmUp warmUp;
    radar.useWithProcessServices();
    initializeServices();
    ASSERT_EQ(LibraryService::instance().history().size(), 2);
    EXPECT_EQ(LibraryService::instance().watchCounts().value("v2"), 1);

    QQmlApplicationEngine engine;
    QQuickWindow* window = showRootApplication(engine, &warmUp);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(exposed(*window));
    EXPECT_EQ(window->title(), "Mirelo");
    EXPECT_EQ(window->color(), AppTheme::light().screenBackground);

    ASSERT_TRUE(resizeTo(*window, 1280, 800));
    // The home tab turns its spinners until the Radar's first feed: the picture is of the tab
    // once that has come, with its rails.
    ASSERT_TRUE(eventually([&] {
        return visibleItem(*window, "recentHistorySection") &&
               !visibleItem(*window, "radarLoadingCard");
    }));
    EXPECT_FALSE(radar.queries().isEmpty()) << "the Radar searched after the first frame";
    ASSERT_TRUE(framesSettle(*window));
    QImage wide = takeScreenshot(*window, "main_wide_light");
    EXPECT_TRUE(item(*window, "navigationRail")->isVisible());
    EXPECT_EQ(findItem(window->contentItem(), "bottomNavigationBar"), nullptr)
        << "the wide layout has no bottom bar";
    EXPECT_EQ(visibleTab(*window), "homePage") << "the home tab is in the first frame";
    EXPECT_TRUE(eventually([&] {
        return findItem(window->contentItem(), "searchPage") &&
               findItem(window->contentItem(), "libraryHubPage");
    })) << "the tabs not shown first are built after the first frame";
    EXPECT_EQ(wide.pixelColor(40, 700), AppTheme::light().navigationBackground);
    EXPECT_EQ(wide.pixelColor(88, 400), AppTheme::light().divider);
    // The home page's left margin.
    EXPECT_EQ(wide.pixelColor(100, 700), AppTheme::light().screenBackground);

    const QList<QQuickItem*> tabsBefore = item(*window, "tabStack")->childItems();
    clickItem(*window, item(*window, "railDestination1"));
    EXPECT_EQ(item(*window, "mainScreen")->property("selectedTab").toInt(), 1);
    EXPECT_EQ(visibleTab(*window), "searchPage");

    ASSERT_TRUE(resizeTo(*window, 1200, 650));
    ASSERT_TRUE(framesSettle(*window));
    QImage narrow = takeScreenshot(*window, "main_narrow_light");
    EXPECT_FALSE(item(*window, "navigationRail")->isVisible()) << "shorter side under 700";
    QQuickItem* bar = item(*window, "bottomNavigationBar");
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->height(), 72);
    EXPECT_EQ(narrow.pixelColor(5, 650 - 5), AppTheme::light().navigationBackground);
    EXPECT_EQ(visibleTab(*window), "searchPage") << "the selected tab survives the layout change";

    clickItem(*window, item(*window, "barDestination3"));
    EXPECT_EQ(visibleTab(*window), "libraryHubPage");
    EXPECT_EQ(item(*window, "tabStack")->childItems(), tabsBefore) << "the same five tab screens";

    int restorations = 0;
    SnackMessageService::instance().showWithAction(
        "Chaîne A ne sera plus proposée.", "ANNULER", [&] { ++restorations; }, 10s);
    QQuickItem* snack = item(*window, "snackMessageBar");
    ASSERT_TRUE(eventually(
        [&] { return snack->opacity() == 1.0 && snack->property("slide").toReal() == 0.0; }));
    QImage snackShot = takeScreenshot(*window, "snack_message");
    const QRectF snackArea = snack->mapRectToScene(snack->boundingRect());
    EXPECT_EQ(snackArea.center().x(), 600.0);
    EXPECT_LE(snackArea.width(), 560.0);
    EXPECT_LE(snackArea.bottom(), 650.0 - bar->height()) << "above the bottom navigation bar";
    EXPECT_EQ(snackShot.pixelColor(int(snackArea.left()) + 6, int(snackArea.center().y())),
              AppTheme::light().inverseSurface);
    clickItem(*window, item(*window, "snackMessageAction"));
    EXPECT_EQ(restorations, 1);
    EXPECT_TRUE(eventually([&] { return !snack->isVisible(); }));

    AppSettingsService::instance().setAppearanceMode("dark");
    ASSERT_TRUE(eventually([&] { return MireloApp::instance().theme() == AppTheme::dark(); }));
    ASSERT_TRUE(resizeTo(*window, 1280, 800));
    clickItem(*window, item(*window, "railDestination0"));
    ASSERT_TRUE(framesSettle(*window));
    QImage dark = takeScreenshot(*window, "main_wide_dark");
    EXPECT_EQ(dark.pixelColor(100, 700), AppTheme::dark().screenBackground);
    EXPECT_EQ(dark.pixelColor(40, 700), AppTheme::dark().navigationBackground);
}

TEST(IconFont, ShipsInsideTheApplication) {
    const int id = registerIconFont();
    ASSERT_GE(id, 0);
    EXPECT_EQ(QFontDatabase::applicationFontFamilies(id), QStringList{"Material Icons"});
    QFile shipped(":/fonts/MaterialIcons-Regular.ttf");
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QRawFont(shipped.readAll(), 24).supportsCharacter(QChar(0xe88a))) << "home";
}
