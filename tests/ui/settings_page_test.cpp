#include "app_services.h"
#include "core/preference_store.h"
#include "mirelo_app.h"
#include "services/store/app_settings_service.h"
#include "startup.h"
#include "support/eventually.h"
#include "support/quick_items.h"
#include "support/screenshots.h"
#include "theme/app_theme.h"

#include <QQmlApplicationEngine>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace mirelo;
using namespace mirelo::test;

namespace {

class SettingsScreen : public ::testing::Test {
protected:
    QQuickWindow* start() {
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        prepareProcess();
        {
            PreferenceStore seed(
                QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
                "/preferences.sqlite");
            seed.setText("mirelo.settings.appearance_mode.v1", "light");
            seed.setInt("mirelo.settings.default_resolution.v1", 720);
        }
        initializeServices();
        QQuickWindow* window = showRootApplication(engine);
        EXPECT_NE(window, nullptr);
        if (window) {
            EXPECT_TRUE(resizeTo(*window, 1280, 800));
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
            click(*window, visibleItem(*window, "railDestination4"));
            EXPECT_TRUE(eventually([&] { return visibleItem(*window, "settingsPage"); }));
        }
        return window;
    }

    QQuickItem* choiceOf(QQuickWindow& window, const char* row) {
        QList<QQuickItem*> found;
        findAll(visibleItem(window, QString::fromLatin1(row)), "settingChoice", found);
        EXPECT_EQ(found.size(), 1) << row;
        return found.value(0);
    }

    QTemporaryDir home;
    QQmlApplicationEngine engine;
};

} // namespace

TEST_F(SettingsScreen, RowsShowTheSettingsAndAChoiceChangesThemWhoeverChangesThem) {
    QQuickWindow* window = start();
    ASSERT_NE(window, nullptr);
    AppSettingsService& settings = *AppServices::instance().settings();

    QQuickItem* appearance = choiceOf(*window, "appearanceRow");
    QQuickItem* resolution = choiceOf(*window, "resolutionRow");
    QQuickItem* language = choiceOf(*window, "languageRow");
    QQuickItem* young = choiceOf(*window, "youngAudienceRow");
    ASSERT_TRUE(appearance && resolution && language && young);
    EXPECT_EQ(appearance->property("currentText").toString(), "Clair");
    EXPECT_EQ(resolution->property("currentText").toString(), "720p");
    EXPECT_EQ(resolution->property("count").toInt(), 6);
    EXPECT_EQ(language->property("count").toInt(), 6);
    EXPECT_EQ(young->property("currentText").toString(), "Désactivé");
    takeScreenshot(*window, "settings_wide_light");

    // A choice in the page goes to the setting, and the whole application follows.
    QMetaObject::invokeMethod(appearance, "activated", Q_ARG(int, 1));
    EXPECT_EQ(settings.appearanceMode(), "dark");
    EXPECT_TRUE(eventually([] { return MireloApp::instance().theme() == AppTheme::dark(); }));
    QMetaObject::invokeMethod(young, "activated", Q_ARG(int, 2));
    EXPECT_EQ(settings.youngAudienceFilterLevel(), 2);
    EXPECT_EQ(PreferenceStore::instance().getInt("mirelo.settings.young_audience_filter.v1"), 2);

    // A change made elsewhere redraws the row.
    settings.setDefaultResolution(2160);
    EXPECT_TRUE(
        eventually([&] { return resolution->property("currentText").toString() == "2160p (4K)"; }));
    takeScreenshot(*window, "settings_wide_dark");
}

TEST_F(SettingsScreen, ANarrowPagePutsEachControlUnderItsTexts) {
    QQuickWindow* window = start();
    ASSERT_NE(window, nullptr);
    const auto controlIsBeside = [&] {
        QQuickItem* row = visibleItem(*window, "resolutionRow");
        QQuickItem* choice = choiceOf(*window, "resolutionRow");
        return choice->mapToItem(row, QPointF(0, 0)).x() > row->width() / 2;
    };
    EXPECT_TRUE(controlIsBeside());
    ASSERT_TRUE(resizeTo(*window, 560, 800));
    EXPECT_TRUE(eventually([&] { return !controlIsBeside(); }));
    takeScreenshot(*window, "settings_narrow");
}
