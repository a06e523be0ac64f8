#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace mirelo {

// Every colour and shape the screens draw with. Colour roles follow Material Design 3.
struct ThemePalette {
    Q_GADGET
    QML_VALUE_TYPE(themePalette)
    Q_PROPERTY(bool dark MEMBER dark)
    Q_PROPERTY(QColor accent MEMBER accent)
    Q_PROPERTY(QColor primary MEMBER primary)
    Q_PROPERTY(QColor onPrimary MEMBER onPrimary)
    Q_PROPERTY(QColor primaryContainer MEMBER primaryContainer)
    Q_PROPERTY(QColor onPrimaryContainer MEMBER onPrimaryContainer)
    Q_PROPERTY(QColor secondary MEMBER secondary)
    Q_PROPERTY(QColor onSecondary MEMBER onSecondary)
    Q_PROPERTY(QColor secondaryContainer MEMBER secondaryContainer)
    Q_PROPERTY(QColor onSecondaryContainer MEMBER onSecondaryContainer)
    Q_PROPERTY(QColor tertiary MEMBER tertiary)
    Q_PROPERTY(QColor onTertiary MEMBER onTertiary)
    Q_PROPERTY(QColor error MEMBER error)
    Q_PROPERTY(QColor onError MEMBER onError)
    Q_PROPERTY(QColor errorContainer MEMBER errorContainer)
    Q_PROPERTY(QColor onErrorContainer MEMBER onErrorContainer)
    Q_PROPERTY(QColor surface MEMBER surface)
    Q_PROPERTY(QColor onSurface MEMBER onSurface)
    Q_PROPERTY(QColor surfaceVariant MEMBER surfaceVariant)
    Q_PROPERTY(QColor onSurfaceVariant MEMBER onSurfaceVariant)
    Q_PROPERTY(QColor surfaceContainerLowest MEMBER surfaceContainerLowest)
    Q_PROPERTY(QColor surfaceContainerLow MEMBER surfaceContainerLow)
    Q_PROPERTY(QColor surfaceContainer MEMBER surfaceContainer)
    Q_PROPERTY(QColor surfaceContainerHigh MEMBER surfaceContainerHigh)
    Q_PROPERTY(QColor surfaceContainerHighest MEMBER surfaceContainerHighest)
    Q_PROPERTY(QColor inverseSurface MEMBER inverseSurface)
    Q_PROPERTY(QColor onInverseSurface MEMBER onInverseSurface)
    Q_PROPERTY(QColor inversePrimary MEMBER inversePrimary)
    Q_PROPERTY(QColor outline MEMBER outline)
    Q_PROPERTY(QColor outlineVariant MEMBER outlineVariant)
    Q_PROPERTY(QColor scrim MEMBER scrim)
    Q_PROPERTY(QColor screenBackground MEMBER screenBackground)
    Q_PROPERTY(QColor navigationBackground MEMBER navigationBackground)
    Q_PROPERTY(QColor navigationIndicator MEMBER navigationIndicator)
    Q_PROPERTY(QColor divider MEMBER divider)
    Q_PROPERTY(QColor textFieldFill MEMBER textFieldFill)
    Q_PROPERTY(QColor textFieldBorder MEMBER textFieldBorder)
    Q_PROPERTY(int textFieldRadius MEMBER textFieldRadius)

public:
    bool dark = false;
    QColor accent, primary, onPrimary, primaryContainer, onPrimaryContainer;
    QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    QColor tertiary, onTertiary;
    QColor error, onError, errorContainer, onErrorContainer;
    QColor surface, onSurface, surfaceVariant, onSurfaceVariant;
    QColor surfaceContainerLowest, surfaceContainerLow, surfaceContainer, surfaceContainerHigh,
        surfaceContainerHighest;
    QColor inverseSurface, onInverseSurface, inversePrimary;
    QColor outline, outlineVariant, scrim;
    QColor screenBackground, navigationBackground, navigationIndicator, divider;
    QColor textFieldFill, textFieldBorder;
    int textFieldRadius = 14;

    bool operator==(const ThemePalette&) const = default;
};

// The two themes: a Material 3 scheme generated from the accent red, with Mirelo's neutral
// surfaces laid over it.
class AppTheme {
public:
    static const QColor seed;
    static ThemePalette light();
    static ThemePalette dark();
};

// Each colour of `from` moved a fraction `t` (0..1) of the way to `to`; everything else of `to`.
ThemePalette blendPalettes(const ThemePalette& from, const ThemePalette& to, qreal t);

} // namespace mirelo
