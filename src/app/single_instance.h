#pragma once

#include "core/running_instance.h"

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QStringList>

class QLocalSocket;
class QWindow;

namespace mirelo {

// Mirelo runs once per user and data folder, so that two copies never overwrite each other's
// library. The first start holds the instance lock and listens; a later start hands its
// arguments to it and ends, and the running window comes to the front.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Claim {
        run,        // this process is the one instance
        handedOver, // another one runs and took the arguments
        noAnswer,   // another one holds the lock but does not answer: nothing is started
    };

    explicit SingleInstance(const QString& dataFolder = applicationDataFolder(),
                            QObject* parent = nullptr);

    Claim claim(const QStringList& arguments);

    // Shows `window`, and brings it to the front each time arguments arrive.
    void raiseOnArguments(QWindow* window);

signals:
    // The arguments of a later start (what follows the program's name).
    void argumentsReceived(const QStringList& arguments);

private:
    void _listen();
    void _readArguments(QLocalSocket* socket);
    bool _handOver(const QStringList& arguments);

    InstanceNames _names;
    QLockFile _lock;
    QLocalServer _server;
};

} // namespace mirelo
