// The mirelo executable on Windows: the console, COM and the arguments in UTF-8 before the
// application starts; the window's placement at its monitor's scale and its title-bar theme
// once the application has made it.
#include "com_apartment.h"
#include "console.h"
#include "startup.h"
#include "title_bar_theme.h"
#include "utf8_arguments.h"
#include "window_placement.h"

#include <dwmapi.h>

namespace {

// The main window's place, in logical units.
constexpr mirelo::win32::WindowRect mainWindow{10, 10, 1280, 720};

void windowCreated(std::uintptr_t nativeWindow) {
    const HWND window = reinterpret_cast<HWND>(nativeWindow);
    mirelo::win32::placeWindow(window, mainWindow);
    mirelo::win32::followTitleBarTheme(window, DwmSetWindowAttribute);
}

} // namespace

int main(int, char* argv[]) {
    mirelo::win32::attachToConsole();
    const mirelo::win32::ComApartment com;
    // The C library's arguments are in the ANSI code page; the application wants UTF-8.
    std::vector<std::string> arguments = mirelo::win32::argumentsAfterProgram(GetCommandLineW());
    std::vector<char*> utf8Argv{argv[0]};
    for (std::string& argument : arguments) {
        utf8Argv.push_back(argument.data());
    }
    utf8Argv.push_back(nullptr);
    static constexpr MireloWindowHooks hooks{&windowCreated};
    return mirelo_main(static_cast<int>(utf8Argv.size() - 1), utf8Argv.data(), &hooks);
}
