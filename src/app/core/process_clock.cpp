#include "core/process_clock.h"

#include <QElapsedTimer>

namespace mirelo {
namespace {

QElapsedTimer& processClock() {
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock;
}

} // namespace

void startProcessClock() {
    processClock();
}

std::chrono::milliseconds sinceProcessStart() {
    return std::chrono::milliseconds(processClock().elapsed());
}

} // namespace mirelo
