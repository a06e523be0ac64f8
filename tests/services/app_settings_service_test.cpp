#include "services/store/app_settings_service.h"
#include "support/temp_store.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace mirelo;
using mirelo::test::TempStore;

namespace {

const QString resolutionKey = "mirelo.settings.default_resolution.v1";
const QString languageKey = "mirelo.settings.preferred_language.v1";
const QString youngKey = "mirelo.settings.young_audience_filter.v1";
const QString sleepKey = "mirelo.settings.pause_screen_sleep_minutes.v1";
const QString appearanceKey = "mirelo.settings.appearance_mode.v1";

} // namespace

TEST(AppSettingsService, LoadsAllowedValuesAndIgnoresTheRest) {
    struct Case {
        QString key;
        PreferenceValue stored;
        std::function<QVariant(const AppSettingsService&)> read;
        QVariant expected;
    };
    const auto resolution = [](const AppSettingsService& s) {
        return QVariant(s.defaultResolution());
    };
    const auto language = [](const AppSettingsService& s) {
        return QVariant(s.preferredLanguage());
    };
    const auto young = [](const AppSettingsService& s) {
        return QVariant(s.youngAudienceFilterLevel());
    };
    const auto sleep = [](const AppSettingsService& s) {
        return QVariant(s.pauseScreenSleepMinutes());
    };
    const auto appearance = [](const AppSettingsService& s) {
        return QVariant(s.appearanceMode());
    };
    const Case cases[] = {
        {resolutionKey, qint64(720), resolution, 720},
        {resolutionKey, qint64(0), resolution, 0},
        {resolutionKey, qint64(480), resolution, 1080},
        {resolutionKey, QString("720"), resolution, 1080},
        {resolutionKey, 720.0, resolution, 1080},
        {languageKey, QString("ar"), language, "ar"},
        {languageKey, QString("it"), language, "auto"},
        {languageKey, QString("FR"), language, "auto"},
        {languageKey, QStringList{"fr"}, language, "auto"},
        {youngKey, qint64(2), young, 2},
        {youngKey, qint64(3), young, 0},
        {youngKey, true, young, 0},
        {sleepKey, qint64(0), sleep, 0},
        {sleepKey, qint64(10), sleep, 10},
        {sleepKey, qint64(15), sleep, 5},
        {appearanceKey, QString("dark"), appearance, "dark"},
        {appearanceKey, QString("Dark"), appearance, "system"},
        {appearanceKey, qint64(1), appearance, "system"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toStdString() + " " + c.expected.toString().toStdString());
        TempStore store;
        store->set(c.key, c.stored);
        AppSettingsService settings(store.reopen());
        settings.initialize();
        EXPECT_EQ(c.read(settings), c.expected);
    }
}

TEST(AppSettingsService, SettersValidatePublishThenWriteOnlyRealChanges) {
    TempStore store;
    AppSettingsService settings(*store);
    settings.initialize();
    QSignalSpy resolutionChanges(&settings, &AppSettingsService::defaultResolutionChanged);
    QSignalSpy appearanceChanges(&settings, &AppSettingsService::appearanceModeChanged);

    settings.setDefaultResolution(1080);
    settings.setDefaultResolution(480);
    settings.setYoungAudienceFilterLevel(3);
    settings.setAppearanceMode("Dark");
    settings.setPreferredLanguage("auto");
    EXPECT_TRUE(store->entries().isEmpty()) << "nothing changed, nothing written";
    EXPECT_EQ(resolutionChanges.count(), 0);

    settings.setDefaultResolution(2160);
    settings.setPreferredLanguage("de");
    settings.setYoungAudienceFilterLevel(1);
    settings.setAppearanceMode("auto");
    EXPECT_EQ(resolutionChanges.count(), 1);
    EXPECT_EQ(appearanceChanges.count(), 1);

    AppSettingsService reloaded(store.reopen());
    reloaded.initialize();
    EXPECT_EQ(reloaded.defaultResolution(), 2160);
    EXPECT_EQ(reloaded.preferredLanguage(), "de");
    EXPECT_EQ(reloaded.youngAudienceFilterLevel(), 1);
    EXPECT_EQ(reloaded.appearanceMode(), "auto");
    EXPECT_EQ(store->getInt(resolutionKey), 2160);
}

TEST(AppSettingsService, ResolutionLabels) {
    const std::pair<int, const char*> cases[] = {
        {0, "Auto"}, {360, "360p"}, {720, "720p"}, {1440, "1440p"}, {2160, "2160p (4K)"}};
    for (const auto& [height, label] : cases) {
        EXPECT_EQ(AppSettingsService::resolutionLabel(height), label);
    }
}
