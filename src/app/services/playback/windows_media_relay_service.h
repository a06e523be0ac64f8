#pragma once

#include <QCoroTask>
#include <QObject>
#include <QSet>

class QProcess;

namespace mirelo {

// The relay of a player page. This build never starts a relay: stopping it only ends whatever
// relay process it was given, without waiting, and forgets it.
class WindowsMediaRelayService : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~WindowsMediaRelayService() override;

    // The process belongs to the relay from now on and is ended by stop.
    void adoptProcess(QProcess* process);
    QCoro::Task<> stop();

private:
    QSet<QProcess*> _processes;
};

// Playing in the background needs no set-up on this platform: the three hooks do nothing.
class BackgroundPlaybackService {
public:
    static BackgroundPlaybackService& instance();

    QCoro::Task<> initialize() { co_return; }
    QCoro::Task<> attachPlayer() { co_return; }
    QCoro::Task<> detachPlayer() { co_return; }
};

} // namespace mirelo
