#pragma once

class QQmlApplicationEngine;
class QQuickWindow;

namespace mirelo {

class StartupWarmUp;

// Start-up steps that prepare the process-wide services, strictly in order, before the first
// screen. Stored values that cannot be read fall back to defaults; nothing here stops start-up.
void initializeServices();

// Loads the root application into `engine` and shows its window once it is ready to draw. The
// window is made once `warmUp`, when given, has loaded the graphics driver.
QQuickWindow* showRootApplication(QQmlApplicationEngine& engine, StartupWarmUp* warmUp = nullptr);

// Application name, log file, graphics API and controls style: what must be set before the
// first window and before any service opens a file in the application-data folder.
void prepareProcess();

} // namespace mirelo

// The application's entry point, called by the `mirelo` executable with its own arguments.
extern "C" int mirelo_main(int argc, char* argv[]);
