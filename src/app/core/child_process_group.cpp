#include "core/child_process_group.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSet>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace mirelo::ChildProcessGroup {

#ifdef Q_OS_UNIX
namespace {

// Groups sent the terminate signal whose kill signal is still to come.
QSet<qint64>& endingGroups() {
    static QSet<qint64> groups;
    return groups;
}

void killEndingGroupsNow() {
    for (const qint64 leader : std::exchange(endingGroups(), {})) {
        ::kill(pid_t(-leader), SIGKILL);
    }
}

// True when the signal reached at least one process of the group.
bool signalGroup(qint64 leader, int signal) {
    return ::kill(pid_t(-leader), signal) == 0;
}

} // namespace

void leadOwnGroup(QProcess& process) {
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
}

void end(QProcess& process, qint64 leader, std::chrono::milliseconds grace) {
    if (leader > 0 && process.state() != QProcess::NotRunning) {
        // The child may not have made its group yet (between fork and exec); once it has
        // started the program this changes nothing.
        ::setpgid(pid_t(leader), pid_t(leader));
    }
    if (leader <= 0 || !signalGroup(leader, SIGTERM)) {
        // Not started yet, or nothing of the group is left but perhaps the child itself.
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
        }
        return;
    }
    static const bool cleanUpRegistered = [] {
        qAddPostRoutine(killEndingGroupsNow);
        return true;
    }();
    Q_UNUSED(cleanUpRegistered);
    endingGroups().insert(leader);
    QTimer::singleShot(grace, [leader] {
        if (endingGroups().remove(leader)) {
            signalGroup(leader, SIGKILL);
        }
    });
}

bool isAlive(qint64 leader) {
    return leader > 0 && signalGroup(leader, 0);
}

#else

void leadOwnGroup(QProcess&) {}

void end(QProcess& process, qint64, std::chrono::milliseconds) {
    if (process.state() != QProcess::NotRunning) {
        process.kill();
    }
}

bool isAlive(qint64) {
    return false;
}

#endif

} // namespace mirelo::ChildProcessGroup
