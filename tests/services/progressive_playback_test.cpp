/*
 * Runs the chain from download to playback: a scripted yt-dlp writes test files at a set pace, the
 * service offers the growing video over a loopback address, and the player adds the audio file to
 * it. The result depends on timing, because playback has to pass the middle while the download is
 * still running.
 */
#include "player/media_player.h"
#include "player/test_media.h"
#include "services/playback/media_cache_settings_service.h"
#include "services/playback/windows_embedded_progressive_service.h"
#include "support/fake_tool_folder.h"
#include "support/temp_store.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mirelo;
using namespace std::chrono_literals;
using namespace mirelo::test;

// The player opens the loopback address of a video still downloading, with the local audio file
// as its sound, and plays past the middle before the download has ended.
TEST(ProgressivePlayback, PlaysTheGrowingVideoWithTheLocalAudio) {
    const TestMedia& media = TestMedia::files();
    // The size also sets the pace: a ninetieth is written every 100 ms, so 900,000 bytes would
    // arrive 10,000 at a time. The floor of 1 keeps the chunk from being empty for a file under 90
    // bytes.
    const qint64 videoSize = QFileInfo(media.videoOnly).size();
    FakeToolFolder tools;
    const QString deno = tools.write("deno", "#!/bin/sh\n");
    // About nine seconds for the whole ten-second video.
    tools.script(Json::array({{{"match", "video_"},
                               {"writeFile", stdString(media.videoOnly)},
                               {"chunkBytes", std::max<qint64>(videoSize / 90, 1)},
                               {"chunkDelayMs", 100}},
                              {{"match", "audio_"}, {"writeFile", stdString(media.audioOnly)}}}));
    TempStore store;
    QTemporaryDir cacheRoot;
    MediaCacheSettingsService cache(*store, cacheRoot.path());
    WindowsEmbeddedProgressiveService service(cache);
    const WindowsEmbeddedProgressiveSession session = QCoro::waitFor(service.start(
        {"m4a", "140", QFileInfo(media.audioOnly).size(), deno, "mp4", "136", "lecture", videoSize,
         "video/mp4", "https://www.youtube.com/watch?v=lecture", tools.ytDlp()}));

    MediaPlayerTuning tuning;
    tuning.audioOutput = QStringLiteral("null");
    MediaPlayer player(tuning);
    // The wait is set up before the player opens anything, so the position cannot pass 5.5 s
    // unobserved.
    auto pastMiddle = player.waitForPosition([](auto p) { return p > 5500ms; }, 30s);
    player.open(MediaOpenRequest{session.videoUrl, {}, 0ms, false});
    EXPECT_TRUE(QCoro::waitFor(player.addExternalAudioTrack(session.audioUrl, "audio 140")));
    ASSERT_TRUE(QCoro::waitFor(pastMiddle)) << player.lastError().toStdString();

    // Read right after the middle is passed; a few seconds later the download would be complete
    // and the next check would fail.
    const auto status = QCoro::waitFor(service.status(player.duration()));
    EXPECT_FALSE(status.videoComplete) << status.videoBytes << '/' << videoSize;
    EXPECT_TRUE(status.audioComplete);
    EXPECT_EQ(player.videoHeight(), 720);
    ASSERT_EQ(player.audioTracks().size(), 1);
    EXPECT_TRUE(player.audioTracks()[0].external);
    EXPECT_TRUE(player.audioTracks()[0].selected);
    QCoro::waitFor(service.stop());
}
