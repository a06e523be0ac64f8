#pragma once

namespace mirelo::win32 {

// A window's position and size, in logical units or in pixels.
struct WindowRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const WindowRect&) const = default;
};

inline constexpr unsigned defaultDpi = 96;

// `logical` in pixels on a monitor of `dpi` dots per inch: each value multiplied by dpi / 96
// and truncated.
constexpr WindowRect scaledToDpi(const WindowRect& logical, unsigned dpi) {
    const double scale = static_cast<double>(dpi) / defaultDpi;
    return {static_cast<int>(logical.x * scale), static_cast<int>(logical.y * scale),
            static_cast<int>(logical.width * scale), static_cast<int>(logical.height * scale)};
}

} // namespace mirelo::win32
