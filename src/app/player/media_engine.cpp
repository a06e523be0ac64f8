#include "player/media_engine.h"

#include <clocale>
#include <cstring>

namespace mirelo {

void MediaEngine::initialize() {
    // Only when needed: a player may be made on another thread, and setting the locale while
    // another thread formats numbers is not safe.
    if (std::strcmp(std::setlocale(LC_NUMERIC, nullptr), "C") != 0) {
        std::setlocale(LC_NUMERIC, "C");
    }
}

} // namespace mirelo
