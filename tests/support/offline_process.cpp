#include "support/offline_process.h"

#include "core/endpoints.h"

#include <QDir>
#include <QFile>
#include <QTcpSocket>

namespace mirelo::test {

OfflineProcess::OfflineProcess() {
    if (!_hosts.listen(QHostAddress::LocalHost)) {
        qFatal("no listener on 127.0.0.1 for the process's own hosts");
    }
    QObject::connect(&_hosts, &QTcpServer::newConnection, &_hosts, [this] {
        while (QTcpSocket* socket = _hosts.nextPendingConnection()) {
            ++_connections;
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                if (socket->canReadLine()) {
                    _requests.append(QString::fromUtf8(socket->readLine().trimmed()));
                    socket->abort();
                }
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    const QString tripwire = QStringLiteral("http://127.0.0.1:%1").arg(_hosts.serverPort());
    Endpoints hosts;
    for (QString* host :
         {&hosts.youtubeWeb, &hosts.youtubeApi, &hosts.youtubeThumbnails, &hosts.sponsorBlock,
          &hosts.googleOauth, &hosts.googleAccounts, &hosts.googleApis}) {
        *host = tripwire;
    }
    Endpoints::useForThisProcess(hosts);

    const QString ytDlp = _tools.filePath(QStringLiteral("yt-dlp"));
    if (!QFile::copy(QStringLiteral(FAKE_YT_DLP), ytDlp)) {
        qFatal("the fake yt-dlp could not be copied");
    }
    QFile::setPermissions(ytDlp, QFile::permissions(ytDlp) | QFile::ExeOwner);
    QFile script(_tools.filePath(QStringLiteral("fake-yt-dlp.json")));
    if (script.open(QIODevice::WriteOnly)) {
        script.write(
            R"({"runs": [{"stderr": "yt-dlp is out of reach in tests\n", "exitCode": 1}]})");
    }
    qputenv("PATH", (QDir::toNativeSeparators(_tools.path()) + QLatin1Char(':') +
                     qEnvironmentVariable("PATH"))
                        .toLocal8Bit());
}

void OfflineProcess::OnTestStart(const ::testing::TestInfo&) {
    _connections = 0;
    _requests.clear();
    _ytDlpCallsBefore = ytDlpCalls().size();
}

void OfflineProcess::OnTestEnd(const ::testing::TestInfo&) {
    // Connections still waiting to be accepted count too. Only the listener is asked: running the
    // event loop here would resume the ended test's tasks after its fixture is gone.
    while (_hosts.waitForNewConnection(0)) {
    }
    EXPECT_EQ(_connections, 0) << "the process's own hosts were asked (give the services a fake): "
                               << _requests.join(QStringLiteral("; ")).toStdString();
    const QStringList calls = ytDlpCalls().mid(_ytDlpCallsBefore);
    EXPECT_TRUE(calls.isEmpty()) << "the yt-dlp on the PATH was started (give the services a fake "
                                    "tool folder): "
                                 << calls.join(QStringLiteral("; ")).toStdString();
}

QStringList OfflineProcess::ytDlpCalls() const {
    QFile calls(_tools.filePath(QStringLiteral("fake-yt-dlp.calls")));
    if (!calls.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(calls.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace mirelo::test
