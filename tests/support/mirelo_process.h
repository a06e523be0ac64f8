#pragma once

#include "support/eventually.h"

#include <QFile>
#include <QProcess>
#include <optional>

namespace mirelo::test {

// How a MireloProcess is started.
struct MireloProcessSetting {
    // A shell command that runs the executable ("$0") with the arguments ("$@") in a setting of
    // its own.
    QString launcher;
    QString executable = QStringLiteral(MIRELO_EXECUTABLE);
    // Where it starts; the test's own folder unless told.
    QString workingFolder;
    // Added to the environment it inherits.
    QProcessEnvironment environment;
};

// Runs a `mirelo` executable (the build's unless told) with its data and cache folders in
// `home`, its error output merged into its output.
class MireloProcess {
public:
    explicit MireloProcess(const QString& home,
                           const QStringList& arguments = {"--premier", "argument"},
                           const MireloProcessSetting& setting = {}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_DATA_HOME", home);
        environment.insert("XDG_CACHE_HOME", home + "/cache");
        environment.insert(setting.environment);
        _process.setProcessEnvironment(environment);
        _process.setProcessChannelMode(QProcess::MergedChannels);
        if (!setting.workingFolder.isEmpty()) {
            _process.setWorkingDirectory(setting.workingFolder);
        }
        if (setting.launcher.isEmpty()) {
            _process.start(setting.executable, arguments);
        } else {
            _process.start("sh",
                           QStringList{"-c", setting.launcher, setting.executable} + arguments);
        }
    }
    ~MireloProcess() {
        _process.terminate();
        if (!_process.waitForFinished(5000)) {
            _process.kill();
            _process.waitForFinished();
        }
    }
    MireloProcess(const MireloProcess&) = delete;
    MireloProcess& operator=(const MireloProcess&) = delete;

    bool waitForFirstFrame() { return waitForOutput("[STARTUP] first frame after"); }
    // Whether the output came to hold `fragment` (false after a generous wait).
    bool waitForOutput(const QByteArray& fragment) {
        return eventually(
            [&] {
                _output += _process.readAll();
                return _output.contains(fragment);
            },
            std::chrono::seconds(20));
    }
    // The exit code once the process has ended by itself; nothing while it still runs.
    std::optional<int> waitForExit() {
        if (!_process.waitForFinished(20000)) {
            return std::nullopt;
        }
        _output += _process.readAll();
        return _process.exitCode();
    }
    const QByteArray& output() const { return _output; }
    qint64 processId() const { return _process.processId(); }
    // The shared libraries the running process has loaded, as the system lists its mappings.
    QByteArray loadedLibraries() const {
        QFile maps(QStringLiteral("/proc/%1/maps").arg(_process.processId()));
        return maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
    }

private:
    QProcess _process;
    QByteArray _output;
};

} // namespace mirelo::test
