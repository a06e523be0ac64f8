#include "title_bar_theme.h"

#include <commctrl.h>

namespace mirelo::win32 {
namespace {

constexpr UINT_PTR subclassId = 0x4d52; // "MR"

LRESULT CALLBACK followingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                    UINT_PTR, DWORD_PTR data) {
    const auto setAttribute = reinterpret_cast<WindowAttributeSetter>(data);
    if (message == WM_DWMCOLORIZATIONCOLORCHANGED) {
        applyTitleBarTheme(window, setAttribute);
    } else if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(window, followingProcedure, subclassId);
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

} // namespace

std::optional<bool> appsUseDarkMode() {
    DWORD value = 0;
    DWORD size = sizeof(value);
    const LSTATUS status = RegGetValueW(
        HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
        L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
    if (status != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return value == 0;
}

void applyTitleBarTheme(HWND window, WindowAttributeSetter setAttribute) {
    const std::optional<bool> dark = appsUseDarkMode();
    if (!dark) {
        return;
    }
    const BOOL useDarkMode = *dark ? TRUE : FALSE;
    setAttribute(window, immersiveDarkModeAttribute, &useDarkMode, sizeof(useDarkMode));
}

bool followTitleBarTheme(HWND window, WindowAttributeSetter setAttribute) {
    applyTitleBarTheme(window, setAttribute);
    return SetWindowSubclass(window, followingProcedure, subclassId,
                             reinterpret_cast<DWORD_PTR>(setAttribute)) != FALSE;
}

} // namespace mirelo::win32
