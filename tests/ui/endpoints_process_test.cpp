// The real `mirelo` window pointed at the fakes with --endpoints, driven as a person would: the
// pointer and the keyboard of an X display of the test's own (xdotool).
#include "core/json.h"
#include "fakes/fake_web_server.h"
#include "fakes/static_media_server.h"
#include "player/test_media.h"
#include "screens/search_answers.h"
#include "support/eventually.h"
#include "support/mirelo_process.h"
#include "support/screenshots.h"
#include "support/x_display.h"
#include "youtube/youtube_fixtures.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mirelo;
using namespace mirelo::test;
using namespace std::chrono_literals;

namespace {

const QString searchPath = QStringLiteral("/youtubei/v1/search");
const QString reelPath = QStringLiteral("/youtubei/v1/reel/reel_item_watch");

QString writeFile(const QString& path, const QByteArray& text) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return path;
}

QByteArray endpointsFile(const QString& base) {
    return QByteArray::fromStdString(Json({{"youtubeWeb", stdString(base)},
                                           {"youtubeApi", stdString(base)},
                                           {"youtubeThumbnails", stdString(base)},
                                           {"sponsorBlock", stdString(base)}})
                                         .dump());
}

// The thumbnails are green, a colour the application's own never is.
bool isThumbnailGreen(const QColor& pixel) {
    return pixel.red() < 60 && pixel.green() > 150 && pixel.blue() < 60;
}

QByteArray greenThumbnail() {
    QImage image(480, 360, QImage::Format_RGB32);
    image.fill(QColor(0, 200, 0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

// Whether `image` shows the bars of the test media: some pure yellow and some pure blue, which
// the application's own colours never are.
bool showsTestPattern(const QImage& image) {
    return shareOfPixels(image,
                         [](const QColor& pixel) {
                             return pixel.red() > 200 && pixel.green() > 200 && pixel.blue() < 60;
                         }) > 0.01 &&
           shareOfPixels(image, [](const QColor& pixel) {
               return pixel.red() < 60 && pixel.green() < 60 && pixel.blue() > 200;
           }) > 0.01;
}

} // namespace

TEST(EndpointsProcess, AWrongEndpointsFileStopsStartUpWithItsMessageAndExitCode2) {
    QTemporaryDir home;
    const QString damaged = writeFile(home.filePath("hosts.json"), R"({"youtubeWeb": "http://127)");
    const struct {
        QStringList arguments;
        QByteArray message;
    } cases[] = {
        {{"--endpoints", damaged},
         "Fichier d’adresses invalide : " + damaged.toUtf8() + " n’est pas du JSON.\n"},
        {{"--endpoints"}, "Fichier d’adresses manquant après --endpoints.\n"},
    };
    for (const auto& [arguments, message] : cases) {
        MireloProcess mirelo(home.path(), arguments);
        const std::optional<int> exitCode = mirelo.waitForExit();
        ASSERT_TRUE(exitCode) << "still running: " << mirelo.output().toStdString();
        EXPECT_EQ(*exitCode, 2);
        EXPECT_TRUE(mirelo.output().endsWith(message)) << mirelo.output().toStdString();
        EXPECT_FALSE(mirelo.output().contains("[STARTUP] first frame"));
    }
}

TEST(EndpointsProcess, OtherHostsAreToldInAWarningAndUnknownArgumentsAreIgnored) {
    QTemporaryDir home;
    const QString hosts =
        writeFile(home.filePath("hosts.json"),
                  R"({"youtubeWeb":"http://127.0.0.1:9/web","sponsorBlock":"http://127.0.0.1:9"})");
    MireloProcess mirelo(home.path(), {"--premier", "--endpoints", hosts, "dernier"});
    ASSERT_TRUE(mirelo.waitForFirstFrame()) << mirelo.output().toStdString();
    EXPECT_TRUE(mirelo.output().contains("WARN  [STARTUP] hosts from --endpoints: youtubeWeb "
                                         "http://127.0.0.1:9/web, sponsorBlock http://127.0.0.1:9"))
        << mirelo.output().toStdString();
    EXPECT_TRUE(mirelo.output().contains("INFO  [STARTUP] arguments ignored: --premier dernier"));
}

// From the search tab to a video playing, in the application's own window, with every host on
// 127.0.0.1.
TEST(EndpointsProcess, TheWindowSearchesTheGivenYoutubeAndPlaysTheChosenVideo) {
    const PrivateDisplay display;
    ASSERT_TRUE(display.ready()) << "Xvfb, xdotool and ffmpeg are needed (scripts/deps.sh)";
    QTemporaryDir home;
    FakeWebServer web;
    StaticMediaServer media;
    media.serve("/muxed.mp4", TestMedia::files().videoWithAudio);
    web.on(searchPath, FakeAnswer::json(searchAnswer(
                           {{"res00000000", "Tarte aux pommes de grand-mère", 1250, "Pas à pas."},
                            {"res00000001", "Tarte tatin", 25000, "La vraie."}})));
    const Json reel = {{"playerResponse",
                        {{"playabilityStatus", {{"status", "OK"}}},
                         {"streamingData",
                          {{"formats",
                            {{{"itag", 18},
                              {"url", stdString(media.address("/muxed.mp4"))},
                              {"mimeType", "video/mp4; codecs=\"avc1.42001E, mp4a.40.2\""},
                              {"width", 640},
                              {"height", 360}}}}}}}}};
    for (const QString id : {"res00000000", "res00000001"}) {
        web.on("/vi/" + id + "/hqdefault.jpg", [](const FakeRequest&) {
            FakeAnswer answer;
            answer.contentType = "image/jpeg";
            answer.body = greenThumbnail();
            return answer;
        });
    }
    web.on(reelPath, FakeAnswer::json(QByteArray::fromStdString(reel.dump())));
    const QString hosts =
        writeFile(home.filePath("hosts.json"), endpointsFile(web.baseUrl().toString()));

    // No yt-dlp anywhere: the video stays on its 360p stream.
    QDir().mkpath(home.filePath("bin"));
    MireloProcessSetting setting;
    setting.workingFolder = home.path();
    setting.environment = display.environment();
    setting.environment.insert("PATH", home.filePath("bin"));
    MireloProcess mirelo(home.path(), {"--endpoints", hosts}, setting);
    ASSERT_TRUE(mirelo.waitForFirstFrame()) << mirelo.output().toStdString();
    const QString window = display.mireloWindowOf(mirelo.processId());
    ASSERT_FALSE(window.isEmpty()) << "no visible window titled Mirelo";
    const QRect onScreen(10, 10, 1280, 720);

    // The wide layout at 1280 x 720: the rail's second destination, then the search field.
    ASSERT_TRUE(display.xdotool({"windowfocus", "--sync", window}));
    ASSERT_TRUE(display.clickAt(window, 44, 178));
    ASSERT_TRUE(display.clickAt(window, 650, 42));
    ASSERT_TRUE(display.xdotool({"type", "--delay", "30", "tarte"}));
    ASSERT_TRUE(display.xdotool({"key", "Return"}));
    ASSERT_TRUE(eventually([&] { return web.requestCount(searchPath) == 1; }))
        << mirelo.output().toStdString();
    for (const FakeRequest& request : web.requests()) {
        if (request.path == searchPath) {
            EXPECT_EQ(bodyOf(request)["query"], "tarte");
        }
    }
    ASSERT_TRUE(eventually([&] {
        return shareOfPixels(display.grab(onScreen), isThumbnailGreen) > 0.05;
    })) << "the result cards are drawn with their thumbnails";
    saveScreenshot(display.grab(onScreen), "process_search_results");

    ASSERT_TRUE(display.clickAt(window, 650, 160));
    ASSERT_TRUE(eventually([&] { return web.requestCount(reelPath) > 0; }))
        << mirelo.output().toStdString();
    for (const FakeRequest& request : web.requests()) {
        if (request.path == reelPath) {
            EXPECT_EQ(bodyOf(request)["playerRequest"]["videoId"], "res00000000");
        }
    }
    ASSERT_TRUE(eventually([&] { return !media.requests().isEmpty(); }))
        << "libmpv in the window opens the stream the fake YouTube gave";
    ASSERT_TRUE(mirelo.waitForOutput("360p Player prêt")) << mirelo.output().toStdString();
    EXPECT_TRUE(eventually([&] { return showsTestPattern(display.grab(onScreen)); }))
        << "the player page shows the video";
    saveScreenshot(display.grab(onScreen), "process_player_playing");
}
