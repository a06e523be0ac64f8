#include "services/playback/progressive_range_server.h"
#include "services/playback/windows_media_relay_service.h"

#include "support/progressive_client.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mirelo;
using namespace std::chrono_literals;
using namespace mirelo::test;

namespace {

// A server over a complete file of 4 MiB whose bytes all differ from their neighbours.
class RangeServerTest : public ::testing::Test {
protected:
    RangeServerTest() {
        bytes.resize(4 << 20);
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            bytes[i] = char((i * 7 + i / 251) % 256);
        }
        auto source = std::make_shared<GrowingSource>();
        source->kind = "video";
        source->file = folder.filePath("video_1.mp4");
        source->expectedLength = bytes.size();
        source->exitCode = 0;
        QFile file(source->file);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        server = std::make_unique<ProgressiveRangeServer>(source, "video/mp4",
                                                          ProgressiveRangeServer::Timing{});
        server->listen();
    }

    static QByteArray bodyOf(const QByteArray& response) {
        return response.mid(response.indexOf("\r\n\r\n") + 4);
    }
    static QByteArray request(const QByteArray& range) {
        return "GET /video HTTP/1.1\r\nHost: 127.0.0.1\r\nRange: " + range + "\r\n\r\n";
    }

    QTemporaryDir folder;
    QByteArray bytes;
    std::unique_ptr<ProgressiveRangeServer> server;
};

} // namespace

TEST_F(RangeServerTest, ServesTwoHundredSimultaneousConnections) {
    std::vector<QCoro::Task<QByteArray>> exchanges;
    for (int i = 0; i < 200; ++i) {
        const qint64 start = qint64(i) * 20000;
        exchanges.push_back(
            rawExchange(server->port(), request("bytes=" + QByteArray::number(start) + "-" +
                                                QByteArray::number(start + 9999))));
    }
    for (int i = 0; i < 200; ++i) {
        const QByteArray response = QCoro::waitFor(std::move(exchanges[i]));
        ASSERT_TRUE(response.startsWith("HTTP/1.1 206 Partial Content\r\n")) << i;
        EXPECT_EQ(bodyOf(response), bytes.mid(qint64(i) * 20000, 10000)) << i;
    }
}

TEST_F(RangeServerTest, SlowAndVanishingClientsDoNotHoldUpTheOthers) {
    // One sends its request a byte at a time, one goes away in the middle of a large answer,
    // one sends garbage; a normal client is served meanwhile and afterwards.
    auto slow = rawExchange(server->port(), request("bytes=100-199"), 1, 2ms);
    auto garbage = rawExchange(server->port(), "\x16\x03\x01 pas du HTTP\r\n\r\n");
    QTcpSocket vanishing;
    vanishing.connectToHost(QHostAddress::LocalHost, server->port());
    ASSERT_TRUE(vanishing.waitForConnected(5000));
    vanishing.write(request("bytes=0-"));
    ASSERT_TRUE(waitUntil([&] { return vanishing.bytesAvailable() > 100000; }));
    vanishing.abort();

    HttpClient client;
    const HttpResponse normal = QCoro::waitFor(client.fetch(
        QStringLiteral("http://127.0.0.1:%1/video").arg(server->port()), "bytes=-1000"));
    EXPECT_EQ(normal.body, bytes.right(1000));
    EXPECT_EQ(bodyOf(QCoro::waitFor(std::move(slow))), bytes.mid(100, 100));
    EXPECT_TRUE(QCoro::waitFor(std::move(garbage)).startsWith("HTTP/1.1 400 Bad Request\r\n"));
    const HttpResponse whole = QCoro::waitFor(
        client.fetch(QStringLiteral("http://127.0.0.1:%1/video").arg(server->port())));
    EXPECT_EQ(whole.body, bytes);
}

TEST_F(RangeServerTest, CloseDropsOpenConnectionsAtOnce) {
    QTcpSocket reader;
    reader.connectToHost(QHostAddress::LocalHost, server->port());
    ASSERT_TRUE(reader.waitForConnected(5000));
    reader.write("GET /video HTTP/1.1\r\n"); // never finished
    ASSERT_TRUE(waitUntil([&] { return !server->findChildren<QTcpSocket*>().isEmpty(); }));
    server->close();
    EXPECT_TRUE(waitUntil([&] { return reader.state() == QAbstractSocket::UnconnectedState; }));
}

TEST(WindowsMediaRelayService, StopEndsTheProcessesItWasGivenWithoutWaiting) {
    WindowsMediaRelayService relay;
    QProcess* sleeper = new QProcess(&relay);
    sleeper->start("sleep", {"30"});
    ASSERT_TRUE(sleeper->waitForStarted(5000));
    relay.adoptProcess(sleeper);
    QCoro::waitFor(relay.stop());
    EXPECT_TRUE(sleeper->waitForFinished(5000));
    EXPECT_EQ(sleeper->exitStatus(), QProcess::CrashExit);
    QCoro::waitFor(relay.stop()); // nothing left to end
}
