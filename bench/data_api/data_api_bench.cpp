// The whole upload list of one channel through the YouTube Data API client, against the fake
// Google of the tests (see bench/README.md and measure.py). Three roles:
//   data_api_bench serve VIDEOS URLS_FILE [CERTIFICATE KEY]
//       the fake with a channel of VIDEOS uploads; prints "BASE TOKEN CHANNEL_ID" and writes to
//       URLS_FILE, one a line, the addresses a whole stream of the channel asks for, in order;
//       with a certificate and its key (PEM), over HTTPS
//   data_api_bench stream BASE TOKEN CHANNEL_ID
//       streams the channel once and prints "videos=N first_ms=T all_ms=T peak_kib=K": the time
//       to the first batch and to the last, from the start of the stream
//   data_api_bench fetch TOKEN URLS_FILE
//       only fetches those addresses one after another through the application's HTTP client,
//       reading nothing: prints "answers=N bytes=B all_ms=T peak_kib=K"
// stream and fetch take "--ca CERTIFICATE" first to trust the certificate of the fake served over
// HTTPS, and no other authority.
#include "core/http_client.h"
#include "fakes/fake_google.h"
#include "services/google/youtube_account_service.h"

#include <QCoreApplication>
#include <QCoro/QCoroAsyncGenerator>
#include <QElapsedTimer>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <cstdio>
#include <sys/resource.h>

using namespace mirelo;
using namespace mirelo::test;

namespace {

const QString channelId = QStringLiteral("UCmireloBenchChannel000000");
const QString uploadsPlaylist = QStringLiteral("UUmireloBenchChannel000000");

QString videoId(int index) {
    return QStringLiteral("bench%1").arg(index, 6, 10, QLatin1Char('0'));
}

QByteArray encoded(const QString& value) {
    return QUrl::toPercentEncoding(value);
}

// The addresses, as the client writes them, of a whole stream of `videos` uploads.
QStringList streamAddresses(const QString& base, int videos) {
    QStringList addresses = {base +
                             "/youtube/v3/channels?part=contentDetails&id=" + encoded(channelId)};
    for (int offset = 0; offset < videos; offset += YoutubeAccountService::pageSize) {
        QString page = base +
                       "/youtube/v3/playlistItems?part=" + encoded("snippet,contentDetails") +
                       "&playlistId=" + encoded(uploadsPlaylist) + "&maxResults=50";
        if (offset > 0) {
            page += "&pageToken=" + encoded(FakeGoogle::pageToken(offset));
        }
        addresses.append(page);
        QStringList ids;
        for (int i = offset; i < std::min(videos, offset + YoutubeAccountService::pageSize); ++i) {
            ids.append(videoId(i));
        }
        addresses.append(base + "/youtube/v3/videos?part=" +
                         encoded("contentDetails,status,statistics,snippet") +
                         "&id=" + encoded(ids.join(',')) + "&maxResults=50");
    }
    return addresses;
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int serve(int videos, const QString& addressesFile, const QStringList& tls) {
    FakeGoogle google(QStringLiteral(MIRELO_FIXTURES_DIR "/google"));
    if (tls.size() == 2) {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(QSslCertificate(fileBytes(tls[0])));
        configuration.setPrivateKey(QSslKey(fileBytes(tls[1]), QSsl::Ec));
        if (configuration.localCertificate().isNull() || configuration.privateKey().isNull()) {
            std::fprintf(stderr, "unreadable certificate or key\n");
            return 2;
        }
        google.server().serveOverTls(configuration);
    }
    google.channels.insert(channelId,
                           FakeGoogle::channelItem(channelId, "Chaîne de mesure", uploadsPlaylist));
    QList<Json>& uploads = google.playlistItems[uploadsPlaylist];
    for (int i = 0; i < videos; ++i) {
        const QString id = videoId(i);
        uploads.append(FakeGoogle::playlistItem(
            id, QStringLiteral("Vidéo numéro %1 : une expérience étonnante").arg(i),
            "Chaîne de mesure"));
        google.videos.insert(id, FakeGoogle::videoItem(id, "PT12M34S", 1000 + 37 * i));
    }
    const QString base = google.server().baseUrl().toString();
    QFile file(addressesFile);
    if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(addressesFile));
        return 2;
    }
    file.write(streamAddresses(base, videos).join('\n').toUtf8() + '\n');
    file.close();
    std::printf("%s %s %s\n", qPrintable(base), qPrintable(google.issueAccessToken()),
                qPrintable(channelId));
    std::fflush(stdout);
    return QCoreApplication::exec();
}

long peakKib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

QCoro::Task<int> stream(QString base, QString token, QString channel) {
    Endpoints endpoints;
    endpoints.googleApis = base;
    YoutubeAccountService account(endpoints);
    QElapsedTimer clock;
    clock.start();
    qint64 firstMs = -1;
    qsizetype videos = 0;
    QCORO_FOREACH(const QList<VideoItem>& batch,
                  account.streamAllVideosForChannel(token, channel)) {
        videos += batch.size();
        if (firstMs < 0) {
            firstMs = clock.elapsed();
        }
    }
    const qint64 allMs = clock.elapsed();
    std::printf("videos=%lld first_ms=%lld all_ms=%lld peak_kib=%ld\n",
                static_cast<long long>(videos), static_cast<long long>(firstMs),
                static_cast<long long>(allMs), peakKib());
    co_return videos > 0 ? 0 : 1;
}

QCoro::Task<int> fetch(QString token, QString addressesFile) {
    QFile file(addressesFile);
    if (!file.open(QIODevice::ReadOnly)) {
        co_return 2;
    }
    const QList<QByteArray> addresses = file.readAll().trimmed().split('\n');
    HttpClient http;
    QElapsedTimer clock;
    clock.start();
    qint64 bytes = 0;
    for (const QByteArray& address : addresses) {
        HttpRequest request;
        request.url = QUrl(QString::fromUtf8(address));
        request.headers = {{"Authorization", "Bearer " + token.toUtf8()},
                           {"Accept", "application/json"}};
        bytes += (co_await http.send(std::move(request))).body.size();
    }
    std::printf("answers=%lld bytes=%lld all_ms=%lld peak_kib=%ld\n",
                static_cast<long long>(addresses.size()), static_cast<long long>(bytes),
                static_cast<long long>(clock.elapsed()), peakKib());
    co_return 0;
}

} // namespace

// Trusts `certificate` in every request of this process, as curl --cacert does (the HTTP
// client takes the authorities of the file SSL_CERT_FILE names in place of the system's file).
bool trust(const QString& certificate) {
    if (QSslCertificate::fromData(fileBytes(certificate)).isEmpty()) {
        return false;
    }
    qputenv("SSL_CERT_FILE", QFile::encodeName(certificate));
    return true;
}

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    if (arguments.size() >= 2 && arguments[0] == QLatin1String("--ca")) {
        if (!trust(arguments[1])) {
            std::fprintf(stderr, "unreadable certificate %s\n", qPrintable(arguments[1]));
            return 2;
        }
        arguments = arguments.mid(2);
    }
    if ((arguments.size() == 3 || arguments.size() == 5) &&
        arguments[0] == QLatin1String("serve")) {
        return serve(arguments[1].toInt(), arguments[2], arguments.mid(3));
    }
    if (arguments.size() == 4 && arguments[0] == QLatin1String("stream")) {
        return QCoro::waitFor(stream(arguments[1], arguments[2], arguments[3]));
    }
    if (arguments.size() == 3 && arguments[0] == QLatin1String("fetch")) {
        return QCoro::waitFor(fetch(arguments[1], arguments[2]));
    }
    std::fprintf(stderr, "usage: data_api_bench serve VIDEOS URLS_FILE [CERTIFICATE KEY]\n"
                         "       data_api_bench [--ca CERTIFICATE] stream BASE TOKEN CHANNEL_ID\n"
                         "       data_api_bench [--ca CERTIFICATE] fetch TOKEN URLS_FILE\n");
    return 2;
}
