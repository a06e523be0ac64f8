// Stands in for the application library behind the real mirelo.exe entry point: prints the
// arguments it receives (hexadecimal UTF-8, one line each), makes a hidden window, hands it to
// the executable's hook and prints where the hook placed it.
#include "startup.h"

#include <cstdio>
#include <windows.h>

extern "C" int mirelo_main(int argc, char* argv[], const MireloWindowHooks* hooks) {
    std::printf("arguments %d\n", argc - 1);
    for (int index = 1; index < argc; ++index) {
        for (const char* byte = argv[index]; *byte; ++byte) {
            std::printf("%02x", static_cast<unsigned char>(*byte));
        }
        std::printf("\n");
    }
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"MireloStubWindow";
    RegisterClassW(&windowClass);
    // Without a frame, so that no screen, however small, limits its size.
    const HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"mirelo", WS_POPUP, 0, 0,
                                        100, 100, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (!window || !hooks || !hooks->created) {
        return 1;
    }
    hooks->created(reinterpret_cast<std::uintptr_t>(window));
    RECT placed{};
    GetWindowRect(window, &placed);
    std::printf("window %ld %ld %ld %ld\n", placed.left, placed.top, placed.right - placed.left,
                placed.bottom - placed.top);
    DestroyWindow(window);
    return 0;
}
