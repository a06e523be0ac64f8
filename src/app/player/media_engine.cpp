#include "player/media_engine.h"

#include <clocale>

namespace mirelo {

void MediaEngine::initialize() {
    std::setlocale(LC_NUMERIC, "C");
}

} // namespace mirelo
