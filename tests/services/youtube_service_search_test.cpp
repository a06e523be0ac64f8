// What the search bar asks of YoutubeService: pages of results after the first, and what a
// pasted address names.
#include "core/failure.h"
#include "fakes/fake_web_server.h"
#include "screens/search_answers.h"
#include "services/youtube/youtube_service.h"
#include "support/qt_printers.h"
#include "support/task_outcome.h"
#include "youtube/youtube_fixtures.h"

#include <gtest/gtest.h>

using namespace mirelo;
using namespace mirelo::test;
using namespace std::chrono_literals;

namespace {

const QString searchPath = QStringLiteral("/youtubei/v1/search");
const QString playerPath = QStringLiteral("/youtubei/v1/player");
const QString browsePath = QStringLiteral("/youtubei/v1/browse");
const QString resolvePath = QStringLiteral("/youtubei/v1/navigation/resolve_url");

std::string continuationOf(const FakeRequest& request) {
    return bodyOf(request).value("continuation", "");
}

QStringList idsOf(const QList<VideoItem>& videos) {
    QStringList ids;
    for (const VideoItem& video : videos) {
        ids.append(video.id);
    }
    return ids;
}

QStringList numbered(const QString& prefix, int first, int count) {
    QStringList ids;
    for (int n = first; n < first + count; ++n) {
        ids.append(prefix + QString::number(n));
    }
    return ids;
}

class YoutubeServiceSearchTest : public ::testing::Test {
protected:
    YoutubeServiceOptions options() {
        YoutubeServiceOptions options;
        options.endpoints = endpointsOf(server);
        options.requestTimeLimit = 10s;
        options.searchRetryDelay = 1ms;
        options.fallbackSearch = [this](QString) -> QCoro::Task<QList<VideoItem>> {
            co_return QList<VideoItem>(fallbackResults);
        };
        return options;
    }

    int continuationRequests() const {
        int count = 0;
        for (const FakeRequest& request : server.requests()) {
            count += request.path == searchPath && !continuationOf(request).empty() ? 1 : 0;
        }
        return count;
    }

    FakeWebServer server;
    QList<VideoItem> fallbackResults;
    YoutubeService youtube{options()};
};

} // namespace

TEST_F(YoutubeServiceSearchTest, PagesFollowWithoutRepeatsUntilOneBringsNothingNew) {
    server.on(searchPath, [](const FakeRequest& request) {
        const std::string token = continuationOf(request);
        if (token == "p2") {
            // One video of the first page comes again.
            QList<SearchHit> hits = numberedHits("s", 20, 20);
            hits.insert(3, numberedHits("s", 5, 1).first());
            return FakeAnswer::json(searchContinuation(hits, "p3"));
        }
        if (token == "p3") {
            return FakeAnswer::json(searchContinuation(numberedHits("s", 0, 4), "p4"));
        }
        if (token.empty()) {
            return FakeAnswer::json(searchAnswer(numberedHits("s", 0, 20), "p2"));
        }
        return FakeAnswer::json("{}", 404);
    });

    const auto first = runToEnd(youtube.searchVideos("tarte"));
    ASSERT_TRUE(first.value);
    EXPECT_EQ(idsOf(*first.value), numbered("s", 0, 20));
    EXPECT_TRUE(youtube.hasMoreSearchResults());

    const auto second = runToEnd(youtube.getNextSearchPage());
    ASSERT_TRUE(second.value) << second.failure->message().toStdString();
    EXPECT_EQ(idsOf(*second.value), numbered("s", 20, 20));
    EXPECT_EQ(second.value->first().thumbnailUrl,
              server.baseUrl().toString() + "/vi/s20/hqdefault.jpg");
    const Json asked = bodyOf(server.requests().last());
    EXPECT_EQ(asked["continuation"], "p2");
    EXPECT_EQ(asked["context"]["client"]["clientName"], "WEB");
    EXPECT_TRUE(youtube.hasMoreSearchResults());

    // A page of videos already given ends the listing: no endless loading.
    const auto third = runToEnd(youtube.getNextSearchPage());
    ASSERT_TRUE(third.value);
    EXPECT_TRUE(third.value->isEmpty());
    EXPECT_FALSE(youtube.hasMoreSearchResults());
    const auto after = runToEnd(youtube.getNextSearchPage());
    ASSERT_TRUE(after.value);
    EXPECT_TRUE(after.value->isEmpty());
    EXPECT_EQ(continuationRequests(), 2) << "nothing asked past the end";
}

TEST_F(YoutubeServiceSearchTest, TheLastPageOrAPageLeadingToItselfEndsTheListing) {
    server.on(searchPath, [](const FakeRequest& request) {
        const std::string token = continuationOf(request);
        if (token == "p2") {
            return FakeAnswer::json(searchContinuation(numberedHits("s", 2, 2), "p2"));
        }
        if (token == "q2") {
            return FakeAnswer::json(searchContinuation(numberedHits("t", 2, 3)));
        }
        const bool other = bodyOf(request)["query"] == "autre";
        return FakeAnswer::json(
            searchAnswer(numberedHits(other ? "t" : "s", 0, 2), other ? "q2" : "p2"));
    });

    ASSERT_TRUE(runToEnd(youtube.searchVideos("tarte")).value);
    EXPECT_EQ(idsOf(*runToEnd(youtube.getNextSearchPage()).value), numbered("s", 2, 2));
    EXPECT_FALSE(youtube.hasMoreSearchResults());

    ASSERT_TRUE(runToEnd(youtube.searchVideos("autre")).value);
    EXPECT_TRUE(youtube.hasMoreSearchResults()) << "a new search starts a new listing";
    EXPECT_EQ(idsOf(*runToEnd(youtube.getNextSearchPage()).value), numbered("t", 2, 3));
    EXPECT_FALSE(youtube.hasMoreSearchResults());
    EXPECT_EQ(continuationRequests(), 2);
}

TEST_F(YoutubeServiceSearchTest, AFailedPageIsAskedAgainWithItsToken) {
    auto answers = std::make_shared<QList<FakeAnswer>>(QList<FakeAnswer>{
        FakeAnswer::json("{}", 503), FakeAnswer::json("{}", 503), FakeAnswer::json("{}", 403),
        FakeAnswer::json(searchContinuation(numberedHits("s", 2, 2)))});
    server.on(searchPath, [answers](const FakeRequest& request) {
        if (continuationOf(request).empty()) {
            return FakeAnswer::json(searchAnswer(numberedHits("s", 0, 2), "p2"));
        }
        return answers->takeFirst();
    });
    ASSERT_TRUE(runToEnd(youtube.searchVideos("tarte")).value);

    // A passing problem is asked again once, as the first page is.
    const auto passing = runToEnd(youtube.getNextSearchPage());
    ASSERT_TRUE(passing.failure);
    EXPECT_EQ(passing.failure->kind(), FailureKind::transient);
    EXPECT_EQ(continuationRequests(), 2);
    EXPECT_TRUE(youtube.hasMoreSearchResults());

    const auto refused = runToEnd(youtube.getNextSearchPage());
    ASSERT_TRUE(refused.failure);
    EXPECT_EQ(refused.failure->kind(), FailureKind::other);
    EXPECT_EQ(continuationRequests(), 3) << "a refusal is not asked again at once";

    const auto retried = runToEnd(youtube.getNextSearchPage());
    ASSERT_TRUE(retried.value);
    EXPECT_EQ(idsOf(*retried.value), numbered("s", 2, 2));
    for (const FakeRequest& request : server.requests().mid(1)) {
        EXPECT_EQ(continuationOf(request), "p2");
    }
    EXPECT_FALSE(youtube.hasMoreSearchResults());
}

TEST_F(YoutubeServiceSearchTest, APageOfAnEarlierSearchIsDropped) {
    server.on(searchPath, [](const FakeRequest& request) {
        if (continuationOf(request) == "p2") {
            FakeAnswer late = FakeAnswer::json(searchContinuation(numberedHits("s", 2, 2), "p3"));
            late.delay = 200ms;
            return late;
        }
        const bool other = bodyOf(request)["query"] == "autre";
        return FakeAnswer::json(searchAnswer(numberedHits(other ? "t" : "s", 0, 2), "p2"));
    });
    ASSERT_TRUE(runToEnd(youtube.searchVideos("tarte")).value);

    QCoro::Task<QList<VideoItem>> late = youtube.getNextSearchPage();
    ASSERT_TRUE(runToEnd(youtube.searchVideos("autre")).value);
    const auto dropped = runToEnd(std::move(late));
    ASSERT_TRUE(dropped.value);
    EXPECT_TRUE(dropped.value->isEmpty());
    EXPECT_TRUE(youtube.hasMoreSearchResults()) << "the new search keeps its own next page";
}

TEST_F(YoutubeServiceSearchTest, ResultsOfTheYtDlpFallbackHaveNoNextPage) {
    server.on(searchPath, FakeAnswer::json("{}", 403));
    VideoItem video;
    video.id = "ytdlp1";
    fallbackResults = {video};

    const auto found = runToEnd(youtube.searchVideos("tarte"));
    ASSERT_TRUE(found.value);
    EXPECT_EQ(found.value->size(), 1);
    EXPECT_FALSE(youtube.hasMoreSearchResults());
    EXPECT_TRUE(runToEnd(youtube.getNextSearchPage()).value->isEmpty());
    EXPECT_EQ(server.requestCount(searchPath), 1);
}

TEST_F(YoutubeServiceSearchTest, AnAddressOpensItsVideoOrItsChannel) {
    using youtube::YoutubeAddress;
    using Kind = YoutubeAddress::Kind;
    server.on(playerPath, [](const FakeRequest& request) {
        if (bodyOf(request)["videoId"] == "vidWeb00001") {
            return FakeAnswer::json(readFixture("player_web.json"));
        }
        return FakeAnswer::json("{}"); // YouTube's answer to an id it does not know
    });
    server.on(browsePath, [](const FakeRequest& request) {
        if (bodyOf(request)["browseId"] == "UCbois000000000000000001") {
            return FakeAnswer::json(readFixture("channel_page.json"));
        }
        return FakeAnswer::json(R"({"error":{"code":400,"status":"INVALID_ARGUMENT"}})", 400);
    });
    server.on(resolvePath, [](const FakeRequest& request) {
        if (bodyOf(request)["url"] == "https://www.youtube.com/@atelierbois") {
            return FakeAnswer::json(R"({"endpoint":{"browseEndpoint":{
                "browseId":"UCbois000000000000000001","canonicalBaseUrl":"/@atelierbois"}}})");
        }
        return FakeAnswer::json(
            R"({"error":{"code":404,"message":"Requested entity was not found.",
                "status":"NOT_FOUND"}})",
            404);
    });

    const auto video = runToEnd(youtube.openAddress({Kind::video, "vidWeb00001"}));
    ASSERT_TRUE(video.value) << video.failure->message().toStdString();
    const auto* item = std::get_if<VideoItem>(&*video.value);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->title, "Balade en forêt");
    EXPECT_EQ(item->thumbnailUrl, server.baseUrl().toString() + "/vi/vidWeb00001/hqdefault.jpg");

    const auto named =
        runToEnd(youtube.openAddress({Kind::channelName, "https://www.youtube.com/@atelierbois"}));
    ASSERT_TRUE(named.value) << named.failure->message().toStdString();
    const auto* channel = std::get_if<SubscriptionChannel>(&*named.value);
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->title, "Atelier Bois");
    EXPECT_EQ(bodyOf(server.requests().last())["browseId"], "UCbois000000000000000001");

    const auto byId = runToEnd(youtube.openAddress({Kind::channel, "UCbois000000000000000001"}));
    ASSERT_TRUE(byId.value);
    EXPECT_EQ(std::get<SubscriptionChannel>(*byId.value).title, "Atelier Bois");

    const struct {
        YoutubeAddress address;
        QString message;
        bool asksYoutube;
    } refused[] = {
        {{Kind::video, "abc"}, "Cette vidéo n’existe pas ou a été supprimée.", false},
        {{Kind::video, "supprimee01"}, "Cette vidéo n’existe pas ou a été supprimée.", true},
        {{Kind::channel, "UCcourt"}, "Cette chaîne n’existe pas.", false},
        {{Kind::channel, "UCinconnu000000000000001"}, "Cette chaîne n’existe pas.", true},
        {{Kind::channelName, "https://www.youtube.com/@personne"},
         "Cette chaîne n’existe pas.",
         true},
    };
    for (const auto& c : refused) {
        const qsizetype before = server.requests().size();
        const auto outcome = runToEnd(youtube.openAddress(c.address));
        ASSERT_TRUE(outcome.failure) << c.address.value.toStdString();
        EXPECT_EQ(outcome.failure->kind(), FailureKind::unavailable)
            << c.address.value.toStdString();
        EXPECT_EQ(outcome.failure->message(), c.message) << c.address.value.toStdString();
        EXPECT_EQ(server.requests().size() > before, c.asksYoutube)
            << c.address.value.toStdString();
    }
}
