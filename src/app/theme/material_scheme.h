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

    // The opaque sRGB colour of this tone and hue whose chroma is the closest to this one that
    // sRGB can show there, before rounding to 8 bits. Just below white (tones above about 98.8)
    // some hues have no colour at all; they get the first hue found by lowering theirs.
    QRgb toRgb() const;
};

// Colours of one hue and chroma at every tone (yellows at tone 99 are the midpoint of tones 98
// and 100: the pale colour meant, where sRGB has next to none).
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

// The Material 3 scheme of `seed` (its alpha is ignored), from palettes of its hue: primary at
// its chroma but at least 48, secondary at 16, neutral at 4 and neutral variant at 8; tertiary 60
// degrees further at 24; error always hue 25 at 84.
MaterialScheme generateMaterialScheme(QColor seed, Brightness brightness);

} // namespace mirelo
