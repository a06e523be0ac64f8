#include "core/json.h"
#include "core/preference_store.h"
#include "core/running_instance.h"
#include "fakes/fake_web_server.h"
#include "fakes/static_media_server.h"
#include "player/test_media.h"
#include "support/eventually.h"
#include "support/mirelo_process.h"
#include "support/x_display.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mirelo;
using namespace std::chrono_literals;
using mirelo::test::eventually;
using mirelo::test::MireloProcess;

namespace {

QString dataFolder(const QTemporaryDir& home) {
    return home.path() + "/Mirelo";
}

// A fake YouTube on 127.0.0.1 that describes the video `described` and gives the 360p stream of
// `playable`, both served from the test media; every other video is unknown to it.
class FakeYoutube {
public:
    FakeYoutube(const QString& described, const QString& playable) {
        _media.serve("/muxed.mp4", mirelo::test::TestMedia::files().videoWithAudio);
        _web.on("/youtubei/v1/player", [described](const mirelo::test::FakeRequest& request) {
            const Json body = Json::parse(request.body.toStdString());
            if (body["videoId"] != stdString(described)) {
                return mirelo::test::FakeAnswer::json(
                    R"({"playabilityStatus":{"status":"ERROR","reason":"Vidéo non disponible"}})");
            }
            return mirelo::test::FakeAnswer::json(
                QByteArray::fromStdString(Json({{"videoDetails",
                                                 {{"videoId", stdString(described)},
                                                  {"title", "Tarte tatin"},
                                                  {"author", "Chez Mamie"},
                                                  {"lengthSeconds", "10"}}}})
                                              .dump()));
        });
        const QString stream = _media.address("/muxed.mp4");
        _web.on("/youtubei/v1/reel/reel_item_watch",
                [playable, stream](const mirelo::test::FakeRequest& request) {
                    const Json body = Json::parse(request.body.toStdString());
                    if (body["playerRequest"]["videoId"] != stdString(playable)) {
                        return mirelo::test::FakeAnswer::json(
                            R"({"playerResponse":{"playabilityStatus":{"status":"ERROR"}}})");
                    }
                    return mirelo::test::FakeAnswer::json(QByteArray::fromStdString(
                        Json({{"playerResponse",
                               {{"playabilityStatus", {{"status", "OK"}}},
                                {"streamingData",
                                 {{"formats",
                                   {{{"itag", 18},
                                     {"url", stdString(stream)},
                                     {"mimeType", "video/mp4; codecs=\"avc1.42001E, mp4a.40.2\""},
                                     {"width", 640},
                                     {"height", 360}}}}}}}}})
                            .dump()));
                });
    }

    // Writes the file for --endpoints in `home`, every host on this fake.
    QString endpointsFile(const QTemporaryDir& home) const {
        QFile file(home.filePath("hosts.json"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        const std::string base = stdString(_web.baseUrl().toString());
        file.write(QByteArray::fromStdString(Json({{"youtubeWeb", base},
                                                   {"youtubeApi", base},
                                                   {"youtubeThumbnails", base},
                                                   {"sponsorBlock", base}})
                                                 .dump()));
        return file.fileName();
    }

private:
    mirelo::test::FakeWebServer _web;
    mirelo::test::StaticMediaServer _media;
};

// Without yt-dlp anywhere, the page stays on the 360p stream.
mirelo::test::MireloProcessSetting withoutYtDlp(const QTemporaryDir& home) {
    QDir().mkpath(home.filePath("bin"));
    mirelo::test::MireloProcessSetting setting;
    setting.workingFolder = home.path();
    setting.environment.insert("PATH", home.filePath("bin"));
    return setting;
}

} // namespace

TEST(StartupProcess, ReachesItsFirstFrameAndLogsToItsDataFolder) {
    QTemporaryDir home;
    QDir().mkpath(dataFolder(home));
    {
        PreferenceStore seed(dataFolder(home) + "/preferences.sqlite");
        seed.setText("mirelo.history.v1",
                     R"([{"id":"v1","title":"T","author":"","thumbnailUrl":""}])");
    }
    MireloProcess mirelo(home.path());
    ASSERT_TRUE(mirelo.waitForFirstFrame()) << mirelo.output().toStdString();
    // The media libraries are loaded after the first frame, before any video is opened.
    EXPECT_TRUE(eventually([&] { return mirelo.loadedLibraries().contains("/libmpv.so"); }));

    // Each line reaches the error output just before the log file.
    EXPECT_TRUE(eventually([&] {
        QFile log(dataFolder(home) + "/mirelo.log");
        return log.open(QIODevice::ReadOnly) &&
               log.readAll().contains("[STARTUP] first frame after");
    }));
    EXPECT_EQ(
        PreferenceStore(dataFolder(home) + "/preferences.sqlite").getText("mirelo.watch_counts.v1"),
        R"({"v1":1})")
        << "start-up loaded the history and counted its video once";
}

// What the desktop sees of the window: its place and size in logical units (no window manager
// moves it on a display of the test's own), the application id it is known by and its icon.
TEST(StartupProcess, TheWindowOpensAt10And10In1280By720AsTheApplicationMirelo) {
    const mirelo::test::PrivateDisplay display;
    ASSERT_TRUE(display.ready()) << "Xvfb, xdotool and ffmpeg are needed (scripts/deps.sh)";
    QTemporaryDir home;
    mirelo::test::MireloProcessSetting setting;
    setting.environment = display.environment();
    MireloProcess mirelo(home.path(), {}, setting);
    ASSERT_TRUE(mirelo.waitForFirstFrame()) << mirelo.output().toStdString();
    const QString window = display.mireloWindowOf(mirelo.processId());
    ASSERT_FALSE(window.isEmpty());

    const std::optional<QString> geometry =
        display.run("xdotool", {"getwindowgeometry", "--shell", window});
    ASSERT_TRUE(geometry);
    EXPECT_TRUE(geometry->contains("X=10\nY=10\nWIDTH=1280\nHEIGHT=720\n"))
        << geometry->toStdString();

    const std::optional<QString> properties =
        display.run("xprop", {"-id", window, "WM_CLASS", "_NET_WM_ICON"});
    ASSERT_TRUE(properties) << "xprop (x11-utils) is needed";
    EXPECT_TRUE(properties->startsWith("WM_CLASS(STRING) = \"mirelo\", \"Mirelo\"\n"))
        << properties->toStdString();
    EXPECT_TRUE(properties->contains("Icon (16 x 16)")) << "the window carries the icon";
}

TEST(StartupProcess, StartsWithDefaultsWhenTheDatabaseIsDamaged) {
    QTemporaryDir home;
    QDir().mkpath(dataFolder(home));
    {
        QFile damaged(dataFolder(home) + "/preferences.sqlite");
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write(QByteArray("garbage").repeated(1000));
    }
    MireloProcess mirelo(home.path());
    ASSERT_TRUE(mirelo.waitForFirstFrame()) << mirelo.output().toStdString();
    EXPECT_TRUE(mirelo.output().contains("[STORE] damaged database moved aside"));

    const QStringList aside = QDir(dataFolder(home)).entryList({"preferences.sqlite.damaged-*"});
    ASSERT_EQ(aside.size(), 1);
    QFile kept(dataFolder(home) + "/" + aside.first());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("garbage").repeated(1000)) << "kept, not deleted";
}

// Two copies would each keep their own library in memory and overwrite each other's writes: a
// second start hands its arguments to the window already running and ends.
TEST(StartupProcess, ASecondStartHandsItsArgumentsToTheRunningWindowAndEnds) {
    QTemporaryDir home;
    EXPECT_FALSE(isMireloWindowRunning(dataFolder(home)));
    // The window plays the video it is handed from the fake, and its Radar then searches there.
    const FakeYoutube youtube("dQw4w9WgXcQ", "dQw4w9WgXcQ");
    const QString hosts = youtube.endpointsFile(home);
    {
        MireloProcess first(home.path(), {"--endpoints", hosts}, withoutYtDlp(home));
        ASSERT_TRUE(first.waitForFirstFrame()) << first.output().toStdString();
        EXPECT_TRUE(isMireloWindowRunning(dataFolder(home)));

        MireloProcess second(home.path(), {"--play", "dQw4w9WgXcQ", "--endpoints", hosts});
        const std::optional<int> exitCode = second.waitForExit();
        ASSERT_TRUE(exitCode) << "the second start runs on: " << second.output().toStdString();
        EXPECT_EQ(*exitCode, 0);
        EXPECT_TRUE(second.output().contains("[STARTUP] Mirelo already runs"));
        EXPECT_FALSE(second.output().contains("[STARTUP] first frame"));
        EXPECT_TRUE(
            first.waitForOutput("[STARTUP] arguments from a second start: --play dQw4w9WgXcQ"))
            << first.output().toStdString();

        // Another data folder is another library: its window runs beside the first.
        QTemporaryDir otherHome;
        MireloProcess other(otherHome.path());
        EXPECT_TRUE(other.waitForFirstFrame()) << other.output().toStdString();
    }
    EXPECT_FALSE(isMireloWindowRunning(dataFolder(home))) << "once the window has closed";
}

// A data folder that has turned read-only: the library is still read and shown, and start-up
// says why changes will not be kept. The folder is made read-only in a mount namespace of the
// program's own, so that it holds even for root.
TEST(StartupProcess, ReadsTheLibraryFromAReadOnlyDataFolderAndSaysSo) {
    QProcess namespaces;
    namespaces.start("unshare", {"--user", "--map-root-user", "--mount", "true"});
    if (!namespaces.waitForFinished(10000) || namespaces.exitCode() != 0) {
        GTEST_SKIP() << "this machine refuses user and mount namespaces";
    }
    QTemporaryDir home;
    QDir().mkpath(dataFolder(home));
    {
        PreferenceStore seed(dataFolder(home) + "/preferences.sqlite");
        seed.setText("mirelo.history.v1",
                     R"([{"id":"v1","title":"T","author":"","thumbnailUrl":""}])");
    }
    const QString readOnly =
        QStringLiteral("exec unshare --user --map-root-user --mount sh -c 'mount --bind \"%1\" "
                       "\"%1\" && mount -o remount,bind,ro \"%1\" && exec \"$0\" \"$@\"' "
                       "\"$0\" \"$@\"")
            .arg(dataFolder(home));
    mirelo::test::MireloProcessSetting setting;
    setting.launcher = readOnly;
    MireloProcess mirelo(home.path(), {}, setting);
    ASSERT_TRUE(mirelo.waitForFirstFrame()) << mirelo.output().toStdString();
    // The history was read: its video's missing watch count is due, and cannot be written.
    EXPECT_TRUE(mirelo.output().contains("[LIBRARY] watch counts not written: Impossible "
                                         "d’enregistrer : le dossier des données est en lecture "
                                         "seule. Tes changements ne seront pas conservés."))
        << mirelo.output().toStdString();
    EXPECT_TRUE(QDir(dataFolder(home)).entryList({"*damaged*"}).isEmpty());
}

// The running window keeps the memory in its services and would write over an import made
// beside it: mirelo-cli refuses to import into its database until it has closed.
TEST(StartupProcess, MemoryImportFromTheCommandLineWaitsForTheWindowToClose) {
    QTemporaryDir home;
    QDir().mkpath(dataFolder(home));
    const QString database = dataFolder(home) + "/preferences.sqlite";
    {
        PreferenceStore seed(database);
        seed.setText("mirelo.history.v1", "[]");
    }
    const QString backup = home.filePath("memoire.json");
    {
        QFile file(backup);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"format": "mirelo-memory", "schemaVersion": 1, "preferences": {
            "mirelo.favorites.v1": {"type": "string", "value": "[]"}}})");
    }
    const auto importMemory = [&] {
        QProcess cli;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_DATA_HOME", home.path());
        cli.setProcessEnvironment(environment);
        cli.start(MIRELO_CLI, {"memory", "import", backup, "--merge"});
        EXPECT_TRUE(cli.waitForFinished(30000));
        return std::pair{cli.exitCode(), QString::fromUtf8(cli.readAllStandardError())};
    };
    {
        MireloProcess mirelo(home.path());
        ASSERT_TRUE(mirelo.waitForFirstFrame()) << mirelo.output().toStdString();
        const auto [exitCode, errors] = importMemory();
        EXPECT_EQ(exitCode, 1);
        EXPECT_TRUE(
            errors.contains("Mirelo est ouvert : ferme sa fenêtre avant d’importer une mémoire."))
            << errors.toStdString();
    }
    EXPECT_EQ(PreferenceStore(database).getText("mirelo.favorites.v1"), std::nullopt);

    const auto [exitCode, errors] = importMemory();
    EXPECT_EQ(exitCode, 0) << errors.toStdString();
    EXPECT_EQ(PreferenceStore(database).getText("mirelo.favorites.v1"), "[]");
}

// `mirelo --play VIDEO_ID` opens the player on that video, as the window's first screen when
// its answers are in by then, with YouTube's description of it, and the render thread says when
// its first picture is on screen.
TEST(StartupProcess, PlaysTheVideoGivenOnTheCommandLine) {
    QTemporaryDir home;
    const FakeYoutube youtube("res00000001", "res00000001");
    MireloProcess mirelo(home.path(),
                         {"--play", "res00000001", "--endpoints", youtube.endpointsFile(home)},
                         withoutYtDlp(home));
    ASSERT_TRUE(mirelo.waitForOutput("[PLAYER] first video frame after"))
        << mirelo.output().toStdString();
    const QByteArray output = mirelo.output();
    EXPECT_LT(output.indexOf("[STARTUP] first frame after"),
              output.indexOf("[PLAYER] first video frame after"));
    EXPECT_FALSE(output.contains("arguments ignored")) << output.toStdString();
    ASSERT_TRUE(mirelo.waitForOutput("360p Player prêt")) << mirelo.output().toStdString();
    EXPECT_TRUE(eventually([&] {
        const std::optional<QString> history =
            PreferenceStore(dataFolder(home) + "/preferences.sqlite").getText("mirelo.history.v1");
        return history && history->contains(R"("id":"res00000001")") &&
               history->contains(R"("title":"Tarte tatin")") &&
               history->contains(R"("author":"Chez Mamie")");
    })) << "the page was opened with the video's description";
}

// A video YouTube does not know: the player page says it cannot play it and the window goes
// on; a second start's --play then opens its own video in that same window.
TEST(StartupProcess, AVideoThatCannotBePlayedLeavesTheWindowRunningForTheNextOne) {
    QTemporaryDir home;
    const FakeYoutube youtube("res00000001", "res00000001");
    const QString hosts = youtube.endpointsFile(home);
    MireloProcess mirelo(home.path(), {"--play", "pas une vidéo", "--endpoints", hosts},
                         withoutYtDlp(home));
    ASSERT_TRUE(mirelo.waitForOutput("[STARTUP] video pas une vidéo not described"))
        << mirelo.output().toStdString();
    ASSERT_TRUE(mirelo.waitForOutput("[YT-PLAYER] ")) << mirelo.output().toStdString();
    EXPECT_FALSE(mirelo.output().contains("[PLAYER] first video frame"));

    MireloProcess second(home.path(), {"--play", "res00000001", "--endpoints", hosts},
                         withoutYtDlp(home));
    ASSERT_EQ(second.waitForExit(), 0) << second.output().toStdString();
    ASSERT_TRUE(mirelo.waitForOutput("[PLAYER] first video frame after"))
        << mirelo.output().toStdString();
    EXPECT_TRUE(eventually([&] {
        const std::optional<QString> history =
            PreferenceStore(dataFolder(home) + "/preferences.sqlite").getText("mirelo.history.v1");
        return history && history->contains(R"("title":"Tarte tatin")") &&
               !history->contains("pas une vidéo");
    })) << "only the video played entered the history";
}
