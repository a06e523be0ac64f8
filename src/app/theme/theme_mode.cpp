#include "theme/theme_mode.h"

#include <QGuiApplication>
#include <QPalette>
#include <QStyleHints>

namespace mirelo {

bool prefersDarkTheme(const QString& appearanceMode, QTime localTime, bool systemPrefersDark) {
    if (appearanceMode == QLatin1String("dark")) {
        return true;
    }
    if (appearanceMode == QLatin1String("light")) {
        return false;
    }
    if (appearanceMode == QLatin1String("auto")) {
        return localTime.hour() >= 19 || localTime.hour() < 7;
    }
    return systemPrefersDark;
}

bool systemPrefersDarkTheme() {
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    // From Qt 6.5 the platform says it directly, where it knows.
    if (const Qt::ColorScheme scheme = QGuiApplication::styleHints()->colorScheme();
        scheme != Qt::ColorScheme::Unknown) {
        return scheme == Qt::ColorScheme::Dark;
    }
#endif
    const QPalette palette = QGuiApplication::palette();
    return palette.color(QPalette::Window).lightness() <
           palette.color(QPalette::WindowText).lightness();
}

} // namespace mirelo
