#pragma once

#include <QString>

// Mirelo runs once per user and data folder: the running window holds a lock file and listens
// on a local socket, both named after the user and the data folder.
namespace mirelo {

struct InstanceNames {
    QString serverName; // for QLocalServer and QLocalSocket
    QString lockFile;   // for QLockFile
};

// The names for `dataFolder` (the application-data folder) of the current user.
InstanceNames instanceNames(const QString& dataFolder);

// The application-data folder the window uses (QStandardPaths' AppLocalDataLocation, with the
// application name "Mirelo").
QString applicationDataFolder();

// Whether a Mirelo window is running for `dataFolder`: its socket answers or its lock is held
// by a live process. Commands that write the store refuse to run meanwhile, since the window
// keeps the store in memory and would overwrite what they wrote.
bool isMireloWindowRunning(const QString& dataFolder = applicationDataFolder());

} // namespace mirelo
