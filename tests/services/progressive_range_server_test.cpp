/*
 * Exercises the local HTTP server that hands out a video file, finished or still growing, and the
 * relay service's way of ending adopted processes. The fixture serves a finished 4 MiB file; tests
 * that need another state build their own source and server. Raw sockets are used where a request
 * must be malformed, partial or endless, or where the exact bytes of the answer matter. The
 * fixture's server runs on the test's own event loop, so it makes progress only while a wait lets
 * that loop run.
 */
#include "services/playback/progressive_range_server.h"
#include "services/playback/windows_media_relay_service.h"

#include "support/progressive_client.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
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
            // The i / 251 term breaks the 256-byte period that i * 7 alone would have: byte 0 is
            // 0, byte 256 is (1792 + 1) % 256 = 1. An answer shifted by 256 bytes is therefore
            // noticed.
            bytes[i] = char((i * 7 + i / 251) % 256);
        }
        auto source = std::make_shared<GrowingSource>();
        source->kind = "video";
        source->file = folder.filePath("video_1.mp4");
        // A length equal to the file's and exit code 0 describe a finished download, so no answer
        // has to wait for more bytes.
        source->expectedLength = bytes.size();
        source->exitCode = 0;
        QFile file(source->file);
        // ASSERT_ macros return from the function and do not compile in a constructor, hence
        // EXPECT_.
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
    QByteArray request(const QByteArray& range) const {
        return "GET /video HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(server->port()) +
               "\r\nRange: " + range + "\r\n\r\n";
    }
    // Keeps the closing blank line, so that the last header too is enclosed in line breaks and can
    // be searched as "\r\nname: value\r\n".
    static QByteArray headOf(const QByteArray& response) {
        return response.left(response.indexOf("\r\n\r\n") + 4);
    }

    // Members are destroyed in reverse order, so the server goes before the folder whose file it
    // serves.
    QTemporaryDir folder;
    QByteArray bytes;
    std::unique_ptr<ProgressiveRangeServer> server;
};

} // namespace

TEST_F(RangeServerTest, ServesTwoHundredSimultaneousConnections) {
    // The tasks start when they are created, so the connections overlap before the first one is
    // awaited.
    std::vector<QCoro::Task<QByteArray>> exchanges;
    for (int i = 0; i < 200; ++i) {
        // Both range ends are inclusive, so each answer has 10,000 bytes, and a mix-up between
        // connections would show in the body. The last range ends at 199 * 20,000 + 9,999 =
        // 3,989,999, inside the 4,194,304-byte file.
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
    // The system completes the connection from the listen queue, so this blocking wait succeeds
    // before the server has accepted anything.
    ASSERT_TRUE(vanishing.waitForConnected(5000));
    vanishing.write(request("bytes=0-"));
    // Past the start but far from the 4 MiB asked for, so abort() cuts the answer while it is
    // being sent.
    ASSERT_TRUE(waitUntil([&] { return vanishing.bytesAvailable() > 100000; }));
    vanishing.abort();

    HttpClient client;
    // A suffix range, asking for the last 1,000 bytes. It is awaited before the slow and garbage
    // exchanges, so it must not depend on their results being collected.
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
    // An accepted socket becomes a child of the server. Without this wait, close() could run while
    // the connection is still in the system's queue, and dropping an open one would go untested.
    ASSERT_TRUE(waitUntil([&] { return !server->findChildren<QTcpSocket*>().isEmpty(); }));
    server->close();
    EXPECT_TRUE(waitUntil([&] { return reader.state() == QAbstractSocket::UnconnectedState; }));
}

// A page on another site can make the browser send requests to 127.0.0.1 under its own name
// (DNS rebinding): only requests that name this server are answered.
TEST_F(RangeServerTest, AnswersOnlyRequestsNamingItsOwnAddress) {
    const QByteArray port = QByteArray::number(server->port());
    const std::pair<QByteArray, const char*> cases[] = {
        {"Host: 127.0.0.1:" + port + "\r\n", "HTTP/1.1 206 Partial Content\r\n"},
        {"Host: localhost:" + port + "\r\n", "HTTP/1.1 206 Partial Content\r\n"},
        {"host: LocalHost:" + port + "\r\n", "HTTP/1.1 206 Partial Content\r\n"},
        {"Host: rebound.example:" + port + "\r\n", "HTTP/1.1 400 Bad Request\r\n"},
        {"Host: 127.0.0.1\r\n", "HTTP/1.1 400 Bad Request\r\n"},
        {"Host: 127.0.0.1:1" + port + "\r\n", "HTTP/1.1 400 Bad Request\r\n"},
        {"Host: [::1]:" + port + "\r\n", "HTTP/1.1 400 Bad Request\r\n"},
        {"", "HTTP/1.1 400 Bad Request\r\n"},
    };
    for (const auto& [host, status] : cases) {
        SCOPED_TRACE(host.constData());
        const QByteArray response = QCoro::waitFor(rawExchange(
            server->port(), "GET /video HTTP/1.1\r\n" + host + "Range: bytes=0-9\r\n\r\n"));
        EXPECT_TRUE(response.startsWith(status)) << response.left(200).constData();
        if (QByteArray(status).contains("400")) {
            EXPECT_EQ(bodyOf(response), QByteArray());
        }
    }
}

TEST_F(RangeServerTest, AnswersCarryTheirDateAndRefusalsTheAllowedMethods) {
    const QByteArray refused = QCoro::waitFor(rawExchange(
        server->port(), "POST /video HTTP/1.1\r\nHost: 127.0.0.1:" +
                            QByteArray::number(server->port()) + "\r\nContent-Length: 0\r\n\r\n"));
    ASSERT_TRUE(refused.startsWith("HTTP/1.1 405 Method Not Allowed\r\n"));
    EXPECT_TRUE(headOf(refused).contains("\r\nallow: GET, HEAD\r\n")) << refused.constData();

    static const QRegularExpression httpDate(
        "\r\ndate: (Mon|Tue|Wed|Thu|Fri|Sat|Sun), \\d\\d "
        "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \\d{4} \\d\\d:\\d\\d:\\d\\d GMT\r\n");
    // Covers a refused method, a served range and a range whose start lies after its end; for the
    // last one only the date is checked, not the status.
    for (const QByteArray& response :
         {refused, QCoro::waitFor(rawExchange(server->port(), request("bytes=0-9"))),
          QCoro::waitFor(rawExchange(server->port(), request("bytes=9-1")))}) {
        EXPECT_TRUE(httpDate.match(QString::fromLatin1(headOf(response))).hasMatch())
            << response.left(300).constData();
    }
    HttpClient client;
    const HttpResponse viaQt = QCoro::waitFor(
        client.fetch(QStringLiteral("http://127.0.0.1:%1/video").arg(server->port()), "bytes=0-9"));
    EXPECT_EQ(viaQt.status, 206);
    EXPECT_FALSE(viaQt.header("date").isEmpty());
}

// yt-dlp's media type reaches the answers' head: a line break in it must not add headers.
TEST_F(RangeServerTest, AMediaTypeWithAControlCharacterFallsBackToTheGenericOne) {
    // The first two types try to end their header line, with CRLF and with a bare LF; the third
    // has a control character that breaks no line. Each must lead to the whole type being
    // replaced, not just trimmed.
    for (const char* mediaType :
         {"video/mp4\r\nSet-Cookie: planted=1", "video/mp4\nX-Planted: 1", "video/\x01mp4"}) {
        // Percent encoding keeps the control characters visible in the trace.
        SCOPED_TRACE(QByteArray(mediaType).toPercentEncoding().constData());
        auto source = std::make_shared<GrowingSource>();
        source->kind = "video";
        source->file = folder.filePath("video_1.mp4");
        source->expectedLength = bytes.size();
        source->exitCode = 0;
        ProgressiveRangeServer planted(source, QString::fromLatin1(mediaType),
                                       ProgressiveRangeServer::Timing{});
        planted.listen();
        const QByteArray head = headOf(QCoro::waitFor(
            rawExchange(planted.port(), "HEAD /video HTTP/1.1\r\nHost: 127.0.0.1:" +
                                            QByteArray::number(planted.port()) + "\r\n\r\n")));
        EXPECT_TRUE(head.startsWith("HTTP/1.1 200 OK\r\n")) << head.constData();
        EXPECT_TRUE(head.contains("\r\ncontent-type: application/octet-stream\r\n"))
            << head.constData();
        EXPECT_FALSE(head.contains("lanted")) << head.constData();
    }
}

// What a client sends after its request is never read into memory: past a small bound the
// connection is closed.
TEST_F(RangeServerTest, KeepsNoMoreThanASmallBoundOfWhatFollowsARequest) {
    // No exit code is set and the file does not exist, so the download counts as still running and
    // the answer stays pending.
    auto growing = std::make_shared<GrowingSource>();
    growing->kind = "video";
    growing->file = folder.filePath("never_written.mp4");
    growing->expectedLength = 1000;
    ProgressiveRangeServer waiting(growing, "video/mp4", ProgressiveRangeServer::Timing{});
    waiting.listen();

    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, waiting.port());
    ASSERT_TRUE(client.waitForConnected(5000));
    client.write("GET /video HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(waiting.port()) +
                 "\r\n\r\n");
    const QByteArray flood(1 << 20, 'x');
    qint64 sent = 0;
    qint64 mostHeld = 0;
    // The answer waits for bytes that never come; meanwhile 16 MiB follow the request.
    for (int i = 0; i < 16 && client.state() == QAbstractSocket::ConnectedState; ++i) {
        client.write(flood);
        // The peak is sampled inside the condition, since a value read after the wait would miss
        // bytes held in between. A closed connection also ends the wait, because the rest of the
        // flood can then no longer be sent.
        waitUntil([&] {
            mostHeld = std::max(mostHeld, waiting.bytesHeldFromClients());
            return client.bytesToWrite() == 0 || client.state() != QAbstractSocket::ConnectedState;
        });
        sent += flood.size();
    }
    EXPECT_TRUE(waitUntil([&] {
        mostHeld = std::max(mostHeld, waiting.bytesHeldFromClients());
        return client.state() != QAbstractSocket::ConnectedState;
    })) << "the connection stays open after "
        << sent << " bytes";
    EXPECT_LE(mostHeld, ProgressiveRangeServer::maxBytesAfterRequest);
    EXPECT_LE(waiting.bytesHeldFromClients(), ProgressiveRangeServer::maxBytesAfterRequest);
}

// Out of descriptors, the server stops accepting, says so once, and accepts again once its
// connections have ended.
TEST_F(RangeServerTest, AcceptsAgainOnceDescriptorsAreFreed) {
    const QString file = folder.filePath("video_1.mp4");
    QProcess host;
    // A process of its own keeps the shortage of descriptors away from the test's sockets and
    // files. It announces itself with a line such as "port 40123", from which mid(5) takes the
    // number.
    host.start(RANGE_SERVER_HOST, {file, "6"});
    ASSERT_TRUE(host.waitForReadyRead(10000));
    const QByteArray announced = host.readLine().trimmed();
    ASSERT_TRUE(announced.startsWith("port ")) << announced.constData();
    const quint16 port = quint16(announced.mid(5).toUInt());
    QByteArray errors;
    // readAllStandardError() empties the buffer, so the output is accumulated here for the final
    // count.
    const auto collectErrors = [&] {
        errors += host.readAllStandardError();
        return errors;
    };

    const QByteArray served = "GET /video HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
                              "\r\nRange: bytes=0-9\r\n\r\n";
    // A first request leaves nothing more to accept: the state in which running out was
    // taken for a passing failure and tried again at full speed, without a word.
    ASSERT_EQ(bodyOf(QCoro::waitFor(rawExchange(port, served))), bytes.left(10));

    // These connections send nothing and stay open, each accepted one holding a descriptor in the
    // host until clear() destroys the sockets.
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < 12; ++i) {
        idle.push_back(std::make_unique<QTcpSocket>());
        idle.back()->connectToHost(QHostAddress::LocalHost, port);
        ASSERT_TRUE(idle.back()->waitForConnected(5000)); // queued by the system
    }
    ASSERT_TRUE(waitUntil([&] { return collectErrors().contains("serveur local:"); }))
        << errors.constData();
    idle.clear();

    const QByteArray response = QCoro::waitFor(
        rawExchange(port, "GET /video HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
                              "\r\nRange: bytes=0-9\r\n\r\n"));
    EXPECT_TRUE(response.startsWith("HTTP/1.1 206 Partial Content\r\n"))
        << response.left(200).constData();
    EXPECT_EQ(bodyOf(response), bytes.left(10));
    // The output is complete only once the process has ended; counting earlier could miss a
    // repeated message.
    host.kill();
    host.waitForFinished();
    collectErrors();
    EXPECT_EQ(errors.count("serveur local:"), 1) << errors.constData();
}

TEST(WindowsMediaRelayService, StopEndsTheProcessesItWasGivenWithoutWaiting) {
    WindowsMediaRelayService relay;
    QProcess* sleeper = new QProcess(&relay);
    sleeper->start("sleep", {"30"});
    ASSERT_TRUE(sleeper->waitForStarted(5000));
    relay.adoptProcess(sleeper);
    QCoro::waitFor(relay.stop());
    // waitForFinished() returns false for a process already known to have finished, so true also
    // shows that stop() returned before the end. The 5 s limit is far below the 30 s sleep, so the
    // process cannot have ended by itself.
    EXPECT_TRUE(sleeper->waitForFinished(5000));
    // On Unix, QProcess reports death by a signal as CrashExit.
    EXPECT_EQ(sleeper->exitStatus(), QProcess::CrashExit);
    QCoro::waitFor(relay.stop()); // nothing left to end
}
