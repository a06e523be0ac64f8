#include "core/running_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace mirelo {
namespace {

QString userIdentity() {
#ifdef Q_OS_UNIX
    return QString::number(::getuid());
#else
    // The home folder names the account.
    return QDir::homePath();
#endif
}

// A folder only this user reaches where the platform has one (XDG_RUNTIME_DIR), else the
// temporary folder.
QString privateRuntimeFolder() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

} // namespace

InstanceNames instanceNames(const QString& dataFolder) {
    const QByteArray identity =
        (userIdentity() + QLatin1Char('\n') + QDir(dataFolder).absolutePath()).toUtf8();
    const QString key =
        QStringLiteral("mirelo-") +
        QString::fromLatin1(
            QCryptographicHash::hash(identity, QCryptographicHash::Sha256).toHex().left(24));
    const QString folder = privateRuntimeFolder();
#ifdef Q_OS_WIN
    // A named pipe: its name is all there is.
    const QString serverName = key;
#else
    const QString serverName = folder + QLatin1Char('/') + key + QStringLiteral(".socket");
#endif
    return {serverName, folder + QLatin1Char('/') + key + QStringLiteral(".lock")};
}

QString applicationDataFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

bool isMireloWindowRunning(const QString& dataFolder) {
    const InstanceNames names = instanceNames(dataFolder);
    QLocalSocket socket;
    socket.connectToServer(names.serverName);
    if (socket.waitForConnected(1000)) {
        socket.abort();
        return true;
    }
    // A window that has just taken its lock may not listen yet.
    QLockFile lock(names.lockFile);
    lock.setStaleLockTime(0);
    if (lock.tryLock(0)) {
        lock.unlock();
        return false;
    }
    return lock.error() == QLockFile::LockFailedError;
}

} // namespace mirelo
