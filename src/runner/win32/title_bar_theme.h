#pragma once

#include <optional>
#include <windows.h>

namespace mirelo::win32 {

// Whether Windows' app mode is dark: the DWORD "AppsUseLightTheme" under the current user's
// Software\Microsoft\Windows\CurrentVersion\Themes\Personalize is 0. Nothing when it cannot be
// read.
std::optional<bool> appsUseDarkMode();

// DWMWA_USE_IMMERSIVE_DARK_MODE, named in the SDK from Windows 11 on.
inline constexpr DWORD immersiveDarkModeAttribute = 20;

// Sets a window attribute (DwmSetWindowAttribute).
using WindowAttributeSetter = HRESULT(WINAPI*)(HWND window, DWORD attribute, LPCVOID value,
                                               DWORD size);

// Draws the title bar of `window` dark or light as the app mode says; when the app mode cannot
// be read, the title bar stays as Windows draws it.
void applyTitleBarTheme(HWND window, WindowAttributeSetter setAttribute);

// Applies the theme now and again each time Windows says its colours changed
// (WM_DWMCOLORIZATIONCOLORCHANGED), until the window is destroyed.
bool followTitleBarTheme(HWND window, WindowAttributeSetter setAttribute);

} // namespace mirelo::win32
