#include "theme/app_theme.h"
#include "theme/theme_mode.h"

#include <gtest/gtest.h>

using namespace mirelo;

TEST(ThemeMode, FollowsTheAppearanceMode) {
    struct Case {
        const char* mode;
        QTime time;
        bool systemDark;
        bool dark;
    };
    const Case cases[] = {
        {"auto", QTime(18, 59), true, false}, {"auto", QTime(19, 0), false, true},
        {"auto", QTime(6, 59), false, true},  {"auto", QTime(7, 0), true, false},
        {"auto", QTime(0, 0), false, true},   {"auto", QTime(12, 0), true, false},
        {"dark", QTime(12, 0), false, true},  {"light", QTime(23, 0), true, false},
        {"system", QTime(12, 0), true, true}, {"system", QTime(23, 0), false, false},
        {"Dark", QTime(12, 0), false, false}, {"", QTime(12, 0), true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(prefersDarkTheme(c.mode, c.time, c.systemDark), c.dark)
            << c.mode << " " << c.time.toString().toStdString();
    }
}

TEST(AppTheme, LaysMireloSurfacesOverTheGeneratedScheme) {
    const ThemePalette light = AppTheme::light();
    const ThemePalette dark = AppTheme::dark();
    const std::tuple<const char*, QColor, QColor, QColor, QColor> roles[] = {
        {"surface", light.surface, QColor(0xFFFFFF), dark.surface, QColor(0x181818)},
        {"lowest", light.surfaceContainerLowest, QColor(0xFFFFFF), dark.surfaceContainerLowest,
         QColor(0x0F0F0F)},
        {"low", light.surfaceContainerLow, QColor(0xF7F7F8), dark.surfaceContainerLow,
         QColor(0x181818)},
        {"container", light.surfaceContainer, QColor(0xF2F2F4), dark.surfaceContainer,
         QColor(0x202020)},
        {"high", light.surfaceContainerHigh, QColor(0xECECEF), dark.surfaceContainerHigh,
         QColor(0x252525)},
        {"highest", light.surfaceContainerHighest, QColor(0xE4E4E8), dark.surfaceContainerHighest,
         QColor(0x303030)},
        {"outline variant", light.outlineVariant, QColor(0xD3D3D8), dark.outlineVariant,
         QColor(0x3A3A3A)},
        {"background", light.screenBackground, QColor(0xF9F9FA), dark.screenBackground,
         QColor(0x0F0F0F)},
        {"navigation", light.navigationBackground, QColor(0xFFFFFF), dark.navigationBackground,
         QColor(0x181818)},
        {"divider", light.divider, QColor(0xD3D3D8), dark.divider, QColor(0x3A3A3A)},
        {"text field", light.textFieldFill, QColor(0xECECEF), dark.textFieldFill, QColor(0x252525)},
    };
    for (const auto& [name, lightColor, lightExpected, darkColor, darkExpected] : roles) {
        EXPECT_EQ(lightColor, lightExpected) << name;
        EXPECT_EQ(darkColor, darkExpected) << name;
    }
    EXPECT_EQ(light.navigationIndicator.rgb(), QColor(0xFF4E45).rgb());
    EXPECT_NEAR(light.navigationIndicator.alphaF(), 0.14, 0.005);
    EXPECT_NEAR(dark.navigationIndicator.alphaF(), 0.18, 0.005);
    EXPECT_EQ(light.textFieldRadius, 14);
    EXPECT_FALSE(light.dark);
    EXPECT_TRUE(dark.dark);
    EXPECT_NE(light.primary, dark.primary) << "each brightness has its own generated scheme";
    EXPECT_LT(light.onSurface.lightness(), 60) << "dark text on light surfaces";
    EXPECT_GT(dark.onSurface.lightness(), 200) << "light text on dark surfaces";
}

TEST(AppTheme, BlendMovesEveryColourPartWay) {
    const ThemePalette light = AppTheme::light();
    const ThemePalette dark = AppTheme::dark();
    EXPECT_EQ(blendPalettes(light, dark, 0.0).surface, light.surface);
    EXPECT_EQ(blendPalettes(light, dark, 1.0), dark);
    const QColor halfway = blendPalettes(light, dark, 0.5).screenBackground;
    EXPECT_NEAR(halfway.redF(), (0xF9 + 0x0F) / 2.0 / 255.0, 0.01);
}
