#include "core/json.h"
#include "core/preference_store.h"
#include "support/fake_tool_folder.h"
#include "support/qt_printers.h"
#include "youtube/fake_youtube_channels.h"

#include <QCoro/QCoroProcess>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mirelo;
using namespace mirelo::test;

namespace {

struct CliRun {
    int exitCode = -1;
    QStringList lines;
    QString errors;
};

// mirelo-cli from the folder that holds "assets/windows_hd" with the fake yt-dlp in it, every
// host on the fake server. The server answers while the test waits, so the run is awaited.
class ChannelCliTest : public ::testing::Test {
protected:
    ChannelCliTest() {
        youtube.channels.insert("UCbois", {"Atelier Bois", "", "1.2K subscribers", "Menuiserie.",
                                           QStringLiteral("FR"), "54,321 views"});
        youtube.channels.insert("UCchat", {"Chats du Jardin", "", std::nullopt, "", {}, ""});
        QFile endpoints(folder.filePath("endpoints.json"));
        endpoints.open(QIODevice::WriteOnly);
        const QByteArray base = server.baseUrl().toString().toUtf8();
        endpoints.write(R"({"youtubeWeb":")" + base + R"(","youtubeThumbnails":")" + base +
                        R"("})");
    }

    CliRun cli(QStringList arguments) {
        arguments << "--endpoints" << folder.filePath("endpoints.json");
        return QCoro::waitFor(run(arguments));
    }

    QCoro::Task<CliRun> run(QStringList arguments) {
        QProcess process;
        process.setWorkingDirectory(tools.root());
        process.setProgram(QStringLiteral(MIRELO_CLI));
        process.setArguments(arguments);
        co_await qCoro(process).start();
        co_await qCoro(process).waitForFinished(60000);
        CliRun result;
        result.exitCode = process.exitCode();
        result.lines =
            QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        result.errors = QString::fromUtf8(process.readAllStandardError());
        co_return result;
    }

    QTemporaryDir folder;
    FakeWebServer server;
    FakeYoutubeChannels youtube{server};
    FakeToolFolder tools{QStringLiteral("assets/windows_hd")};
};

} // namespace

// The ranking of a database's library, read without writing to it, hidden channels left out.
TEST_F(ChannelCliTest, ChannelsPrintsTheRankingOfTheLibrary) {
    const QString database = folder.filePath("preferences.sqlite");
    {
        PreferenceStore store(database);
        store.setText(
            "mirelo.history.v1",
            R"([{"id":"c1","title":"Sieste","author":"Chats du Jardin","thumbnailUrl":"","durationSeconds":null,"channelId":"UCchat"},)"
            R"({"id":"b1","title":"Tabouret","author":"Atelier Bois","thumbnailUrl":"","durationSeconds":null,"channelId":"UCbois"},)"
            R"({"id":"f1","title":"Marteau","author":"Forge","thumbnailUrl":"","durationSeconds":null,"channelId":"UCforge"}])");
        store.setText("mirelo.watch_counts.v1", R"({"c1":1,"b1":4})");
        store.setText("mirelo.hidden_channels.v1", R"([{"id":"UCforge","title":"Forge"}])");
    }
    const CliRun ranking = cli({"channels", "--database", database});
    EXPECT_EQ(ranking.exitCode, 0) << ranking.errors.toStdString();
    EXPECT_EQ(
        ranking.lines,
        QStringList(
            {R"({"rank":1,"channelId":"UCbois","title":"Atelier Bois","thumbnailUrl":"","myViews":4,"distinctVideos":1,"topVideoViews":4,"topVideoTitle":"Tabouret"})",
             R"({"rank":2,"channelId":"UCchat","title":"Chats du Jardin","thumbnailUrl":"","myViews":1,"distinctVideos":1,"topVideoViews":1,"topVideoTitle":"Sieste"})"}));
    PreferenceStore reopened(database);
    EXPECT_EQ(reopened.getText("mirelo.watch_counts.v1"), R"({"c1":1,"b1":4})")
        << "the missing count was not written";

    const QString empty = folder.filePath("empty.sqlite");
    { PreferenceStore store(empty); }
    const CliRun nothing = cli({"channels", "--database", empty});
    EXPECT_EQ(nothing.exitCode, 1);
    EXPECT_TRUE(nothing.lines.isEmpty());
    EXPECT_TRUE(nothing.errors.contains("Pas encore assez de chaînes."));

    EXPECT_EQ(cli({"channels", "UCbois"}).exitCode, 2);
    EXPECT_EQ(cli({"channels", "--database", folder.filePath("absente.sqlite")}).exitCode, 2);
}

// The catalogue as the screen shows it: the public listing page by page, completed by yt-dlp,
// in the chosen order, then what it adds up to.
TEST_F(ChannelCliTest, ChannelVideosPrintsTheCatalogueInItsOrderThenItsSummary) {
    youtube.uploads = [](const QString&, const QString& continuation) {
        if (continuation == "b-2") {
            return FakeAnswer::json(uploadsContinuation(uploadItems("b", 30, 3, "")));
        }
        return FakeAnswer::json(uploadsTab("UCbois", uploadItems("b", 0, 30, "b-2")));
    };
    std::string catalogue;
    for (int n = 0; n < 33; ++n) {
        catalogue += Json{{"id", "b" + std::to_string(n)},
                          {"title", "Catalogue b" + std::to_string(n)},
                          {"like_count", (n * 7) % 33},
                          {"comment_count", 2},
                          {"duration", 60},
                          {"timestamp", 1700000000 - n * 86400}}
                         .dump() +
                     "\n";
    }
    tools.script(
        Json::array({{{"match", "--dump-single-json"}, {"stdout", R"({"playlist_count": 33})"}},
                     {{"match", "/channel/UCbois/videos"}, {"stdout", catalogue}}}));

    const CliRun run = cli({"channel-videos", "UCbois", "--sort", "mostLiked", "--pages", "2"});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    ASSERT_EQ(run.lines.size(), 34);
    qint64 likes = -1;
    for (int i = 0; i < 33; ++i) {
        const Json video = Json::parse(run.lines[i].toStdString());
        EXPECT_TRUE(likes < 0 || video["likeCount"].get<qint64>() <= likes) << i;
        likes = video["likeCount"].get<qint64>();
    }
    EXPECT_EQ(Json::parse(run.lines[0].toStdString())["likeCount"], 32);
    const Json summary = Json::parse(run.lines.last().toStdString())["summary"];
    EXPECT_EQ(summary["sort"], "mostLiked");
    EXPECT_EQ(summary["source"], "Accès public");
    EXPECT_EQ(summary["complete"], true);
    EXPECT_EQ(summary["loaded"], 33);
    EXPECT_EQ(summary["likeCount"], 528) << "0 + 1 + ... + 32";
    EXPECT_EQ(summary["commentCount"], 66);
    EXPECT_EQ(summary["durationSeconds"], 1980);
    EXPECT_EQ(summary["totalDuration"], "33 min");
    EXPECT_EQ(summary["details"]["title"], "Atelier Bois");
    EXPECT_EQ(summary["details"]["subscriberCount"], 1200);
    EXPECT_EQ(summary["details"]["viewCount"], 54321);
    EXPECT_EQ(summary["details"]["videoCount"], 33) << "from yt-dlp";
    EXPECT_TRUE(tools.childrenEnded());

    const CliRun wrong = cli({"channel-videos", "UCbois", "--sort", "popularity"});
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_TRUE(wrong.errors.contains("Tri inconnu : popularity"));
}
