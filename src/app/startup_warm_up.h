#pragma once

#include <thread>

namespace mirelo {

// Work the first frame needs that can run beside the GUI thread while it opens the services and
// compiles the screens: loading the OpenGL driver, and reading the machine's fonts with the icon
// font added to them. Made once the application object exists; ends its threads when destroyed.
class StartupWarmUp {
public:
    StartupWarmUp();
    ~StartupWarmUp();
    StartupWarmUp(const StartupWarmUp&) = delete;
    StartupWarmUp& operator=(const StartupWarmUp&) = delete;

    // Returns once the driver is loaded. The first window must wait for it: the platform sets up
    // its OpenGL support on first use, and two threads must not do that at once.
    void waitForGraphics();

private:
    std::thread _graphics;
    std::thread _fonts;
};

} // namespace mirelo
