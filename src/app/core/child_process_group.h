#pragma once

#include <QtGlobal>
#include <chrono>

class QProcess;

namespace mirelo {

// A child started by this process leads a process group of its own, so that ending it also ends
// whatever it started itself (yt-dlp runs ffmpeg and deno), and a child that ignores the
// terminate signal is killed after a short grace.
namespace ChildProcessGroup {

constexpr std::chrono::milliseconds defaultEndGrace{2000};

// Makes the child of `process` (not started yet) the leader of a new process group.
void leadOwnGroup(QProcess& process);

// Sends the terminate signal to every process of the group `leader` led (its process id, still
// valid once it has ended), then the kill signal to what is left of it after `grace`. Anything
// of the group still alive when the application object is destroyed is killed at once.
void end(QProcess& process, qint64 leader, std::chrono::milliseconds grace);

// Whether a process of the group `leader` led is still alive (zombies waiting to be collected
// included).
bool isAlive(qint64 leader);

} // namespace ChildProcessGroup
} // namespace mirelo
