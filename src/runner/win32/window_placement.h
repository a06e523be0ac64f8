#pragma once

#include "dpi_scaling.h"

#include <windows.h>

namespace mirelo::win32 {

// The DPI of the monitor nearest `point` (96 when it cannot be told).
unsigned monitorDpi(POINT point);

// Moves and sizes `window` to `logical` at the scale of the monitor nearest its origin, without
// activating it or changing its Z order.
bool placeWindow(HWND window, const WindowRect& logical);

} // namespace mirelo::win32
