/*
 * Checks that stopping the service ends running downloads whose programs ignore the terminate
 * signal, along with the processes those programs started. Stubborn programs take the place of
 * yt-dlp and deno, and their process ids are collected before stop() so that each pair can be
 * looked up afterwards.
 */
#include "services/playback/windows_embedded_progressive_service.h"

#include "services/playback/media_cache_settings_service.h"
#include "support/stubborn_program.h"
#include "support/temp_store.h"

#include <QCoroTask>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mirelo;
using namespace mirelo::test;
using namespace std::chrono_literals;

TEST(ProgressiveDownloads, StoppingEndsDownloadsThatIgnoreTheTerminateSignalAndWhatTheyStarted) {
    QTemporaryDir tools;
    const QString ytDlp = writeStubbornProgram(tools.path(), "yt-dlp");
    const QString deno = writeStubbornProgram(tools.path(), "deno");
    TempStore store;
    QTemporaryDir cacheRoot;
    MediaCacheSettingsService cache{*store, cacheRoot.path()};
    // Short grace periods keep the test quick, since these programs will not leave when asked.
    WindowsEmbeddedProgressiveService::Timing timing;
    timing.stopGrace = 20ms;
    timing.endGrace = 100ms;
    WindowsEmbeddedProgressiveService service{cache, timing};
    const ProgressiveStartRequest request{
        "m4a", "140",   1000, deno,        "mp4",
        "136", "vid-1", 5000, "video/mp4", "https://www.youtube.com/watch?v=vid-1",
        ytDlp};

    QCoro::waitFor(service.start(request));
    const QList<QList<qint64>> downloads = stubbornPids(tools.path(), 2);
    ASSERT_EQ(downloads.size(), 2);
    QCoro::waitFor(service.stop());

    for (const QList<qint64>& pids : downloads) {
        EXPECT_EQ(processStatus(pids[1])->second, pids[0]);
        EXPECT_TRUE(eventually([&] { return !isRunning(pids[0]) && !isRunning(pids[1]); }));
        // A failed EXPECT_ does not end the test, so survivors are still killed here.
        killLeftovers(pids);
    }
}
