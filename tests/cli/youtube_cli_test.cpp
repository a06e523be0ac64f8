#include "fakes/fake_web_server.h"
#include "screens/search_answers.h"
#include "support/qt_printers.h"
#include "support/task_outcome.h"
#include "youtube/youtube_fixtures.h"

#include <QCoro/QCoroProcess>
#include <QCryptographicHash>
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

QCoro::Task<CliRun> runCli(QStringList arguments) {
    QProcess process;
    process.setProgram(QStringLiteral(MIRELO_CLI));
    process.setArguments(arguments);
    co_await qCoro(process).start();
    co_await qCoro(process).waitForFinished(30000);
    CliRun run;
    run.exitCode = process.exitCode();
    run.lines = QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    run.errors = QString::fromUtf8(process.readAllStandardError());
    co_return run;
}

class YoutubeCliTest : public ::testing::Test {
protected:
    // mirelo-cli ARGUMENTS --endpoints FILE, with every host on the fake server.
    CliRun cli(QStringList arguments) {
        const QString file = folder.filePath(QStringLiteral("endpoints.json"));
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        const QByteArray base = server.baseUrl().toString().toUtf8();
        out.write(R"({"youtubeWeb":")" + base + R"(","youtubeApi":")" + base +
                  R"(","youtubeThumbnails":")" + base + R"(","sponsorBlock":")" + base + R"("})");
        out.close();
        arguments << QStringLiteral("--endpoints") << file;
        return *runToEnd(runCli(arguments)).value;
    }

    QTemporaryDir folder;
    FakeWebServer server;
};

} // namespace

TEST_F(YoutubeCliTest, SearchPrintsOneVideoPerLine) {
    server.on("/youtubei/v1/search", FakeAnswer::json(readFixture("search_page.json")));

    const CliRun run = cli({"search", "tarte", "aux", "pommes"});

    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    ASSERT_EQ(run.lines.size(), 3);
    const Json first = Json::parse(run.lines.first().toStdString());
    EXPECT_EQ(first["id"], "vid00000001");
    EXPECT_EQ(first["viewCount"], 390201);
    EXPECT_EQ(bodyOf(server.requests().first())["query"], "tarte aux pommes");
}

TEST_F(YoutubeCliTest, SearchFollowsThePageCountUntilTheLastPage) {
    server.on("/youtubei/v1/search", [](const FakeRequest& request) {
        const std::string token = bodyOf(request).value("continuation", "");
        if (token == "p2") {
            return FakeAnswer::json(searchContinuation(numberedHits("s", 20, 20), "p3"));
        }
        if (token == "p3") {
            return FakeAnswer::json(searchContinuation(numberedHits("s", 40, 4)));
        }
        return FakeAnswer::json(searchAnswer(numberedHits("s", 0, 20), "p2"));
    });

    const CliRun two = cli({"search", "tarte", "--pages", "2"});
    EXPECT_EQ(two.exitCode, 0) << two.errors.toStdString();
    ASSERT_EQ(two.lines.size(), 40);
    EXPECT_EQ(Json::parse(two.lines.last().toStdString())["id"], "s39");
    EXPECT_EQ(server.requests().size(), 2);

    const CliRun all = cli({"search", "--pages", "10", "tarte", "aux", "pommes"});
    EXPECT_EQ(all.exitCode, 0) << all.errors.toStdString();
    EXPECT_EQ(all.lines.size(), 44);
    EXPECT_EQ(server.requests().size(), 5) << "nothing asked past the last page";
    EXPECT_EQ(bodyOf(server.requests().at(2))["query"], "tarte aux pommes");

    const CliRun wrong = cli({"search", "tarte", "--pages", "0"});
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_TRUE(wrong.errors.contains("--pages attend un nombre entier positif."));
    EXPECT_TRUE(wrong.errors.contains("Utilisation : mirelo-cli search REQUÊTE [--pages N]"));
}

TEST_F(YoutubeCliTest, OpenPrintsWhatAnAddressNames) {
    server.on("/youtubei/v1/player", [](const FakeRequest& request) {
        if (bodyOf(request)["videoId"] == "vidWeb00001") {
            return FakeAnswer::json(readFixture("player_web.json"));
        }
        return FakeAnswer::json("{}");
    });
    server.on("/youtubei/v1/navigation/resolve_url",
              FakeAnswer::json(R"({"endpoint":{"browseEndpoint":{
                  "browseId":"UCbois000000000000000001"}}})"));
    server.on("/youtubei/v1/browse", FakeAnswer::json(readFixture("channel_page.json")));

    const CliRun video = cli({"open", "https://www.youtube.com/watch?v=vidWeb00001&t=42s"});
    EXPECT_EQ(video.exitCode, 0) << video.errors.toStdString();
    ASSERT_EQ(video.lines.size(), 1);
    const Json printed = Json::parse(video.lines.first().toStdString());
    EXPECT_EQ(printed["video"]["id"], "vidWeb00001");
    EXPECT_EQ(printed["video"]["title"], "Balade en forêt");

    const CliRun channel = cli({"open", "youtube.com/@atelierbois"});
    EXPECT_EQ(channel.exitCode, 0) << channel.errors.toStdString();
    ASSERT_EQ(channel.lines.size(), 1);
    EXPECT_EQ(Json::parse(channel.lines.first().toStdString())["channel"]["title"], "Atelier Bois");
    EXPECT_EQ(bodyOf(server.requests().at(1))["url"], "https://www.youtube.com/@atelierbois");

    const CliRun removed = cli({"open", "youtu.be/supprimee01"});
    EXPECT_EQ(removed.exitCode, 1);
    EXPECT_TRUE(removed.lines.isEmpty());
    EXPECT_TRUE(removed.errors.contains("Cette vidéo n’existe pas ou a été supprimée."))
        << removed.errors.toStdString();

    const CliRun elsewhere = cli({"open", "https://vimeo.com/76979871"});
    EXPECT_EQ(elsewhere.exitCode, 2);
    EXPECT_TRUE(elsewhere.errors.contains(
        "Ce n’est pas l’adresse d’une vidéo ou d’une chaîne YouTube : https://vimeo.com/76979871"));
}

TEST_F(YoutubeCliTest, UploadsFollowTheSortAndThePageCount) {
    const QString channel = QStringLiteral("UCbois0000000000000000001");
    server.on("/youtubei/v1/browse", [channel](const FakeRequest& request) {
        const std::string token = bodyOf(request).value("continuation", "");
        if (token == "sort-popular") {
            return FakeAnswer::json(uploadsContinuation(uploadItems("p", 0, 30, "p-2"), true));
        }
        if (token == "p-2") {
            return FakeAnswer::json(uploadsContinuation(uploadItems("p", 30, 30, "p-3")));
        }
        return FakeAnswer::json(uploadsTab(channel, uploadItems("n", 0, 30, "n-2")));
    });

    const CliRun run = cli({"uploads", channel, "--sort", "popularity", "--pages", "2"});

    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    ASSERT_EQ(run.lines.size(), 60);
    EXPECT_EQ(Json::parse(run.lines.last().toStdString())["id"], "p59");
    EXPECT_EQ(server.requests().size(), 3);
}

TEST_F(YoutubeCliTest, SponsorPrintsTheSegmentsInMilliseconds) {
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash("dQw4w9WgXcQ", QCryptographicHash::Sha256).toHex());
    server.on("/api/skipSegments/" + digest.left(4),
              FakeAnswer::json(R"([{"videoID":"dQw4w9WgXcQ","segments":[
                  {"category":"sponsor","segment":[30.0,45.5],"UUID":"u1"}]}])"));

    const CliRun run = cli({"sponsor", "dQw4w9WgXcQ"});

    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.lines, QStringList{R"({"segmentId":"u1","startMs":30000,"endMs":45500})"});
}

TEST_F(YoutubeCliTest, FailuresAndWrongCommandLinesAreToldInFrench) {
    server.on("/youtubei/v1/reel/reel_item_watch",
              FakeAnswer::json(readFixture("player_android_private.json")));
    const CliRun refused = cli({"muxed", "vidMuxed001"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.lines.isEmpty());
    EXPECT_TRUE(refused.errors.contains("Cette vidéo est privée.")) << refused.errors.toStdString();

    const CliRun badSort = cli({"uploads", "UCx", "--sort", "random"});
    EXPECT_EQ(badSort.exitCode, 2);
    EXPECT_TRUE(badSort.errors.contains("Tri inconnu : random"));

    const CliRun unknown = *runToEnd(runCli({"teleport"})).value;
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_TRUE(unknown.errors.contains("Commande inconnue : teleport"));

    const QString badFile = folder.filePath("bad.json");
    QFile bad(badFile);
    bad.open(QIODevice::WriteOnly);
    bad.write(R"({"youtubeWebb":"http://127.0.0.1:1"})");
    bad.close();
    const CliRun badEndpoints = *runToEnd(runCli({"search", "test", "--endpoints", badFile})).value;
    EXPECT_EQ(badEndpoints.exitCode, 2);
    EXPECT_TRUE(badEndpoints.errors.contains("nom d’hôte inconnu « youtubeWebb »"));
    EXPECT_TRUE(badEndpoints.errors.contains("Utilisation : mirelo-cli search"));
    const CliRun unreadable =
        *runToEnd(runCli({"sponsor", "x", "--endpoints", folder.filePath("absent.json")})).value;
    EXPECT_EQ(unreadable.exitCode, 2);
    EXPECT_TRUE(unreadable.errors.contains("Fichier d’adresses invalide : impossible de lire"));
    EXPECT_TRUE(server.requests().size() == 1);
}

TEST_F(YoutubeCliTest, NothingFoundOrAFailedServiceExitsWithOne) {
    const auto prefixOf = [](const char* videoId) {
        return QString::fromLatin1(
            QCryptographicHash::hash(videoId, QCryptographicHash::Sha256).toHex().left(4));
    };
    server.on("/youtubei/v1/search",
              FakeAnswer::json(R"({"contents":{"sectionListRenderer":{"contents":[
                  {"itemSectionRenderer":{"contents":[]}}]}}})"));
    server.on("/youtubei/v1/browse",
              FakeAnswer::json(uploadsTab("UCvide0000000000000000001", Json::array())));
    server.on("/api/skipSegments/" + prefixOf("sansSponsor"), FakeAnswer::json("[]"));
    server.on("/api/skipSegments/" + prefixOf("enPanne0001"), FakeAnswer::json("{}", 500));

    const struct {
        QStringList arguments;
        QString message;
    } cases[] = {
        {{"search", "rien", "du", "tout"}, "Aucune vidéo."},
        {{"uploads", "UCvide0000000000000000001"}, "Aucune vidéo."},
        {{"sponsor", "sansSponsor"}, "Aucun segment sponsor."},
        {{"sponsor", "enPanne0001"}, "Aucun segment sponsor."},
    };
    for (const auto& c : cases) {
        const CliRun run = cli(c.arguments);
        EXPECT_EQ(run.exitCode, 1) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(run.lines.isEmpty());
        EXPECT_TRUE(run.errors.contains(c.message)) << run.errors.toStdString();
    }
}
