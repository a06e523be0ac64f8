#include "theme/material_scheme.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

using namespace mirelo;

// Expected values come from the public reference implementation of Material colour
// utilities, computed once and written down here.

namespace {

// "#aarrggbb", so that a failure shows both colours and an alpha slip shows too.
std::string argb(QRgb rgba) {
    char text[10];
    std::snprintf(text, sizeof text, "#%08x", rgba);
    return text;
}

std::string opaque(QRgb rgb) {
    return argb(0xff000000 | rgb);
}

std::string argb(const QColor& color) {
    return argb(color.rgba());
}

struct RoleColours {
    const char* role;
    QColor MaterialScheme::*member;
    QRgb light;
    QRgb dark;
};

// Every role of the accent red #FF4E45's schemes.
constexpr RoleColours kAccentRedRoles[] = {
    {"primary", &MaterialScheme::primary, 0xba191c, 0xffb4ab},
    {"onPrimary", &MaterialScheme::onPrimary, 0xffffff, 0x690005},
    {"primaryContainer", &MaterialScheme::primaryContainer, 0xffdad6, 0x93000b},
    {"onPrimaryContainer", &MaterialScheme::onPrimaryContainer, 0x410002, 0xffdad6},
    {"secondary", &MaterialScheme::secondary, 0x775653, 0xe7bdb8},
    {"onSecondary", &MaterialScheme::onSecondary, 0xffffff, 0x442926},
    {"secondaryContainer", &MaterialScheme::secondaryContainer, 0xffdad6, 0x5d3f3c},
    {"onSecondaryContainer", &MaterialScheme::onSecondaryContainer, 0x2c1513, 0xffdad6},
    {"tertiary", &MaterialScheme::tertiary, 0x715b2e, 0xe0c38c},
    {"onTertiary", &MaterialScheme::onTertiary, 0xffffff, 0x3f2e04},
    {"tertiaryContainer", &MaterialScheme::tertiaryContainer, 0xfddfa6, 0x584419},
    {"onTertiaryContainer", &MaterialScheme::onTertiaryContainer, 0x261900, 0xfddfa6},
    {"error", &MaterialScheme::error, 0xba1a1a, 0xffb4ab},
    {"onError", &MaterialScheme::onError, 0xffffff, 0x690005},
    {"errorContainer", &MaterialScheme::errorContainer, 0xffdad6, 0x93000a},
    {"onErrorContainer", &MaterialScheme::onErrorContainer, 0x410002, 0xffb4ab},
    {"background", &MaterialScheme::background, 0xfffbff, 0x201a19},
    {"onBackground", &MaterialScheme::onBackground, 0x201a19, 0xede0de},
    {"surface", &MaterialScheme::surface, 0xfffbff, 0x201a19},
    {"onSurface", &MaterialScheme::onSurface, 0x201a19, 0xede0de},
    {"surfaceVariant", &MaterialScheme::surfaceVariant, 0xf5ddda, 0x534341},
    {"onSurfaceVariant", &MaterialScheme::onSurfaceVariant, 0x534341, 0xd8c2bf},
    {"outline", &MaterialScheme::outline, 0x857371, 0xa08c8a},
    {"outlineVariant", &MaterialScheme::outlineVariant, 0xd8c2bf, 0x534341},
    {"shadow", &MaterialScheme::shadow, 0x000000, 0x000000},
    {"scrim", &MaterialScheme::scrim, 0x000000, 0x000000},
    {"inverseSurface", &MaterialScheme::inverseSurface, 0x362f2e, 0xede0de},
    {"inverseOnSurface", &MaterialScheme::inverseOnSurface, 0xfbeeec, 0x362f2e},
    {"inversePrimary", &MaterialScheme::inversePrimary, 0xffb4ab, 0xba191c},
};

struct NamedRole {
    const char* name;
    QColor MaterialScheme::*member;
};

constexpr NamedRole kMainRoles[] = {
    {"primary", &MaterialScheme::primary},
    {"onPrimary", &MaterialScheme::onPrimary},
    {"primaryContainer", &MaterialScheme::primaryContainer},
    {"onPrimaryContainer", &MaterialScheme::onPrimaryContainer},
    {"secondary", &MaterialScheme::secondary},
    {"secondaryContainer", &MaterialScheme::secondaryContainer},
    {"tertiary", &MaterialScheme::tertiary},
    {"tertiaryContainer", &MaterialScheme::tertiaryContainer},
    {"surface", &MaterialScheme::surface},
    {"onSurface", &MaterialScheme::onSurface},
    {"surfaceVariant", &MaterialScheme::surfaceVariant},
    {"onSurfaceVariant", &MaterialScheme::onSurfaceVariant},
    {"outline", &MaterialScheme::outline},
};
constexpr std::size_t kMainRoleCount = std::size(kMainRoles);

struct SeedCase {
    QRgb seed;
    Brightness brightness;
    std::array<QRgb, kMainRoleCount> mainRoles;
};

} // namespace

TEST(MaterialScheme, AccentRedMatchesReferenceInEveryRole) {
    const MaterialScheme light = generateMaterialScheme(QColor(0xFF4E45), Brightness::light);
    const MaterialScheme dark = generateMaterialScheme(QColor(0xFF4E45), Brightness::dark);
    for (const RoleColours& expected : kAccentRedRoles) {
        EXPECT_EQ(argb(light.*expected.member), opaque(expected.light))
            << "light " << expected.role;
        EXPECT_EQ(argb(dark.*expected.member), opaque(expected.dark)) << "dark " << expected.role;
    }
}

TEST(MaterialScheme, OtherSeedsMatchReferenceInMainRoles) {
    // Blue-violet both ways, pure blue and green, yellow (whose light surface at tone 99 is a
    // blend of tones 98 and 100), magenta (tertiary hue wraps past 360) and grey (primary still
    // gets a chroma of 48).
    const SeedCase cases[] = {
        {0x808080,
         Brightness::light,
         {0x006874, 0xffffff, 0x97f0ff, 0x001f24, 0x4a6267, 0xcde7ec, 0x525e7d, 0xdae2ff, 0xfafdfd,
          0x191c1d, 0xdbe4e6, 0x3f484a, 0x6f797a}},
        {0x6750A4,
         Brightness::light,
         {0x6750a4, 0xffffff, 0xe9ddff, 0x22005d, 0x625b71, 0xe8def8, 0x7e5260, 0xffd9e3, 0xfffbff,
          0x1c1b1e, 0xe7e0eb, 0x49454e, 0x7a757f}},
        {0x6750A4,
         Brightness::dark,
         {0xcfbcff, 0x381e72, 0x4f378a, 0xe9ddff, 0xcbc2db, 0x4a4458, 0xefb8c8, 0x633b48, 0x1c1b1e,
          0xe6e1e6, 0x49454e, 0xcac4cf, 0x948f99}},
        {0x0000FF,
         Brightness::light,
         {0x343dff, 0xffffff, 0xe0e0ff, 0x00006e, 0x5c5d72, 0xe1e0f9, 0x78536b, 0xffd8ee, 0xfffbff,
          0x1b1b1f, 0xe4e1ec, 0x46464f, 0x777680}},
        {0x00FF00,
         Brightness::dark,
         {0x02e600, 0x013a00, 0x015300, 0x77ff61, 0xbbcbb2, 0x3c4b37, 0xa0cfd2, 0x1e4d50, 0x1a1c18,
          0xe2e3dc, 0x43483f, 0xc3c8bc, 0x8d9387}},
        {0xFFFF00,
         Brightness::light,
         {0x626200, 0xffffff, 0xeaea00, 0x1d1d00, 0x606043, 0xe7e4bf, 0x3d6657, 0xbfecd8, 0xfefcf8,
          0x1c1c17, 0xe6e3d1, 0x48473a, 0x797869}},
        // Outline's exact blue is 123.4993 of 255: 0x7b, where the reference, stopping its search
        // within a tolerance, rounds up to 0x80747c.
        {0xFF00FF,
         Brightness::light,
         {0xa900a9, 0xffffff, 0xffd7f5, 0x380038, 0x6e5869, 0xf7daef, 0x825345, 0xffdbd1, 0xfffbff,
          0x1e1a1d, 0xeedee7, 0x4e444b, 0x80747b}},
    };
    for (const SeedCase& c : cases) {
        const MaterialScheme scheme = generateMaterialScheme(QColor(c.seed), c.brightness);
        for (std::size_t i = 0; i < kMainRoleCount; ++i) {
            EXPECT_EQ(argb(scheme.*kMainRoles[i].member), opaque(c.mainRoles[i]))
                << "seed " << opaque(c.seed)
                << (c.brightness == Brightness::light ? " light" : " dark") << " "
                << kMainRoles[i].name;
        }
    }
}

TEST(MaterialScheme, IgnoresSeedAlpha) {
    QColor translucent(0xFF4E45);
    translucent.setAlpha(40);
    EXPECT_EQ(generateMaterialScheme(translucent, Brightness::dark),
              generateMaterialScheme(QColor(0xFF4E45), Brightness::dark));
}

TEST(Hct, FromRgbMatchesReference) {
    struct Case {
        QRgb rgb;
        double hue, chroma, tone;
    };
    const Case cases[] = {
        {0xFF4E45, 24.602068408, 84.354668546, 59.102259008},
        {0x6750A4, 298.980997211, 47.856526375, 40.083244087},
        {0x0000FF, 282.788179562, 87.230693680, 32.302586667},
        {0x00FF00, 142.139893508, 108.410060520, 87.737033474},
        {0xFF0000, 27.408225137, 113.357887394, 53.232881786},
        {0xFFFF00, 111.051139593, 75.509487623, 97.138246981},
        {0x00FFFF, 196.544900006, 58.954409375, 91.116521109},
        {0xFF00FF, 334.635185366, 107.400225674, 60.319933664},
        // sRGB greys keep a little chroma: CAM16 adapts to the white point only in part.
        {0xFFFFFF, 209.491959474, 2.869035204, 100.0},
        {0x808080, 209.493825570, 1.896021615, 53.585013452},
        {0x000000, 0.0, 0.0, 0.0},
        {0x123456, 255.347283191, 29.908669996, 21.043061952},
        {0xFEDCBA, 68.226266880, 17.039884464, 89.767516880},
        // Channels on either side of the sRGB curve's switch from linear to power.
        {0x010203, 240.459018108, 4.512373496, 0.509855458},
        {0x0C0B0A, 78.754826088, 0.956629853, 3.065981222},
    };
    for (const Case& c : cases) {
        const Hct hct = Hct::fromRgb(c.rgb);
        EXPECT_NEAR(hct.hue, c.hue, 1e-6) << opaque(c.rgb);
        EXPECT_NEAR(hct.chroma, c.chroma, 1e-6) << opaque(c.rgb);
        EXPECT_NEAR(hct.tone, c.tone, 1e-6) << opaque(c.rgb);
    }
}

TEST(Hct, RoundTripsSrgbColours) {
    int failures = 0;
    for (int red = 0; red < 256; red += 17) {
        for (int green = 0; green < 256; green += 17) {
            for (int blue = 0; blue < 256; blue += 17) {
                const QRgb rgb = qRgb(red, green, blue);
                const QRgb back = Hct::fromRgb(rgb).toRgb();
                if (back != rgb && ++failures <= 10) {
                    ADD_FAILURE() << argb(rgb) << " came back as " << argb(back);
                }
            }
        }
    }
    EXPECT_EQ(failures, 0);
}

TEST(Hct, ToRgbMatchesReference) {
    struct Case {
        Hct hct;
        QRgb expected;
    };
    const Case cases[] = {
        {{60.0, 30.0, 70.0}, 0xd99f6e},
        {{180.0, 8.0, 2.0}, 0x020907},
        {{25.0, 84.0, 40.0}, 0xba1a1a},
        {{282.788, 87.23, 32.3}, 0x0000ff},
        // Beyond sRGB: chroma drops to the most vivid colour of that hue and tone.
        {{0.0, 200.0, 50.0}, 0xe7007d},
        {{120.0, 200.0, 90.0}, 0xd1f100},
        // Hues wrap around.
        {{-30.0, 40.0, 50.0}, 0x9b649c},
        {{330.0, 40.0, 50.0}, 0x9b649c},
        {{390.0, 40.0, 50.0}, 0xb2604f},
        // No chroma is the sRGB grey of that tone; the ends are black and white.
        {{0.0, 0.0, 50.0}, 0x777777},
        {{200.0, 50.0, 0.0}, 0x000000},
        {{200.0, 50.0, 100.0}, 0xffffff},
        // At tone 99 the achromatic colour lies outside sRGB: hues still reachable keep their
        // chroma as well as they can, the others get the lilac corner.
        {{240.0, 16.0, 99.0}, 0xfbfcff},
        {{27.0, 4.0, 99.0}, 0xfffbff},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(opaque(c.hct.toRgb()), opaque(c.expected))
            << c.hct.hue << " " << c.hct.chroma << " " << c.hct.tone;
    }
}

TEST(Hct, ToRgbRoundsTheExactColourNearHalfwayChannels) {
    // Each has a channel a hair below a half (in 0..255). A solver stopping within a tolerance
    // of the luminance, as the reference does, may round it up instead.
    struct Case {
        Hct hct;
        QRgb expected;
        QRgb roundedUp;
    };
    const Case cases[] = {
        {{282.78817956187277, 8.0, 60.0}, 0x918f9a, 0x91909a}, // green 143.49966
        {{334.635185366, 8.0, 50.0}, 0x80747b, 0x80747c},      // blue 123.49929
        {{0.0, 60.0, 35.0}, 0x942856, 0x952856},               // red 148.49505
        {{0.0, 84.0, 50.0}, 0xdb2c7c, 0xdc2c7c},               // red 219.49891
    };
    for (const Case& c : cases) {
        EXPECT_EQ(opaque(c.hct.toRgb()), opaque(c.expected)) << "not " << opaque(c.roundedUp);
    }
}

TEST(TonalPalette, ToneMatchesReference) {
    struct Case {
        double hue, chroma, tone;
        QRgb expected;
    };
    const Case cases[] = {
        {24.6, 4.0, 99.0, 0xfffbff},
        {110.0, 4.0, 98.0, 0xfdf9f0},
        // Yellows at tone 99 are the midpoint of tones 98 and 100...
        {110.0, 4.0, 99.0, 0xfefcf8},
        {124.9, 48.0, 99.0, 0xf9ffe6},
        // ...and only the yellows.
        {104.9, 16.0, 99.0, 0xfffbff},
        {125.0, 48.0, 99.0, 0xfaffe3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(opaque(TonalPalette(c.hue, c.chroma).tone(c.tone)), opaque(c.expected))
            << c.hue << " " << c.chroma << " " << c.tone;
    }
}
