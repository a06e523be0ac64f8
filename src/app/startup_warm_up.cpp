#include "startup_warm_up.h"

#include "core/log.h"
#include "player/libmpv.h"
#include "theme/icon_font.h"

#include <QFontDatabase>
#include <QOpenGLContext>

namespace mirelo {

StartupWarmUp::StartupWarmUp()
    : _graphics([] {
          // Asking loads the driver and makes a throwaway context, as the first window would;
          // the answer is kept for it.
          QOpenGLContext::supportsThreadedOpenGL();
      }),
      _fonts([] {
          // The machine's fonts are read first: a font added before them would lose to an
          // installed one of the same family. Adding it clears the list, read again at once.
          QFontDatabase::families();
          if (registerIconFont() < 0) {
              Log::line(QStringLiteral("[STARTUP] the icon font could not be loaded"));
          }
          QFontDatabase::families();
      }) {}

StartupWarmUp::~StartupWarmUp() {
    waitForGraphics();
    if (_fonts.joinable()) {
        _fonts.join();
    }
    if (_mediaLibraries.joinable()) {
        _mediaLibraries.join();
    }
}

void StartupWarmUp::loadMediaLibraries() {
    if (!_mediaLibraries.joinable()) {
        _mediaLibraries = std::thread([] { loadLibmpv(); });
    }
}

void StartupWarmUp::waitForGraphics() {
    if (_graphics.joinable()) {
        _graphics.join();
    }
}

} // namespace mirelo
