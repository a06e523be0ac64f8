#pragma once

#include <QColor>
#include <QRgb>

namespace mirelo {

// A colour as hue and chroma of CAM16 (standard viewing conditions: D65 white, average surround,
// mid-grey background) and tone, the CIELAB lightness L*.
struct Hct {
    double hue = 0.0;    // degrees, 0 <= hue < 360
    double chroma = 0.0; // 0 for greys, up to about 130 for the most vivid sRGB colours
    double tone = 0.0;   // 0 is black, 100 is white

    static Hct fromRgb(QRgb rgb);

    // The opaque sRGB colour with exactly this tone and hue and the chroma closest to this one
    // that sRGB can show at that tone and hue.
    QRgb toRgb() const;
};

// Colours of one hue and chroma at every tone.
class TonalPalette {
public:
    TonalPalette(double hue, double chroma);

    double hue() const { return _hue; }
    double chroma() const { return _chroma; }
    QRgb tone(double tone) const;

private:
    double _hue;
    double _chroma;
};

enum class Brightness { light, dark };

// The Material 3 colour roles.
struct MaterialScheme {
    QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
    QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    QColor tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
    QColor error, onError, errorContainer, onErrorContainer;
    QColor background, onBackground, surface, onSurface, surfaceVariant, onSurfaceVariant;
    QColor outline, outlineVariant, shadow, scrim;
    QColor inverseSurface, inverseOnSurface, inversePrimary;

    bool operator==(const MaterialScheme&) const = default;
};

// The Material 3 baseline scheme built from the tonal palettes of `seed`'s hue (its alpha is
// ignored).
MaterialScheme generateMaterialScheme(QColor seed, Brightness brightness);

} // namespace mirelo
