#include "mirelo_app.h"
#include "services/store/app_settings_service.h"
#include "support/eventually.h"
#include "support/temp_store.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace mirelo;
using namespace std::chrono_literals;
using mirelo::test::eventually;
using mirelo::test::staysFor;
using mirelo::test::TempStore;

namespace {

struct AppFixture {
    explicit AppFixture(QTime now, const QString& storedMode = {}) : clockTime(now) {
        if (!storedMode.isEmpty()) {
            store->setText("mirelo.settings.appearance_mode.v1", storedMode);
        }
        settings.initialize();
    }

    QTime clockTime;
    TempStore store;
    AppSettingsService settings{*store};
    MireloApp app{settings, [this] { return QDateTime(QDate(2026, 12, 17), clockTime); },
                  [] { return false; }};
};

} // namespace

TEST(MireloApp, AutoModeKeepsItsThemeUntilTheModeChanges) {
    AppFixture fixture(QTime(18, 59), "auto");
    EXPECT_FALSE(fixture.app.dark());

    fixture.clockTime = QTime(19, 0);
    EXPECT_TRUE(staysFor([&] { return !fixture.app.dark(); }, 50ms))
        << "no timer re-evaluates the mode";

    fixture.settings.setAppearanceMode("system");
    EXPECT_FALSE(fixture.app.dark());
    fixture.settings.setAppearanceMode("auto");
    EXPECT_TRUE(fixture.app.dark()) << "a mode change evaluates the clock again";
}

TEST(MireloApp, ChangesThemeOverTwoHundredMilliseconds) {
    AppFixture fixture(QTime(12, 0), "light");
    EXPECT_EQ(fixture.app.theme(), AppTheme::light());
    QList<QColor> backgrounds;
    QObject::connect(&fixture.app, &MireloApp::themeChanged,
                     [&] { backgrounds.append(fixture.app.theme().screenBackground); });

    fixture.settings.setAppearanceMode("dark");
    EXPECT_TRUE(fixture.app.dark());
    EXPECT_TRUE(eventually([&] { return fixture.app.theme() == AppTheme::dark(); }, 2s));

    const QColor light = AppTheme::light().screenBackground;
    const QColor dark = AppTheme::dark().screenBackground;
    const bool passedThroughBetween =
        std::any_of(backgrounds.cbegin(), backgrounds.cend(),
                    [&](const QColor& c) { return c != light && c != dark; });
    EXPECT_TRUE(passedThroughBetween) << "the colours move in steps, not at once";
}
