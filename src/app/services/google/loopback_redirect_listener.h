#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <chrono>
#include <optional>

class QTcpSocket;

namespace mirelo {

class PendingWait;

// The short-lived HTTP listener on 127.0.0.1 that receives the browser's redirect from Google's
// consent page. It takes the first request that arrives on any connection, whatever its method
// and path, answers it with the "Connexion terminée" page, then stops listening: later
// connections are refused.
class LoopbackRedirectListener : public QObject {
public:
    LoopbackRedirectListener();
    ~LoopbackRedirectListener() override;

    // Listens on 127.0.0.1 on a port the system picks; false when that is impossible.
    bool listen();
    quint16 port() const { return _port; }
    // "http://127.0.0.1:{port}/".
    QString redirectUri() const;

    // The query parameters of the first request (the first value of each name, decoded), or
    // nothing when none came within `limit`. The listener is closed either way.
    QCoro::Task<std::optional<QHash<QString, QString>>>
    waitForRedirect(std::chrono::milliseconds limit);

    // Stops listening and drops every open connection.
    void close();

    // The query of a request target ("/?code=...&state=..."): '+' is a space, escapes are
    // decoded as UTF-8, the first value of a name wins.
    static QHash<QString, QString> queryParameters(const QByteArray& target);

    // A browser opens a few connections at once; more than this many are dropped.
    static constexpr int maxConnections = 8;
    // A request whose header grows past this without ending is dropped.
    static constexpr qsizetype maxHeaderBytes = 16 * 1024;

private:
    void _accept();
    void _read(QTcpSocket* socket);
    void _answer(QTcpSocket* socket);

    QTcpServer _server;
    quint16 _port = 0;
    QList<QPointer<QTcpSocket>> _connections;
    PendingWait* _wait = nullptr;
    std::optional<QHash<QString, QString>> _parameters;
};

} // namespace mirelo
