#include "window_placement.h"

#include <shellscalingapi.h>

namespace mirelo::win32 {

unsigned monitorDpi(POINT point) {
    UINT dpiX = 0;
    UINT dpiY = 0;
    const HMONITOR monitor = MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST);
    if (!monitor || FAILED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY)) ||
        dpiX == 0) {
        return defaultDpi;
    }
    return dpiX;
}

bool placeWindow(HWND window, const WindowRect& logical) {
    const WindowRect pixels = scaledToDpi(logical, monitorDpi(POINT{logical.x, logical.y}));
    return SetWindowPos(window, nullptr, pixels.x, pixels.y, pixels.width, pixels.height,
                        SWP_NOACTIVATE | SWP_NOZORDER) != FALSE;
}

} // namespace mirelo::win32
