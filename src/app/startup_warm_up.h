#pragma once

#include <thread>

namespace mirelo {

// Work the first frame needs that can run beside the GUI thread while it opens the services and
// compiles the screens: loading the OpenGL driver, and reading the machine's fonts with the icon
// font added to them; and, once the first frame is out, what the first video needs. Made once
// the application object exists; ends its threads when destroyed.
class StartupWarmUp {
public:
    StartupWarmUp();
    ~StartupWarmUp();
    StartupWarmUp(const StartupWarmUp&) = delete;
    StartupWarmUp& operator=(const StartupWarmUp&) = delete;

    // Returns once the driver is loaded. The first window must wait for it: the platform sets up
    // its OpenGL support on first use, and two threads must not do that at once.
    void waitForGraphics();

    // Loads libmpv and the libraries it brings, on a thread of its own: the first player made
    // afterwards finds them loaded. Once; for after the first frame, which does not need them.
    void loadMediaLibraries();

private:
    std::thread _graphics;
    std::thread _fonts;
    std::thread _mediaLibraries;
};

} // namespace mirelo
