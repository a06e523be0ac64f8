#pragma once

#include <QString>
#include <QTime>

namespace mirelo {

// Whether the dark theme applies: "dark", "light", "auto" (dark from 19:00 to 06:59) or
// "system" and anything else (the operating system's preference).
bool prefersDarkTheme(const QString& appearanceMode, QTime localTime, bool systemPrefersDark);

// The operating system's light or dark preference, as the platform's palette shows it.
bool systemPrefersDarkTheme();

} // namespace mirelo
