// Throughput of the loopback range server against nginx (one worker per core, its default)
// serving the same file to the same clients (threads of this process reading into a discarded
// buffer), and the delay between bytes landing on disk and reaching a waiting client.
//   range_server_bench [runs]
#include "services/playback/growing_source.h"
#include "services/playback/progressive_range_server.h"

#include <QCoreApplication>
#include <QCoroProcess>
#include <QCoroTask>
#include <QCoroTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUrl>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <netinet/in.h>
#include <optional>
#include <pwd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace mirelo;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr qint64 fileBytes = qint64(256) << 20;

QTextStream out(stdout);

void writeTestFile(const QString& path) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QByteArray block(1 << 20, 0);
    for (qsizetype i = 0; i < block.size(); ++i) {
        block[i] = char(i * 31 % 253);
    }
    for (qint64 written = 0; written < fileBytes; written += block.size()) {
        file.write(block);
    }
}

// One client: asks `path` (with a byte range when `range` is given) on 127.0.0.1:`port` over
// its own connection and reads the answer into a buffer it throws away, so that the client
// costs one copy out of the socket and nothing else. Gives the body bytes read; stops the
// benchmark when the answer is not the one asked for.
qint64 fetch(quint16 port, const std::string& path,
             std::optional<std::pair<qint64, qint64>> range) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        qFatal("cannot connect to port %d", port);
    }
    std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                          "\r\nConnection: close\r\n";
    if (range) {
        request += "Range: bytes=" + std::to_string(range->first) + "-" +
                   std::to_string(range->second) + "\r\n";
    }
    request += "\r\n";
    (void)!write(fd, request.data(), request.size());
    std::vector<char> buffer(1 << 20);
    std::string head;
    qint64 body = 0;
    for (;;) {
        const ssize_t got = read(fd, buffer.data(), buffer.size());
        if (got <= 0) {
            break;
        }
        if (body == 0 && head.find("\r\n\r\n") == std::string::npos) {
            head.append(buffer.data(), size_t(got));
            const auto end = head.find("\r\n\r\n");
            if (end != std::string::npos) {
                body = qint64(head.size() - end - 4);
            }
            continue;
        }
        body += got;
    }
    close(fd);
    const qint64 expected = range ? range->second - range->first + 1 : fileBytes;
    const char* status = range ? "HTTP/1.1 206" : "HTTP/1.1 200";
    if (head.rfind(status, 0) != 0 || body != expected) {
        qFatal("port %d answered %s with %lld bytes instead of %lld", port,
               head.substr(0, head.find('\r')).c_str(), static_cast<long long>(body),
               static_cast<long long>(expected));
    }
    return body;
}

// `clients` clients in threads of their own, each fetching its share of the file as one range
// (the whole file with one client); gives MiB/s from the first request to the last byte read.
// The server under test may run on this thread's event loop: it turns while the clients read.
double throughput(quint16 port, const std::string& path, int clients) {
    const qint64 share = fileBytes / clients;
    QEventLoop loop;
    std::atomic<int> running{clients};
    Clock::time_point finished;
    const Clock::time_point started = Clock::now();
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i) {
        threads.emplace_back([&, i] {
            fetch(port, path,
                  clients == 1 ? std::nullopt
                               : std::optional(std::pair(i * share, (i + 1) * share - 1)));
            if (--running == 0) {
                finished = Clock::now();
                QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
            }
        });
    }
    loop.exec();
    for (std::thread& thread : threads) {
        thread.join();
    }
    return double(fileBytes) / (1 << 20) /
           std::chrono::duration<double>(finished - started).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

QCoro::Task<> startNginx(QProcess& nginx, const QString& prefix, const QString& root,
                         quint16 port) {
    QDir().mkpath(prefix + "/logs");
    QFile config(prefix + "/nginx.conf");
    config.open(QIODevice::WriteOnly);
    config.write(
        QStringLiteral("daemon off; worker_processes auto; pid %1/nginx.pid; error_log stderr;\n"
                       "user %4;\n"
                       "events { worker_connections 256; }\n"
                       "http { access_log off; sendfile on; client_body_temp_path %1;\n"
                       "  proxy_temp_path %1; fastcgi_temp_path %1; uwsgi_temp_path %1;\n"
                       "  scgi_temp_path %1;\n"
                       "  server { listen 127.0.0.1:%2; root %3; } }\n")
            .arg(prefix)
            .arg(port)
            .arg(root)
            // Workers of an nginx started by root would otherwise not read the file.
            .arg(QString::fromLocal8Bit(getpwuid(geteuid())->pw_name))
            .toUtf8());
    config.close();
    nginx.setProcessChannelMode(QProcess::ForwardedChannels);
    nginx.start("/usr/sbin/nginx", {"-p", prefix, "-c", prefix + "/nginx.conf"});
    co_await QCoro::sleepFor(500ms);
}

// A client reading the growing file from the start, in its own thread, noting when each byte
// count arrived; a writer appends 64 KiB every 50 ms and notes when each landed.
QCoro::Task<> growthDelay(const QString& folder, ProgressiveRangeServer::Timing timing) {
    constexpr int chunks = 100;
    constexpr qint64 chunk = 64 * 1024;
    auto source = std::make_shared<GrowingSource>();
    source->kind = "video";
    source->file = folder + "/growing.mp4";
    source->expectedLength = chunks * chunk;
    QFile(source->file).open(QIODevice::WriteOnly);
    ProgressiveRangeServer server(source, "video/mp4", timing);
    server.listen();
    const quint16 port = server.port();

    std::vector<Clock::time_point> landed(chunks), reached(chunks);
    std::atomic<bool> readerDone{false};
    std::thread reader([&] {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
        connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        const std::string request =
            "GET /video HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
        (void)!write(fd, request.data(), request.size());
        std::vector<char> buffer(1 << 16);
        qint64 total = 0;
        qint64 headEnd = -1;
        std::string head;
        int next = 0;
        while (next < chunks) {
            const ssize_t got = read(fd, buffer.data(), buffer.size());
            if (got <= 0) {
                break;
            }
            const auto now = Clock::now();
            if (headEnd < 0) {
                head.append(buffer.data(), size_t(got));
                const auto end = head.find("\r\n\r\n");
                if (end == std::string::npos) {
                    continue;
                }
                headEnd = qint64(end) + 4;
                total = qint64(head.size()) - headEnd;
            } else {
                total += got;
            }
            while (next < chunks && total >= (next + 1) * chunk) {
                reached[size_t(next++)] = now;
            }
        }
        close(fd);
        readerDone = true;
    });
    std::thread writer([&] {
        QFile file(source->file);
        file.open(QIODevice::Append);
        const QByteArray block(chunk, 'x');
        for (int i = 0; i < chunks; ++i) {
            std::this_thread::sleep_for(50ms);
            file.write(block);
            file.flush();
            landed[size_t(i)] = Clock::now();
        }
    });
    // The server lives on this thread's event loop: keep it turning until the reader is done.
    while (!readerDone) {
        co_await QCoro::sleepFor(5ms);
    }
    writer.join();
    reader.join();
    std::vector<double> delays;
    for (int i = 0; i < chunks; ++i) {
        delays.push_back(
            std::chrono::duration<double, std::milli>(reached[size_t(i)] - landed[size_t(i)])
                .count());
    }
    std::sort(delays.begin(), delays.end());
    out << QStringLiteral("growth delay (%1 ms polls): median %2 ms, p95 %3 ms, max %4 ms\n")
               .arg(timing.growthPoll.count())
               .arg(delays[chunks / 2], 0, 'f', 1)
               .arg(delays[chunks * 95 / 100], 0, 'f', 1)
               .arg(delays.back(), 0, 'f', 1);
    out.flush();
}

QCoro::Task<int> run(int runs) {
    QTemporaryDir folder;
    const QString file = folder.filePath("video.mp4");
    writeTestFile(file);
    auto source = std::make_shared<GrowingSource>();
    source->kind = "video";
    source->file = file;
    source->expectedLength = fileBytes;
    source->exitCode = 0;
    ProgressiveRangeServer server(source, "video/mp4", ProgressiveRangeServer::Timing{});
    server.listen();
    QProcess nginx;
    co_await startNginx(nginx, folder.filePath("nginx"), folder.path(), server.port() + 1);
    const quint16 nginxPort = server.port() + 1;
    const std::string ourPath = QUrl(server.videoUrl()).path().toStdString();

    for (const int clients : {1, 8}) {
        std::vector<double> ours, reference;
        // Alternating which goes first, so that neither always follows the other's transfer.
        for (int i = 0; i < runs; ++i) {
            if (i % 2 == 0) {
                ours.push_back(throughput(server.port(), ourPath, clients));
                reference.push_back(throughput(nginxPort, "/video.mp4", clients));
            } else {
                reference.push_back(throughput(nginxPort, "/video.mp4", clients));
                ours.push_back(throughput(server.port(), ourPath, clients));
            }
        }
        out << QStringLiteral("%1 client(s): ours %2 MiB/s, nginx %3 MiB/s, ratio %4\n")
                   .arg(clients)
                   .arg(median(ours), 0, 'f', 0)
                   .arg(median(reference), 0, 'f', 0)
                   .arg(median(ours) / median(reference), 0, 'f', 2);
        out.flush();
    }
    nginx.terminate();
    nginx.waitForFinished(5000);
    co_await growthDelay(folder.path(), ProgressiveRangeServer::Timing{});
    co_return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString(argv[1]).toInt()) : 5;
    return QCoro::waitFor(run(runs));
}
