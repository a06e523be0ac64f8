#include "services/playback/http_range_request.h"
#include "services/playback/windows_embedded_progressive_service.h"

#include "core/log.h"
#include "player/test_media.h"
#include "services/playback/media_cache_settings_service.h"
#include "support/fake_tool_folder.h"
#include "support/progressive_client.h"
#include "support/task_outcome.h"
#include "support/temp_store.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace mirelo;
using namespace std::chrono_literals;
using namespace mirelo::test;

namespace {

QByteArray contents(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

class ProgressiveServiceTest : public ::testing::Test {
protected:
    ProgressiveServiceTest() {
        deno = tools.write("deno", "#!/bin/sh\n");
        timing.server.firstByteLimit = 3s;
        timing.server.firstBytePoll = 5ms;
        timing.server.growthPoll = 5ms;
        timing.server.emptyReadPoll = 5ms;
        timing.stopGrace = 20ms;
    }

    ProgressiveStartRequest request(qint64 videoLength, qint64 audioLength) const {
        return {"m4a",        "140",
                audioLength,  deno,
                "mp4",        "136",
                "vid-1",      videoLength,
                "video/mp4",  "https://www.youtube.com/watch?v=vid-1",
                tools.ytDlp()};
    }
    ProgressiveStartRequest mediaRequest() const {
        return request(QFileInfo(media.videoOnly).size(), QFileInfo(media.audioOnly).size());
    }
    QString folder() const { return cacheRoot.filePath("vid-1"); }
    QString videoFile() const { return folder() + "/video_136.mp4"; }
    QString audioFile() const { return folder() + "/audio_140.m4a"; }

    WindowsEmbeddedProgressiveSession start(const ProgressiveStartRequest& asked) {
        return QCoro::waitFor(service.start(asked));
    }

    const TestMedia& media = TestMedia::files();
    FakeToolFolder tools;
    QString deno;
    TempStore store;
    QTemporaryDir cacheRoot;
    MediaCacheSettingsService cache{*store, cacheRoot.path()};
    WindowsEmbeddedProgressiveService::Timing timing;
    WindowsEmbeddedProgressiveService service{cache, timing};
    Log::Capture log;
};

Json paced(const char* match, const QString& source, int chunkBytes, int delayMs) {
    return {{"match", match},
            {"writeFile", stdString(source)},
            {"chunkBytes", chunkBytes},
            {"chunkDelayMs", delayMs}};
}

} // namespace

TEST_F(ProgressiveServiceTest, ServesEveryRangeByteIdenticalWhileTheFileGrows) {
    tools.script(Json::array(
        {paced("video_", media.videoOnly, 16384, 15), paced("audio_", media.audioOnly, 65536, 0)}));
    const QByteArray source = contents(media.videoOnly);
    const qint64 size = source.size();

    const WindowsEmbeddedProgressiveSession session = start(mediaRequest());

    EXPECT_TRUE(session.videoUrl.startsWith("http://127.0.0.1:"));
    EXPECT_TRUE(session.videoUrl.endsWith("/video"));
    EXPECT_EQ(session.audioUrl, QUrl::fromLocalFile(audioFile()).toString());
    ASSERT_TRUE(tools.startedTimes(2));
    const auto arguments = [&](const QString& format, const QString& file) {
        return QStringList{"--ignore-config",
                           "--no-playlist",
                           "--no-warnings",
                           "--newline",
                           "--socket-timeout",
                           "20",
                           "--retries",
                           "5",
                           "--fragment-retries",
                           "5",
                           "--js-runtimes",
                           "deno:" + deno,
                           "--extractor-args",
                           "youtube:player_client=web_embedded",
                           "--force-overwrites",
                           "--no-part",
                           "-f",
                           format,
                           "-o",
                           file,
                           "https://www.youtube.com/watch?v=vid-1"};
    };
    // The two downloads start together: either may be recorded first.
    EXPECT_THAT((QList<QStringList>{tools.arguments(0), tools.arguments(1)}),
                ::testing::UnorderedElementsAre(arguments("136", videoFile()),
                                                arguments("140", audioFile())));
    EXPECT_TRUE(log.contains("[HD-PROGRESSIVE][17.19] session prête video=STREAM audio=DOWNLOAD "
                             "video=136 audio=140"));

    // Asked while little or nothing is on disk yet.
    const qint64 middle = size / 2;
    const QList<QByteArray> ranges{"",
                                   "bytes=0-99",
                                   "bytes=-500",
                                   "bytes=" + QByteArray::number(middle) + "-" +
                                       QByteArray::number(middle + 300000),
                                   "bytes=" + QByteArray::number(size - 10) + "-",
                                   "BYTES=1000-"};
    HttpClient client;
    std::vector<QCoro::Task<HttpResponse>> pending;
    for (const QByteArray& range : ranges) {
        pending.push_back(client.fetch(session.videoUrl, range));
    }
    EXPECT_LT(QFileInfo(videoFile()).size(), size);
    for (qsizetype i = 0; i < ranges.size(); ++i) {
        SCOPED_TRACE(ranges[i].toStdString());
        const HttpResponse response = QCoro::waitFor(std::move(pending[i]));
        const std::optional<http::ByteSpan> span =
            ranges[i].isEmpty() ? http::ByteSpan{0, size - 1} : http::parseRange(ranges[i], size);
        ASSERT_TRUE(span);
        EXPECT_EQ(response.status, ranges[i].isEmpty() ? 200 : 206);
        EXPECT_EQ(response.body, source.mid(span->start, span->end - span->start + 1));
        EXPECT_EQ(response.header("content-length"),
                  QByteArray::number(span->end - span->start + 1));
        EXPECT_EQ(response.header("content-type"), "video/mp4");
        EXPECT_EQ(response.header("accept-ranges"), "bytes");
        EXPECT_EQ(response.header("cache-control"), "no-store");
        EXPECT_EQ(response.header("content-range"), ranges[i].isEmpty()
                                                        ? QByteArray()
                                                        : QStringLiteral("bytes %1-%2/%3")
                                                              .arg(span->start)
                                                              .arg(span->end)
                                                              .arg(size)
                                                              .toLatin1());
    }
    ASSERT_TRUE(eventually([&] { return service.runningDownloads() == 0; }, 20s));
    const auto status = QCoro::waitFor(service.status(10s));
    EXPECT_TRUE(status.videoComplete);
    EXPECT_TRUE(status.audioComplete);
    EXPECT_EQ(status.videoBytes, size);
    EXPECT_EQ(status.bufferedDuration, 10s);
    EXPECT_TRUE(QCoro::waitFor(service.hasEnoughBuffer(30s, 10s, 0s)));
    EXPECT_TRUE(
        log.contains(QStringLiteral("[HD-PROGRESSIVE][17.19] video complet: %1/%1").arg(size)));
    EXPECT_TRUE(log.contains("[HD-PROGRESSIVE][17.19] yt-dlp video format=136"));
    EXPECT_TRUE(log.contains("[HD-PROGRESSIVE][17.19] /video GET bytes=0-99"));

    // Complete files stay for the next session, which downloads nothing.
    QCoro::waitFor(service.stop());
    EXPECT_EQ(contents(videoFile()), source);
    start(mediaRequest());
    EXPECT_TRUE(log.contains("[HD-PROGRESSIVE][17.19] session prête video=HIT audio=HIT "
                             "video=136 audio=140"));
    EXPECT_EQ(tools.calls().size(), 2u);
}

TEST_F(ProgressiveServiceTest, AnswersWhatItDoesNotServeAndBadRanges) {
    QDir().mkpath(folder());
    QFile video(videoFile());
    ASSERT_TRUE(video.open(QIODevice::WriteOnly));
    QByteArray thousand(1000, 0);
    for (int i = 0; i < 1000; ++i) {
        thousand[i] = char(i % 251);
    }
    video.write(thousand);
    video.close();
    QFile audio(audioFile());
    ASSERT_TRUE(audio.open(QIODevice::WriteOnly));
    audio.write("audio");
    audio.close();
    const auto session = start(request(1000, 5));
    const QString base = session.videoUrl.chopped(QStringLiteral("/video").size());
    EXPECT_TRUE(tools.calls().empty());

    struct Case {
        QByteArray method;
        QString url;
        QByteArray range;
        int status;
        QByteArray contentRange;
        QByteArray body;
    };
    const Case cases[] = {
        {"GET", base + "/autre", "", 404, "", ""},
        {"GET", base + "/", "", 404, "", ""},
        {"POST", session.videoUrl, "", 405, "", ""},
        {"DELETE", session.videoUrl, "", 405, "", ""},
        {"GET", session.videoUrl, "bytes=-500", 206, "bytes 500-999/1000", thousand.mid(500)},
        {"GET", session.videoUrl, "bytes=0-5000", 206, "bytes 0-999/1000", thousand},
        {"GET", session.videoUrl, "bytes=1000-", 416, "bytes */1000", ""},
        {"GET", session.videoUrl, "bytes=5-3", 416, "bytes */1000", ""},
        {"GET", session.videoUrl, "bytes=-0", 416, "bytes */1000", ""},
        {"GET", session.videoUrl, "bytes=0-1,4-5", 416, "bytes */1000", ""},
        {"HEAD", session.videoUrl, "", 200, "", ""},
        {"HEAD", session.videoUrl, "bytes=10-19", 206, "bytes 10-19/1000", ""},
    };
    HttpClient client;
    for (const Case& c : cases) {
        SCOPED_TRACE((c.method + " " + c.url.toUtf8() + " " + c.range).toStdString());
        const HttpResponse response = QCoro::waitFor(client.fetch(c.url, c.range, c.method));
        EXPECT_EQ(response.status, c.status);
        EXPECT_EQ(response.header("content-range"), c.contentRange);
        EXPECT_EQ(response.body, c.body);
    }
    EXPECT_EQ(QCoro::waitFor(client.fetch(session.videoUrl, {}, "HEAD")).header("content-length"),
              "1000");
}

TEST_F(ProgressiveServiceTest, PartialFilesAreDownloadedAgainFromTheStart) {
    QDir().mkpath(folder());
    QFile::copy(media.audioOnly, audioFile());
    QFile partial(videoFile());
    ASSERT_TRUE(partial.open(QIODevice::WriteOnly));
    partial.write("restes d'une session précédente");
    partial.close();
    tools.script(Json::array({paced("video_", media.videoOnly, 1 << 20, 0)}));

    start(mediaRequest());

    EXPECT_TRUE(log.contains("[HD-PROGRESSIVE][17.19] session prête video=STREAM audio=HIT "
                             "video=136 audio=140"));
    ASSERT_TRUE(eventually([&] { return service.runningDownloads() == 0; }, 20s));
    EXPECT_EQ(tools.calls().size(), 1u);
    EXPECT_EQ(contents(videoFile()), contents(media.videoOnly));
}

TEST_F(ProgressiveServiceTest, ADownloadDyingHalfWayFailsOnlyTheReadersThatNeedMore) {
    const QByteArray source = contents(media.videoOnly);
    const qint64 half = source.size() / 2;
    Json video = paced("video_", media.videoOnly, 65536, 0);
    video["stopAfterBytes"] = half;
    video["exitCode"] = 1;
    video["stderr"] = "ERROR:  connexion\n coupée";
    tools.script(Json::array({video, paced("audio_", media.audioOnly, 65536, 0)}));
    const auto session = start(mediaRequest());
    ASSERT_TRUE(eventually([&] { return service.runningDownloads() == 0; }, 20s));

    HttpClient client;
    const HttpResponse beyond = QCoro::waitFor(
        client.fetch(session.videoUrl, "bytes=" + QByteArray::number(half + 10) + "-"));
    EXPECT_EQ(beyond.status, 504);
    EXPECT_TRUE(beyond.body.isEmpty());
    const HttpResponse whole = QCoro::waitFor(client.fetch(session.videoUrl));
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(whole.body, source.first(half));
    const HttpResponse before = QCoro::waitFor(client.fetch(session.videoUrl, "bytes=0-99"));
    EXPECT_EQ(before.body, source.first(100));

    EXPECT_TRUE(log.contains(QStringLiteral("[HD-PROGRESSIVE][17.19] video fin code=1 %1/%2: "
                                            "ERROR: connexion coupée")
                                 .arg(half)
                                 .arg(source.size())));
    EXPECT_TRUE(log.contains("[HD-PROGRESSIVE][17.19] /video: yt-dlp video code=1"));
    EXPECT_FALSE(QCoro::waitFor(service.hasEnoughBuffer(0s, 0s, 0s)));
    QCoro::waitFor(service.stop());
    EXPECT_FALSE(QFileInfo::exists(videoFile()));
    EXPECT_TRUE(QFileInfo::exists(audioFile()));
}

TEST_F(ProgressiveServiceTest, AFirstByteThatNeverComesIsAnswered504AndStopEndsEverything) {
    tools.script(Json::array({{{"hang", true}}}));
    timing.server.firstByteLimit = 200ms;
    WindowsEmbeddedProgressiveService patient(cache, timing);
    const auto session = QCoro::waitFor(patient.start(mediaRequest()));
    ASSERT_TRUE(tools.startedTimes(2));

    HttpClient client;
    EXPECT_EQ(QCoro::waitFor(client.fetch(session.videoUrl, "bytes=0-9", "HEAD")).status, 504);
    EXPECT_TRUE(
        log.contains("[HD-PROGRESSIVE][17.19] /video: Offset 0 non disponible après 0.2 s."));
    EXPECT_FALSE(QCoro::waitFor(patient.hasEnoughBuffer(0s, 0s, 0s)));
    QFile(videoFile()).open(QIODevice::WriteOnly); // an incomplete file left behind

    QCoro::waitFor(patient.stop());
    EXPECT_TRUE(tools.childrenEnded());
    EXPECT_EQ(patient.runningDownloads(), 0);
    EXPECT_FALSE(QFileInfo::exists(videoFile()));
    EXPECT_TRUE(QFileInfo::exists(folder() + "/.last_access"));
    EXPECT_EQ(QCoro::waitFor(client.fetch(session.videoUrl)).status, 0); // nobody listens
    const auto noSession = failureOf(patient.status(1s));
    ASSERT_TRUE(noSession);
    EXPECT_EQ(noSession->message(), "Aucune session progressive active.");
}

TEST_F(ProgressiveServiceTest, HasEnoughBufferWaitsForTheWholeAudioAndEnoughVideo) {
    constexpr qint64 mib24 = 24 * 1024 * 1024;
    QTemporaryDir sources;
    for (const qint64 written : {mib24, mib24 - 1}) {
        SCOPED_TRACE(written);
        const QString big = sources.filePath(QString::number(written));
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.resize(written);
        file.close();
        Json video = paced("video_", big, 4 << 20, 0);
        video["hang"] = true;
        tools.script(Json::array({video, paced("audio_", media.audioOnly, 1 << 20, 0)}));
        ProgressiveStartRequest asked = mediaRequest();
        asked.videoLength = 100'000'000;
        start(asked);
        ASSERT_TRUE(eventually([&] { return QFileInfo(videoFile()).size() == written; }, 20s));
        ASSERT_TRUE(eventually([&] { return service.runningDownloads() == 1; }, 20s));
        EXPECT_EQ(QCoro::waitFor(service.hasEnoughBuffer(30s, 0s, 0s)), written == mib24);
        EXPECT_TRUE(QCoro::waitFor(service.hasEnoughBuffer(30s, 600s, 0s))); // 16 MiB suffice
        EXPECT_FALSE(QCoro::waitFor(service.hasEnoughBuffer(30s, 600s, 300s)));
        const auto status = QCoro::waitFor(service.status(600s));
        EXPECT_EQ(status.videoBytes, written);
        EXPECT_FALSE(status.videoComplete);
        EXPECT_TRUE(status.audioComplete);
        QCoro::waitFor(service.stop());
    }
    // A complete video is not enough while the audio is still coming.
    QFile::remove(audioFile());
    QFile::copy(media.videoOnly, videoFile());
    tools.script(Json::array({{{"hang", true}}}));
    start(mediaRequest());
    EXPECT_FALSE(QCoro::waitFor(service.hasEnoughBuffer(0s, 0s, 0s)));
    QCoro::waitFor(service.stop());
    EXPECT_TRUE(tools.childrenEnded());
}

TEST_F(ProgressiveServiceTest, RefusesToStartWithoutToolsLengthsOrCacheFolder) {
    ProgressiveStartRequest noYtDlp = mediaRequest();
    noYtDlp.ytDlpPath = tools.root() + "/absent/yt-dlp";
    ProgressiveStartRequest noDeno = mediaRequest();
    noDeno.denoPath = tools.root() + "/absent/deno";
    QFile blocker(cacheRoot.filePath("fichier"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    MediaCacheSettingsService blocked(*store, cacheRoot.filePath("fichier/cache"));
    WindowsEmbeddedProgressiveService withoutCache(blocked, timing);
    struct Case {
        WindowsEmbeddedProgressiveService* service;
        ProgressiveStartRequest request;
        QString message;
    };
    const Case cases[] = {
        {&service, noYtDlp, "yt-dlp introuvable : " + noYtDlp.ytDlpPath},
        {&service, noDeno, "deno introuvable : " + noDeno.denoPath},
        {&service, request(0, 10), "Tailles web_embedded invalides : video=0 audio=10"},
        {&service, request(10, -1), "Tailles web_embedded invalides : video=10 audio=-1"},
        {&withoutCache, mediaRequest(),
         "Impossible de créer le dossier de cache : " + cacheRoot.filePath("fichier/cache")},
    };
    for (const Case& c : cases) {
        const auto failure = failureOf(c.service->start(c.request));
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->message(), c.message);
        EXPECT_FALSE(c.service->hasSession());
    }
    EXPECT_TRUE(tools.calls().empty());
}
