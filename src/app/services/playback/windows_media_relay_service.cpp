#include "services/playback/windows_media_relay_service.h"

#include <QProcess>

namespace mirelo {

WindowsMediaRelayService::~WindowsMediaRelayService() {
    stop();
}

void WindowsMediaRelayService::adoptProcess(QProcess* process) {
    _processes.insert(process);
}

QCoro::Task<> WindowsMediaRelayService::stop() {
    for (QProcess* process : std::exchange(_processes, {})) {
        if (process->state() != QProcess::NotRunning) {
            process->terminate();
        }
    }
    co_return;
}

BackgroundPlaybackService& BackgroundPlaybackService::instance() {
    static BackgroundPlaybackService service;
    return service;
}

} // namespace mirelo
