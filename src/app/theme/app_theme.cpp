#include "theme/app_theme.h"

#include "theme/material_scheme.h"

#include <QMetaProperty>

namespace mirelo {
namespace {

struct NeutralOverrides {
    QColor surface, lowest, low, container, high, highest, outlineVariant, screenBackground,
        navigationBackground;
    qreal indicatorOpacity;
};

ThemePalette buildPalette(Brightness brightness, const NeutralOverrides& overrides) {
    const MaterialScheme scheme = generateMaterialScheme(AppTheme::seed, brightness);
    ThemePalette palette;
    palette.dark = brightness == Brightness::dark;
    palette.accent = AppTheme::seed;
    palette.primary = scheme.primary;
    palette.onPrimary = scheme.onPrimary;
    palette.primaryContainer = scheme.primaryContainer;
    palette.onPrimaryContainer = scheme.onPrimaryContainer;
    palette.secondary = scheme.secondary;
    palette.onSecondary = scheme.onSecondary;
    palette.secondaryContainer = scheme.secondaryContainer;
    palette.onSecondaryContainer = scheme.onSecondaryContainer;
    palette.tertiary = scheme.tertiary;
    palette.onTertiary = scheme.onTertiary;
    palette.error = scheme.error;
    palette.onError = scheme.onError;
    palette.errorContainer = scheme.errorContainer;
    palette.onErrorContainer = scheme.onErrorContainer;
    palette.onSurface = scheme.onSurface;
    palette.surfaceVariant = scheme.surfaceVariant;
    palette.onSurfaceVariant = scheme.onSurfaceVariant;
    palette.inverseSurface = scheme.inverseSurface;
    palette.onInverseSurface = scheme.inverseOnSurface;
    palette.inversePrimary = scheme.inversePrimary;
    palette.outline = scheme.outline;
    palette.scrim = scheme.scrim;

    palette.surface = overrides.surface;
    palette.surfaceContainerLowest = overrides.lowest;
    palette.surfaceContainerLow = overrides.low;
    palette.surfaceContainer = overrides.container;
    palette.surfaceContainerHigh = overrides.high;
    palette.surfaceContainerHighest = overrides.highest;
    palette.outlineVariant = overrides.outlineVariant;
    palette.screenBackground = overrides.screenBackground;
    palette.navigationBackground = overrides.navigationBackground;
    palette.navigationIndicator = AppTheme::seed;
    palette.navigationIndicator.setAlphaF(overrides.indicatorOpacity);

    palette.divider = palette.outlineVariant;
    palette.textFieldFill = palette.surfaceContainerHigh;
    palette.textFieldBorder = palette.outlineVariant;
    return palette;
}

QColor blendColors(const QColor& from, const QColor& to, qreal t) {
    const auto mix = [t](float a, float b) { return a + (b - a) * float(t); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()),
                            mix(from.blueF(), to.blueF()), mix(from.alphaF(), to.alphaF()));
}

} // namespace

const QColor AppTheme::seed{0xFF, 0x4E, 0x45};

ThemePalette AppTheme::light() {
    return buildPalette(Brightness::light,
                        {QColor(0xFFFFFF), QColor(0xFFFFFF), QColor(0xF7F7F8), QColor(0xF2F2F4),
                         QColor(0xECECEF), QColor(0xE4E4E8), QColor(0xD3D3D8), QColor(0xF9F9FA),
                         QColor(0xFFFFFF), 0.14});
}

ThemePalette AppTheme::dark() {
    return buildPalette(Brightness::dark,
                        {QColor(0x181818), QColor(0x0F0F0F), QColor(0x181818), QColor(0x202020),
                         QColor(0x252525), QColor(0x303030), QColor(0x3A3A3A), QColor(0x0F0F0F),
                         QColor(0x181818), 0.18});
}

ThemePalette blendPalettes(const ThemePalette& from, const ThemePalette& to, qreal t) {
    if (t <= 0.0) {
        return from;
    }
    ThemePalette result = to;
    if (t >= 1.0) {
        return result;
    }
    const QMetaObject& meta = ThemePalette::staticMetaObject;
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        const QMetaProperty property = meta.property(i);
        if (property.metaType() != QMetaType::fromType<QColor>()) {
            continue;
        }
        const QColor a = property.readOnGadget(&from).value<QColor>();
        const QColor b = property.readOnGadget(&to).value<QColor>();
        property.writeOnGadget(&result, blendColors(a, b, t));
    }
    return result;
}

} // namespace mirelo
