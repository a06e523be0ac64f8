#pragma once

#include <cstdint>
#include <functional>

class QQmlApplicationEngine;
class QQuickWindow;

namespace mirelo {

class StartupWarmUp;

// Start-up steps that prepare the process-wide services, strictly in order, before the first
// screen. Stored values that cannot be read fall back to defaults; nothing here stops start-up.
void initializeServices();

// Loads the root application into `engine` and shows its window once it is ready to draw. The
// window is made once `warmUp`, when given, has loaded the graphics driver; `beforeShow`, when
// given, is called with the window between its creation and its showing.
QQuickWindow* showRootApplication(QQmlApplicationEngine& engine, StartupWarmUp* warmUp = nullptr,
                                  const std::function<void(QQuickWindow& window)>& beforeShow = {});

// Application name, log file, graphics API and controls style: what must be set before the
// first window and before any service opens a file in the application-data folder.
void prepareProcess();

} // namespace mirelo

// What the executable does for the main window on its own platform.
struct MireloWindowHooks {
    // The main window exists and is not shown yet: `nativeWindow` is its platform handle (an
    // HWND on Windows). May be null.
    void (*created)(std::uintptr_t nativeWindow);
};

// The application's entry point, called by the `mirelo` executable with its own arguments (the
// program's name first, UTF-8) and its window hooks (may be null). Exit codes: 0 once the window
// has closed, 1 when it could not be made, 2 for a wrong command line.
extern "C" int mirelo_main(int argc, char* argv[], const MireloWindowHooks* hooks);
