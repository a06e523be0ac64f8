#include "theme/theme_mode.h"

#include <QGuiApplication>
#include <QPalette>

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
    const QPalette palette = QGuiApplication::palette();
    return palette.color(QPalette::Window).lightness() <
           palette.color(QPalette::WindowText).lightness();
}

} // namespace mirelo
