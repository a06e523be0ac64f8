#include "core/failure.h"
#include "fakes/fake_web_server.h"
#include "services/youtube/youtube_web_client/youtube_client_identity.h"
#include "services/youtube/youtube_web_client/youtube_web_client.h"
#include "support/qt_printers.h"
#include "support/task_outcome.h"
#include "youtube/youtube_fixtures.h"

#include <QTcpServer>
#include <QTimer>
#include <gtest/gtest.h>

using namespace mirelo;
using namespace mirelo::test;
using namespace mirelo::youtube;
using namespace std::chrono_literals;

namespace {

const QString searchPath = QStringLiteral("/youtubei/v1/search");
const QString browsePath = QStringLiteral("/youtubei/v1/browse");
const QString playerPath = QStringLiteral("/youtubei/v1/player");
const QString reelPath = QStringLiteral("/youtubei/v1/reel/reel_item_watch");
const QString nextPath = QStringLiteral("/youtubei/v1/next");

class YoutubeWebClientTest : public ::testing::Test {
protected:
    FakeWebServer server;
    YoutubeWebClient client{endpointsOf(server), 10s};
};

} // namespace

TEST_F(YoutubeWebClientTest, SearchReadsTheVideosOfTheFirstPageAsTheWebClient) {
    server.on(searchPath, FakeAnswer::json(readFixture("search_page.json")));

    const auto outcome = runToEnd(client.search("tarte"));

    ASSERT_TRUE(outcome.value) << outcome.failure->message().toStdString();
    const QList<WebVideo>& videos = outcome.value->videos;
    ASSERT_EQ(videos.size(), 3); // the shelf and the duplicate are left out
    EXPECT_EQ(outcome.value->continuationToken, "next-search-page");
    EXPECT_EQ(videos[0].id, "vid00000001");
    EXPECT_EQ(videos[0].title, "Tarte aux pommes facile");
    EXPECT_EQ(videos[0].author, "Cuisine Maison");
    EXPECT_EQ(videos[0].channelId, "UCcuisine0000000000000001");
    EXPECT_EQ(videos[0].duration, std::chrono::milliseconds(725000));
    EXPECT_EQ(videos[0].viewCount, 390201);
    EXPECT_EQ(videos[0].description, "La recette simple");
    ASSERT_TRUE(videos[0].uploadDate); // "9 months ago"
    EXPECT_EQ(videos[0].uploadDate->date(), QDate::currentDate().addMonths(-9));
    EXPECT_FALSE(videos[0].wasLive);
    EXPECT_FALSE(videos[1].uploadDate) << "live now: no age";
    EXPECT_EQ(videos[1].author, "Marché TV");
    EXPECT_EQ(videos[1].viewCount, 1204);
    EXPECT_FALSE(videos[1].duration);
    EXPECT_EQ(videos[2].duration, std::chrono::milliseconds((3600 + 7 * 60 + 34) * 1000));
    EXPECT_EQ(videos[2].viewCount, 1200000);
    EXPECT_EQ(videos[2].description, "Cours complet");

    ASSERT_EQ(server.requestCount(searchPath), 1);
    const FakeRequest& request = server.requests().first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.query.queryItemValue("prettyPrint"), "false");
    EXPECT_EQ(request.headers.value("x-youtube-client-name"), "1");
    EXPECT_EQ(request.headers.value("x-youtube-client-version"), webClient().version);
    const Json body = bodyOf(request);
    EXPECT_EQ(body["query"], "tarte");
    EXPECT_EQ(body["params"], "EgIQAfABAQ%3D%3D");
    EXPECT_EQ(body["context"]["client"]["clientName"], "WEB");
    EXPECT_EQ(body["context"]["client"]["hl"], "en");
}

TEST_F(YoutubeWebClientTest, EveryBadAnswerGivesItsFailureKind) {
    struct Case {
        const char* name;
        FakeAnswer answer;
        FailureKind kind;
    };
    YoutubeWebClient hurried(endpointsOf(server), 100ms);
    FakeAnswer html = FakeAnswer::json("<!DOCTYPE html><html><body>Captcha</body></html>");
    html.contentType = "text/html; charset=utf-8";
    FakeAnswer slow = FakeAnswer::json(readFixture("search_page.json"));
    slow.delay = 5s;
    FakeAnswer dropped;
    dropped.dropConnection = true;
    const QList<Case> cases = {
        {"429", FakeAnswer::json("{}", 429), FailureKind::requestLimit},
        {"500", FakeAnswer::json("{\"error\":{}}", 500), FailureKind::transient},
        {"html page", html, FailureKind::requestLimit},
        {"truncated json", FakeAnswer::json(readFixture("search_page.json").left(400)),
         FailureKind::fatal},
        {"not an object", FakeAnswer::json("[1, 2]"), FailureKind::fatal},
        {"empty object", FakeAnswer::json("{}"), FailureKind::transient},
        {"error alert", FakeAnswer::json(R"({"alerts":[{"alertRenderer":{"type":"ERROR",
                              "text":{"simpleText":"Something went wrong"}}}]})"),
         FailureKind::other},
        {"no result list", FakeAnswer::json(R"({"contents":{"other":1}})"), FailureKind::fatal},
        {"400", FakeAnswer::json(R"({"error":{"code":400,"status":"INVALID_ARGUMENT"}})", 400),
         FailureKind::other},
        {"dropped connection", dropped, FailureKind::network},
        {"slower than the limit", slow, FailureKind::timeout},
    };
    for (const Case& c : cases) {
        server.on(searchPath, c.answer);
        YoutubeWebClient& asking = c.kind == FailureKind::timeout ? hurried : client;
        const auto outcome = runToEnd(asking.search("test"));
        ASSERT_TRUE(outcome.failure) << c.name;
        EXPECT_EQ(outcome.failure->kind(), c.kind)
            << c.name << ": " << outcome.failure->message().toStdString();
        EXPECT_FALSE(outcome.failure->message().isEmpty()) << c.name;
    }
}

TEST(YoutubeWebClientNetworkTest, ARefusedConnectionIsANetworkFailure) {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    Endpoints endpoints;
    endpoints.youtubeWeb = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
    probe.close();
    YoutubeWebClient client(endpoints, 1s);

    const auto outcome = runToEnd(client.search("test"));

    ASSERT_TRUE(outcome.failure);
    EXPECT_EQ(outcome.failure->kind(), FailureKind::network);
}

TEST_F(YoutubeWebClientTest, CloseEndsARunningRequestWithAFailure) {
    FakeAnswer slow = FakeAnswer::json(readFixture("search_page.json"));
    slow.delay = 10s;
    server.on(searchPath, slow);
    YoutubeWebClient patient(endpointsOf(server), 60s);
    // Closed once the server holds the request: a fixed delay could close it before it is sent.
    QTimer closeOnceAsked;
    QObject::connect(&closeOnceAsked, &QTimer::timeout, [&] {
        if (server.requestCount(searchPath) > 0) {
            closeOnceAsked.stop();
            patient.close();
        }
    });
    closeOnceAsked.start(5ms);

    const auto outcome = runToEnd(patient.search("test"));

    ASSERT_TRUE(outcome.failure);
    EXPECT_EQ(outcome.failure->kind(), FailureKind::other);
    EXPECT_TRUE(runToEnd(patient.search("encore")).failure);
    EXPECT_EQ(server.requestCount(searchPath), 1);
}

TEST_F(YoutubeWebClientTest, VideoMetadataComesFromDetailsAndMicroformat) {
    server.on(playerPath, FakeAnswer::json(readFixture("player_web.json")));

    const auto outcome = runToEnd(client.getVideo("vidWeb00001"));

    ASSERT_TRUE(outcome.value) << outcome.failure->message().toStdString();
    const WebVideo& video = *outcome.value;
    EXPECT_EQ(video.title, "Balade en forêt");
    EXPECT_EQ(video.author, "Forêts de France");
    EXPECT_EQ(video.channelId, "UCforet000000000000000001");
    EXPECT_EQ(video.description, "Une balade\nau calme.");
    EXPECT_EQ(video.duration, std::chrono::milliseconds(754000));
    EXPECT_EQ(video.viewCount, 142650);
    EXPECT_EQ(video.likeCount, 1697);
    ASSERT_TRUE(video.uploadDate);
    EXPECT_EQ(video.uploadDate->toUTC(), QDateTime(QDate(2019, 5, 22), QTime(18, 45, 33), Qt::UTC));
    EXPECT_EQ(bodyOf(server.requests().first())["videoId"], "vidWeb00001");
}

TEST_F(YoutubeWebClientTest, AnswersAboutAnotherVideoOrWithoutDetailsAreFailures) {
    server.on(playerPath, FakeAnswer::json(readFixture("player_web.json")));
    EXPECT_EQ(runToEnd(client.getVideo("autreVideo1")).kind(), FailureKind::transient);

    server.on(playerPath, FakeAnswer::json(R"({"playabilityStatus":{"status":"ERROR",
                                              "reason":"Video unavailable"}})"));
    const auto unavailable = runToEnd(client.getVideo("vidWeb00001"));
    ASSERT_TRUE(unavailable.failure);
    EXPECT_EQ(unavailable.failure->kind(), FailureKind::unavailable);
    EXPECT_EQ(unavailable.failure->message(), "Cette vidéo n’existe pas ou a été supprimée.");

    // YouTube's whole answer about an id it does not know.
    server.on(playerPath, FakeAnswer::json("{}"));
    const auto unknown = runToEnd(client.getVideo("inconnu0001"));
    ASSERT_TRUE(unknown.failure);
    EXPECT_EQ(unknown.failure->kind(), FailureKind::unavailable);
    EXPECT_EQ(unknown.failure->message(), "Cette vidéo n’existe pas ou a été supprimée.");

    server.on(playerPath, FakeAnswer::json(R"({"playabilityStatus":{"status":"LOGIN_REQUIRED",
                   "reason":"Sign in to confirm you’re not a bot"}})"));
    EXPECT_EQ(runToEnd(client.getVideo("vidWeb00001")).kind(), FailureKind::requestLimit);
}

TEST_F(YoutubeWebClientTest, MuxedStreamsComeFromTheAndroidRouteWithDirectAddresses) {
    server.on(reelPath, FakeAnswer::json(readFixture("player_android.json")));

    const auto outcome = runToEnd(client.getMuxedStreams("vidMuxed001"));

    ASSERT_TRUE(outcome.value) << outcome.failure->message().toStdString();
    ASSERT_EQ(outcome.value->size(), 3); // the ciphered 720p stream cannot be played as it is
    EXPECT_EQ(outcome.value->at(0).url, "https://media.example/360-500k");
    EXPECT_EQ(outcome.value->at(0).height, 360);
    EXPECT_EQ(outcome.value->at(0).bitrate, 500000);

    const FakeRequest& request = server.requests().first();
    EXPECT_EQ(request.query.queryItemValue("id"), "vidMuxed001");
    EXPECT_EQ(request.query.queryItemValue("$fields"), "playerResponse");
    EXPECT_TRUE(request.headers.value("user-agent").startsWith("com.google.android.youtube/"));
    const Json body = bodyOf(request);
    EXPECT_EQ(body["context"]["client"]["clientName"], "ANDROID");
    EXPECT_EQ(body["context"]["client"]["clientVersion"], androidClient().version);
    EXPECT_EQ(body["playerRequest"]["videoId"], "vidMuxed001");

    EXPECT_EQ(runToEnd(client.getMuxedStreams("autreVideo1")).kind(), FailureKind::transient);
    server.on(reelPath, FakeAnswer::json(readFixture("player_android_private.json")));
    const auto denied = runToEnd(client.getMuxedStreams("vidMuxed001"));
    ASSERT_TRUE(denied.failure);
    EXPECT_EQ(denied.failure->kind(), FailureKind::unavailable);
    EXPECT_EQ(denied.failure->message(), "Cette vidéo est privée.");
}

TEST_F(YoutubeWebClientTest, ChannelsAreReadFromBothHeaderShapes) {
    server.on(browsePath, FakeAnswer::json(readFixture("channel_page.json")));
    const auto current = runToEnd(client.getChannel("UCbois0000000000000000001"));
    ASSERT_TRUE(current.value);
    EXPECT_EQ(current.value->id, "UCbois0000000000000000001");
    EXPECT_EQ(current.value->title, "Atelier Bois");
    EXPECT_EQ(current.value->logoUrl, "https://yt3.googleusercontent.com/bois=s160");
    EXPECT_EQ(current.value->subscriberCount, 1200000);
    EXPECT_EQ(bodyOf(server.requests().last())["browseId"], "UCbois0000000000000000001");

    server.on(browsePath, FakeAnswer::json(readFixture("channel_page_old.json")));
    const auto old = runToEnd(client.getChannel("UCvieux000000000000000001"));
    ASSERT_TRUE(old.value);
    EXPECT_EQ(old.value->title, "Vieille Chaîne");
    EXPECT_EQ(old.value->logoUrl, "https://yt3.ggpht.com/vieux=s176");
    EXPECT_EQ(old.value->subscriberCount, 8840);

    server.on(browsePath, FakeAnswer::json(R"({"responseContext":{}})"));
    EXPECT_EQ(runToEnd(client.getChannel("UCrien")).kind(), FailureKind::fatal);
}

TEST_F(YoutubeWebClientTest, TheChannelOfAVideoComesFromItsWatchPage) {
    server.on(nextPath, FakeAnswer::json(readFixture("next_owner.json")));

    const auto outcome = runToEnd(client.getChannelForVideo("vidNext0001"));

    ASSERT_TRUE(outcome.value);
    EXPECT_EQ(outcome.value->id, "UCjony0000000000000000001");
    EXPECT_EQ(outcome.value->title, "Jony Tube");
    EXPECT_EQ(outcome.value->logoUrl, "https://yt3.ggpht.com/chien=s176");
    EXPECT_EQ(outcome.value->subscriberCount, 1150);
    EXPECT_EQ(runToEnd(client.getChannelForVideo("autreVideo1")).kind(), FailureKind::transient);
}

TEST_F(YoutubeWebClientTest, TheAboutPageFollowsTheHeaderTokenOrFallsBackToTheAboutTab) {
    server.on(browsePath, [](const FakeRequest& request) {
        const Json body = bodyOf(request);
        if (body.contains("continuation")) {
            return FakeAnswer::json(readFixture("channel_about.json"));
        }
        if (body.contains("params")) {
            return FakeAnswer::json(readFixture("channel_about_old.json"));
        }
        return FakeAnswer::json(readFixture(body["browseId"] == "UCvieux000000000000000001"
                                                ? "channel_page_old.json"
                                                : "channel_page.json"));
    });

    const auto current = runToEnd(client.getChannelAbout("UCbois0000000000000000001"));
    ASSERT_TRUE(current.value) << current.failure->message().toStdString();
    EXPECT_EQ(current.value->title, "Atelier Bois");
    EXPECT_EQ(current.value->description, "Des meubles faits main, depuis 2012.");
    EXPECT_EQ(current.value->viewCount, 123456789);
    EXPECT_EQ(current.value->country, "France");
    EXPECT_EQ(current.value->pictureUrls.last(), "https://yt3.googleusercontent.com/bois=s160");
    EXPECT_EQ(bodyOf(server.requests().last())["continuation"], "about-panel-token");

    const auto old = runToEnd(client.getChannelAbout("UCvieux000000000000000001"));
    ASSERT_TRUE(old.value) << old.failure->message().toStdString();
    EXPECT_EQ(old.value->description, "Une chaîne d’avant.");
    EXPECT_EQ(old.value->viewCount, 9876);
    EXPECT_FALSE(old.value->country);
    EXPECT_EQ(bodyOf(server.requests().last())["params"], "EgVhYm91dA%3D%3D");
}

TEST_F(YoutubeWebClientTest, UploadsArePagedAndSortedByTheTokensOfTheirChips) {
    const QString channel = QStringLiteral("UCbois0000000000000000001");
    server.on(browsePath, [channel](const FakeRequest& request) {
        const Json body = bodyOf(request);
        const std::string token = body.value("continuation", "");
        if (token == "page-2") {
            return FakeAnswer::json(uploadsContinuation(uploadItems("n", 30, 5, "")));
        }
        if (token == "sort-popular") {
            return FakeAnswer::json(uploadsContinuation(uploadItems("p", 0, 30, "p-2"), true));
        }
        return FakeAnswer::json(uploadsTab(channel, uploadItems("n", 0, 30, "page-2")));
    });

    const auto newest = runToEnd(client.getUploads(channel, UploadSort::newest));
    ASSERT_TRUE(newest.value) << newest.failure->message().toStdString();
    ASSERT_EQ(newest.value->videos.size(), 30);
    const WebVideo& first = newest.value->videos.first();
    EXPECT_EQ(first.id, "n0");
    EXPECT_EQ(first.title, "Vidéo n0");
    EXPECT_EQ(first.author, "Atelier Bois");
    EXPECT_EQ(first.channelId, channel);
    EXPECT_EQ(first.viewCount, 1000);
    EXPECT_EQ(first.duration, std::chrono::milliseconds(245000));
    EXPECT_EQ(bodyOf(server.requests().last())["params"], "EgZ2aWRlb3PyBgQKAjoA");

    const auto second = runToEnd(client.getNextUploads(*newest.value));
    ASSERT_TRUE(second.value && *second.value);
    EXPECT_EQ((*second.value)->videos.size(), 5);
    EXPECT_EQ((*second.value)->videos.first().author, "Atelier Bois");
    const auto end = runToEnd(client.getNextUploads(**second.value));
    ASSERT_TRUE(end.value);
    EXPECT_FALSE(*end.value);

    const auto popular = runToEnd(client.getUploads(channel, UploadSort::popular));
    ASSERT_TRUE(popular.value) << popular.failure->message().toStdString();
    EXPECT_EQ(popular.value->videos.first().id, "p0");
    EXPECT_EQ(popular.value->continuationToken, "p-2");
    EXPECT_EQ(bodyOf(server.requests().last())["continuation"], "sort-popular");
}

TEST_F(YoutubeWebClientTest, WithoutSortChipsAOnePageListIsSortedHereAndALongerOneFails) {
    const QString channel = QStringLiteral("UCpetit000000000000000001");
    server.on(browsePath, FakeAnswer::json(uploadsTab(channel, uploadItems("v", 0, 3, ""), false)));
    const auto oldest = runToEnd(client.getUploads(channel, UploadSort::oldest));
    ASSERT_TRUE(oldest.value);
    ASSERT_EQ(oldest.value->videos.size(), 3);
    EXPECT_EQ(oldest.value->videos.first().id, "v2");
    EXPECT_EQ(server.requests().size(), 1);

    server.on(browsePath,
              FakeAnswer::json(uploadsTab(channel, uploadItems("v", 0, 30, "more"), false)));
    EXPECT_EQ(runToEnd(client.getUploads(channel, UploadSort::oldest)).kind(), FailureKind::fatal);
}
