#include "services/youtube/windows_channel_video_catalog_service.h"

#include "core/log.h"
#include "support/fake_tool_folder.h"

#include <QCoroTask>
#include <gtest/gtest.h>

using namespace mirelo;
using namespace std::chrono_literals;
using mirelo::test::FakeToolFolder;
using mirelo::test::flatEntries;

namespace {

class CatalogueTest : public ::testing::Test {
protected:
    WindowsChannelVideoCatalogService service(std::chrono::milliseconds limit = 20s) {
        return WindowsChannelVideoCatalogService(tools.locator(), Endpoints{}, {limit, limit});
    }

    QStringList ids(const QList<VideoItem>& videos) {
        QStringList result;
        for (const VideoItem& video : videos) {
            result << video.id;
        }
        return result;
    }

    FakeToolFolder tools;
    Log::Capture log;
};

} // namespace

TEST_F(CatalogueTest, ListsTheChannelInPrintedOrderWithTheExactCommandLine) {
    tools.script(Json::array({{{"stdout", R"({"id": "new", "title": "Nouvelle"}
  {"id": "mid", "title": "Milieu", "view_count": 7}  
[{"id": "array"}]
not json at all
{"id": "broken",
{"title": "sans id"}

{"id": "new", "title": "Nouvelle, revue"}
{"id": "old", "title": "Ancienne"}
)"}}}));
    auto catalog = service();

    const VideoCatalogue catalogue = QCoro::waitFor(catalog.getMetadata("UC123"));

    EXPECT_EQ(ids(catalogue.videos()), (QStringList{"new", "mid", "old"}));
    EXPECT_EQ(catalogue.find("new")->title, "Nouvelle, revue");
    EXPECT_EQ(catalogue.find("mid")->viewCount, 7);
    ASSERT_EQ(tools.calls().size(), 1u);
    EXPECT_EQ(tools.arguments(0),
              (QStringList{"--ignore-config", "--quiet", "--no-warnings", "--encoding", "utf-8",
                           "--socket-timeout", "15", "--retries", "1", "--flat-playlist",
                           "--extractor-args", "youtubetab:approximate_date", "--dump-json",
                           "https://www.youtube.com/channel/UC123/videos"}));
    EXPECT_EQ(qs(tools.calls()[0]["cwd"].get<std::string>()), tools.folder());
    EXPECT_EQ(log.lines(),
              (QStringList{"[CHANNEL-CATALOG][18.7.6] bulk start channel=UC123",
                           "[CHANNEL-CATALOG][18.7.6] bulk ready channel=UC123 videos=3"}));
}

TEST_F(CatalogueTest, LoadsEachChannelOnceForEveryCaller) {
    tools.script(Json::array({{{"stdout", flatEntries(3)}, {"lineDelayMs", 20}}}));
    auto catalog = service();

    auto first = catalog.getMetadata("UC1");
    auto second = catalog.getMetadata("UC1");
    EXPECT_EQ(QCoro::waitFor(std::move(first)).size(), 3);
    EXPECT_EQ(QCoro::waitFor(std::move(second)).size(), 3);
    EXPECT_EQ(QCoro::waitFor(catalog.getMetadata("UC1")).size(), 3);
    EXPECT_EQ(tools.calls().size(), 1u);

    EXPECT_TRUE(QCoro::waitFor(catalog.getMetadata("  ")).isEmpty());
    EXPECT_EQ(tools.calls().size(), 1u);
    EXPECT_EQ(QCoro::waitFor(catalog.getMetadata(" UC1")).size(), 3);
    EXPECT_EQ(tools.calls().size(), 2u);
    EXPECT_EQ(tools.arguments(1).last(), "https://www.youtube.com/channel/%20UC1/videos");
}

// A listing every asker has left is ended and not kept, so that the next asker lists again; one
// that somebody asked for without an asker runs to its end.
TEST_F(CatalogueTest, ALoadItsAskersAllLeftIsEndedAndForgotten) {
    tools.script(Json::array({{{"stdout", flatEntries(3)}, {"lineDelayMs", 300}}}));
    auto catalog = service();
    auto screen = std::make_unique<QObject>();
    auto other = std::make_unique<QObject>();
    auto first = catalog.getMetadata("UC1", screen.get());
    auto second = catalog.getMetadata("UC1", other.get());
    ASSERT_TRUE(tools.startedTimes(1));
    screen.reset();
    EXPECT_EQ(tools.liveChildren(), 1) << "another asker still waits";
    other.reset();
    EXPECT_TRUE(tools.childrenEnded());
    EXPECT_TRUE(QCoro::waitFor(std::move(first)).isEmpty());
    EXPECT_TRUE(QCoro::waitFor(std::move(second)).isEmpty());
    EXPECT_TRUE(log.contains("[CHANNEL-CATALOG][18.7.6] bulk fallback: plus personne n’attend le "
                             "catalogue de UC1"));

    auto left = std::make_unique<QObject>();
    auto asked = catalog.getMetadata("UC1", left.get());
    auto anonymous = catalog.getMetadata("UC1");
    left.reset();
    EXPECT_EQ(QCoro::waitFor(std::move(anonymous)).size(), 3);
    EXPECT_EQ(QCoro::waitFor(std::move(asked)).size(), 3);
    EXPECT_EQ(tools.calls().size(), 2u);
    auto late = std::make_unique<QObject>();
    EXPECT_EQ(QCoro::waitFor(catalog.getMetadata("UC1", late.get())).size(), 3);
    EXPECT_EQ(tools.calls().size(), 2u) << "kept once listed";
}

TEST_F(CatalogueTest, KeepsVideosPrintedBeforeAFailingExit) {
    tools.script(
        Json::array({{{"stdout", flatEntries(300)}, {"stderr", "ERROR: coupé"}, {"exitCode", 1}}}));
    auto catalog = service();

    const VideoCatalogue catalogue = QCoro::waitFor(catalog.getMetadata("UC1"));

    EXPECT_EQ(catalogue.size(), 300);
    EXPECT_EQ(catalogue.videos().last().id, "v299");
    EXPECT_TRUE(log.contains("bulk ready channel=UC1 videos=300"));
}

TEST_F(CatalogueTest, FailuresGiveAnEmptyCatalogueThatStaysCached) {
    const QString invalid =
        tools.write("invalid.bin", QByteArray(flatEntries(2).c_str()) + "\xc3\x28\n");
    QString longError;
    for (int i = 0; i < 50; ++i) {
        longError += QString(99, QLatin1Char('x')) + "\n";
    }
    tools.script(Json::array({
        {{"match", "UCcode"}, {"stderr", "ERROR:  introuvable\n\tvraiment  "}, {"exitCode", 2}},
        {{"match", "UCbavard"}, {"stderr", stdString(longError)}, {"exitCode", 1}},
        {{"match", "UChang"}, {"stdout", flatEntries(5)}, {"hang", true}},
        {{"match", "UCutf8"}, {"stdoutFile", stdString(invalid)}, {"hang", true}},
    }));
    auto catalog = service(300ms);

    for (const QString channel : {"UCcode", "UCbavard", "UChang", "UCutf8"}) {
        EXPECT_TRUE(QCoro::waitFor(catalog.getMetadata(channel)).isEmpty())
            << channel.toStdString();
        EXPECT_TRUE(QCoro::waitFor(catalog.getMetadata(channel)).isEmpty())
            << channel.toStdString();
    }

    EXPECT_EQ(tools.calls().size(), 4u);
    EXPECT_TRUE(log.contains("[CHANNEL-CATALOG][18.7.6] bulk code=2 ERROR: introuvable vraiment"));
    EXPECT_TRUE(log.contains("[CHANNEL-CATALOG][18.7.6] bulk fallback: Catalogue yt-dlp > 0.3 s"));
    EXPECT_TRUE(
        log.contains("[CHANNEL-CATALOG][18.7.6] bulk fallback: Sortie de yt-dlp illisible"));
    for (const QString& line : log.lines()) {
        if (line.contains("bulk code=1 ")) {
            const qsizetype kept =
                line.size() - QString("[CHANNEL-CATALOG][18.7.6] bulk code=1 ").size();
            EXPECT_GE(kept, 2999);
            EXPECT_LT(kept, 3100);
        }
    }
    EXPECT_TRUE(tools.childrenEnded());
}

TEST_F(CatalogueTest, AMissingToolIsLoggedAndCached) {
    auto catalog = WindowsChannelVideoCatalogService(
        ToolLocator(tools.root() + "/vide", tools.root() + "/aussi-vide"), Endpoints{}, {});

    EXPECT_TRUE(QCoro::waitFor(catalog.getMetadata("UC1")).isEmpty());
    EXPECT_TRUE(QCoro::waitFor(catalog.searchVideos("chats")).isEmpty());

    EXPECT_EQ(log.lines(), QStringList{"[CHANNEL-CATALOG][18.7.6] yt-dlp introuvable: " +
                                       tools.root() + "/aussi-vide/yt-dlp"});
}

TEST_F(CatalogueTest, SearchesTwentyResultsWithTheExactCommandLine) {
    std::string lines = "pas du json\n[1, 2]\n{\"title\": \"sans id\"}\n" + flatEntries(25);
    tools.script(Json::array({{{"stdout", lines}}}));
    auto catalog = service();

    const QList<VideoItem> videos = QCoro::waitFor(catalog.searchVideos("  chats  mignons "));

    ASSERT_EQ(videos.size(), 20);
    EXPECT_EQ(videos.first().id, "v0");
    EXPECT_EQ(videos.last().id, "v19");
    EXPECT_EQ(tools.arguments(0),
              (QStringList{"--ignore-config", "--quiet", "--no-warnings", "--encoding", "utf-8",
                           "--socket-timeout", "15", "--retries", "1", "--flat-playlist",
                           "--dump-json", "ytsearch20:chats  mignons"}));
    EXPECT_EQ(log.lines(), QStringList{"[SEARCH-YTDLP] résultats=20"});

    EXPECT_TRUE(QCoro::waitFor(catalog.searchVideos("   ")).isEmpty());
    EXPECT_EQ(tools.calls().size(), 1u);
}

TEST_F(CatalogueTest, SearchFailuresGiveAnEmptyListAndEndTheChild) {
    const QString invalid = tools.write("invalid.bin", "{\"id\": \"a\"}\n\xff\n");
    tools.script(Json::array({
        {{"match", "code"},
         {"stdout", flatEntries(2)},
         {"stderr", "ERROR:  quota\n"},
         {"exitCode", 2}},
        {{"match", "hang"}, {"hang", true}},
        {{"match", "utf8"}, {"stdoutFile", stdString(invalid)}},
    }));
    auto catalog = service(300ms);

    for (const QString query : {"code", "hang", "utf8"}) {
        EXPECT_TRUE(QCoro::waitFor(catalog.searchVideos(query)).isEmpty()) << query.toStdString();
    }

    ASSERT_EQ(log.lines().size(), 3);
    EXPECT_EQ(log.lines()[0], "[SEARCH-YTDLP] code=2: ERROR:  quota");
    EXPECT_EQ(log.lines()[1],
              "[SEARCH-YTDLP] secours indisponible: yt-dlp n'a pas terminé en 0.3 s");
    EXPECT_EQ(log.lines()[2],
              "[SEARCH-YTDLP] secours indisponible: Sortie de yt-dlp illisible : UTF-8 invalide");
    EXPECT_TRUE(tools.childrenEnded());
}
