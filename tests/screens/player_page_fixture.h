#pragma once

#include "components/snack_message_service.h"
#include "core/json.h"
#include "core/log.h"
#include "fakes/fake_web_server.h"
#include "fakes/static_media_server.h"
#include "player/test_media.h"
#include "screens/video_player_page/video_player_page_state.h"
#include "services/playback/media_cache_settings_service.h"
#include "services/playback/windows_hd_service.h"
#include "services/recommendations/interest_profile_service.h"
#include "services/store/app_settings_service.h"
#include "services/store/library_service.h"
#include "services/youtube/sponsor_block_service.h"
#include "support/eventually.h"
#include "support/fake_tool_folder.h"
#include "support/temp_store.h"
#include "youtube/youtube_fixtures.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <memory>
#include <optional>

namespace mirelo::test {

inline const QString reelPath = QStringLiteral("/youtubei/v1/reel/reel_item_watch");

// How the fake yt-dlp writes the video: in `chunks` pieces, `chunkDelayMs` apart.
// With `stopAfterBytes`, the download dies having written only that much.
struct Download {
    int chunkDelayMs = 20;
    int chunks = 20;
    std::optional<qint64> stopAfterBytes = std::nullopt;
};

// Everything a player page talks to, for real, on this machine: YouTube and SponsorBlock played
// by a fake server, the 360p stream served by a media server, the fake yt-dlp offering a
// 1280x720 video and an audio track and downloading the real files at a chosen pace, the
// stores on disk and a libmpv player without sound device.
class PlayerPageFixture {
public:
    PlayerPageFixture() {
        library.initialize();
        settings.initialize();
        media.serve("/muxed.mp4", TestMedia::files().videoWithAudio);
        tools.write("deno", "#!/bin/sh\n");
        serveMuxedStream();
        offerHdPair();
    }

    VideoItem video(const QString& id = QStringLiteral("vidPlayer01")) const {
        VideoItem item;
        item.id = id;
        item.title = QStringLiteral("Mire de test");
        item.author = QStringLiteral("Chaîne de test");
        item.thumbnailUrl = web.baseUrl().toString() + QStringLiteral("/vi/") + id +
                            QStringLiteral("/hqdefault.jpg");
        // Longer than the ten-second test media, so that a position near its end is kept.
        item.duration = std::chrono::seconds(60);
        return item;
    }

    AppServiceSet services() {
        AppServiceSet services;
        services.youtube.endpoints = endpointsOf(web);
        services.youtube.requestTimeLimit = std::chrono::seconds(10);
        services.library = &library;
        services.settings = &settings;
        services.mediaCache = &cache;
        services.hd = &hd;
        services.sponsorBlock = &sponsorBlock;
        services.interests = &interests;
        services.snacks = &snacks;
        services.player = playerTuning;
        services.playerPageTiming = timing;
        return services;
    }

    std::unique_ptr<VideoPlayerPageState> open(const VideoItem& item) {
        auto page = std::make_unique<VideoPlayerPageState>(item, services());
        page->start();
        return page;
    }

    // Opens the page and lets it run until its first load has ended (ready or failed).
    std::unique_ptr<VideoPlayerPageState> openLoaded(const VideoItem& item,
                                                     std::optional<AppServiceSet> with = {}) {
        auto page = std::make_unique<VideoPlayerPageState>(item, with ? *with : services());
        QSignalSpy finished(page.get(), &VideoPlayerPageState::loadFinished);
        page->start();
        EXPECT_TRUE(eventually([&] { return finished.count() > 0; }, std::chrono::seconds(20)));
        return page;
    }

    // The reel player route answers with a 360p stream at `address` (by default the media
    // server's), or `answer`.
    void serveMuxedStream(std::optional<FakeAnswer> answer = std::nullopt,
                          std::optional<QString> address = std::nullopt) {
        const Json playerResponse = {
            {"playerResponse",
             {{"playabilityStatus", {{"status", "OK"}}},
              {"streamingData",
               {{"formats",
                 {{{"itag", 18},
                   {"url", stdString(address.value_or(media.address("/muxed.mp4")))},
                   {"mimeType", "video/mp4; codecs=\"avc1.42001E, mp4a.40.2\""},
                   {"bitrate", 500000},
                   {"width", 640},
                   {"height", 360}}}}}}}}};
        web.on(reelPath,
               answer.value_or(FakeAnswer::json(QByteArray::fromStdString(playerResponse.dump()))));
    }

    // yt-dlp offers a video of `height` lines (the real file is 1280x720) and an audio track,
    // with `audioTracks` as the distinct tracks on offer; the downloads write the real files.
    void offerHdPair(int height = 720, int width = 1280, Json audioTracks = Json::array(),
                     Download download = Download()) {
        const TestMedia& files = TestMedia::files();
        const qint64 videoSize = QFileInfo(files.videoOnly).size();
        const qint64 audioSize = QFileInfo(files.audioOnly).size();
        Json formats = Json::array({
            {{"format_id", "136"},
             {"vcodec", "avc1.64001f"},
             {"acodec", "none"},
             {"height", height},
             {"width", width},
             {"fps", 25},
             {"ext", "mp4"},
             {"protocol", "https"},
             {"url", "https://rr.example/video"},
             {"filesize", videoSize}},
        });
        if (audioTracks.empty()) {
            formats.push_back({{"format_id", "140"},
                               {"vcodec", "none"},
                               {"acodec", "mp4a.40.2"},
                               {"ext", "m4a"},
                               {"protocol", "https"},
                               {"abr", 128},
                               {"url", "https://rr.example/audio"},
                               {"filesize", audioSize}});
        }
        int n = 0;
        for (const Json& track : audioTracks) {
            Json format = {{"format_id", "140-" + std::to_string(n++)},
                           {"vcodec", "none"},
                           {"acodec", "mp4a.40.2"},
                           {"ext", "m4a"},
                           {"protocol", "https"},
                           {"abr", 128},
                           {"url", "https://rr.example/audio" + std::to_string(n)},
                           {"filesize", audioSize}};
            format.update(track);
            formats.push_back(format);
        }
        Json videoRun = {{"match", "video_"},
                         {"writeFile", stdString(files.videoOnly)},
                         {"chunkBytes", std::max<qint64>(videoSize / download.chunks, 1)},
                         {"chunkDelayMs", download.chunkDelayMs}};
        if (download.stopAfterBytes) {
            videoRun["stopAfterBytes"] = *download.stopAfterBytes;
        }
        tools.script(
            Json::array({{{"match", "--dump-single-json"},
                          {"stdout", Json{{"id", "x"}, {"formats", formats}}.dump() + "\n"}},
                         videoRun,
                         {{"match", "audio_"}, {"writeFile", stdString(files.audioOnly)}}}));
    }

    // yt-dlp plays `extraction` when asked for the formats; downloads stay as they were.
    void scriptExtraction(const Json& extraction) {
        const TestMedia& files = TestMedia::files();
        Json run = extraction;
        run["match"] = "--dump-single-json";
        Json runs = Json::array();
        runs.push_back(run);
        runs.push_back({{"match", "video_"}, {"writeFile", stdString(files.videoOnly)}});
        runs.push_back({{"match", "audio_"}, {"writeFile", stdString(files.audioOnly)}});
        tools.script(runs);
    }

    // SponsorBlock lists `segments` (start and end in seconds) as sponsors of the video.
    void serveSponsorSegments(const QString& videoId,
                              const QList<std::pair<double, double>>& segments) {
        const QString digest = QString::fromLatin1(
            QCryptographicHash::hash(videoId.toUtf8(), QCryptographicHash::Sha256).toHex());
        Json list = Json::array();
        int n = 0;
        for (const auto& [start, end] : segments) {
            list.push_back({{"category", "sponsor"},
                            {"actionType", "skip"},
                            {"segment", {start, end}},
                            {"UUID", "seg" + std::to_string(++n)}});
        }
        const Json answer = Json::array(
            {{{"videoID", stdString(videoId)}, {"hash", stdString(digest)}, {"segments", list}}});
        web.on(QStringLiteral("/api/skipSegments/") + digest.left(4),
               FakeAnswer::json(QByteArray::fromStdString(answer.dump())));
    }

    // How many times yt-dlp was asked for the formats.
    int extractions() const {
        int count = 0;
        for (const Json& call : tools.calls()) {
            count += call["args"].dump().find("--dump-single-json") != std::string::npos;
        }
        return count;
    }

    FakeWebServer web;
    StaticMediaServer media;
    FakeToolFolder tools;
    TempStore store;
    QTemporaryDir cacheRoot;
    LibraryService library{*store};
    AppSettingsService settings{*store};
    MediaCacheSettingsService cache{*store, cacheRoot.path()};
    InterestProfileService interests{*store};
    SnackMessageService snacks{nullptr};
    WindowsHdService hd{tools.locator(), endpointsOf(web), {}};
    SponsorBlockService sponsorBlock{endpointsOf(web)};
    // The product's waits, except for the 360p answer and the media's readiness: a loaded test
    // machine can be slower than the product gives YouTube, which would turn a test of the fast
    // path into one of the fallback.
    VideoPlayerPageTiming timing = [] {
        VideoPlayerPageTiming generous;
        generous.muxedLimit = std::chrono::seconds(15);
        generous.mediaReadyLimit = std::chrono::seconds(20);
        return generous;
    }();
    MediaPlayerTuning playerTuning{QStringLiteral("null")};
};

} // namespace mirelo::test
