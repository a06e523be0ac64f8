#include "core/failure.h"
#include "core/log.h"
#include "fakes/fake_web_server.h"
#include "services/youtube/youtube_service.h"
#include "support/qt_printers.h"
#include "support/task_outcome.h"
#include "youtube/youtube_fixtures.h"

#include <QQueue>
#include <QTimer>
#include <gtest/gtest.h>

using namespace mirelo;
using namespace mirelo::test;
using namespace std::chrono_literals;

namespace {

const QString searchPath = QStringLiteral("/youtubei/v1/search");
const QString browsePath = QStringLiteral("/youtubei/v1/browse");
const QString reelPath = QStringLiteral("/youtubei/v1/reel/reel_item_watch");
const QString channel = QStringLiteral("UCbois0000000000000000001");

VideoItem fallbackVideo(int n) {
    VideoItem video;
    video.id = QStringLiteral("ytdlp%1").arg(n);
    video.title = QStringLiteral("Secours %1").arg(n);
    return video;
}

FakeAnswer dropped() {
    FakeAnswer answer;
    answer.dropConnection = true;
    return answer;
}

FakeAnswer slow() {
    FakeAnswer answer = FakeAnswer::json("{}");
    answer.delay = 5s;
    return answer;
}

class YoutubeServiceTest : public ::testing::Test {
protected:
    YoutubeServiceOptions options() {
        YoutubeServiceOptions options;
        options.endpoints = endpointsOf(server);
        options.requestTimeLimit = 10s;
        options.searchRetryDelay = 1ms;
        options.fallbackSearch = [this](QString query) -> QCoro::Task<QList<VideoItem>> {
            fallbackQueries.append(query);
            co_return QList<VideoItem>(fallbackResults);
        };
        options.channelMetadata = [this](QString id,
                                         QObject*) -> QCoro::Task<std::optional<ChannelDetails>> {
            metadataRequests.append(id);
            co_return std::optional<ChannelDetails>(metadata);
        };
        return options;
    }

    // The search path answers with `answers` in turn, the last one for every later request.
    void answerSearchWith(QList<FakeAnswer> answers) {
        auto queue = std::make_shared<QQueue<FakeAnswer>>();
        for (const FakeAnswer& answer : answers) {
            queue->enqueue(answer);
        }
        server.on(searchPath, [queue](const FakeRequest&) {
            return queue->size() > 1 ? queue->dequeue() : queue->head();
        });
    }

    FakeWebServer server;
    QStringList fallbackQueries;
    QList<VideoItem> fallbackResults;
    QStringList metadataRequests;
    std::optional<ChannelDetails> metadata;
    YoutubeService youtube{options()};
};

} // namespace

TEST_F(YoutubeServiceTest, AQueryOfSpacesAsksNothing) {
    const auto outcome = runToEnd(youtube.searchVideos("   "));
    ASSERT_TRUE(outcome.value);
    EXPECT_TRUE(outcome.value->isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(fallbackQueries.isEmpty());
}

TEST_F(YoutubeServiceTest, SearchResultsBecomeVideoRecords) {
    answerSearchWith({FakeAnswer::json(readFixture("search_page.json"))});

    const auto outcome = runToEnd(youtube.searchVideos("  tarte  "));

    ASSERT_TRUE(outcome.value);
    ASSERT_EQ(outcome.value->size(), 3);
    const VideoItem& video = outcome.value->first();
    EXPECT_EQ(video.id, "vid00000001");
    EXPECT_EQ(video.thumbnailUrl, server.baseUrl().toString() + "/vi/vid00000001/hqdefault.jpg");
    EXPECT_EQ(video.channelId, "UCcuisine0000000000000001");
    EXPECT_EQ(video.viewCount, 390201);
    EXPECT_FALSE(video.likeCount);
    EXPECT_FALSE(video.commentCount);
    EXPECT_EQ(bodyOf(server.requests().first())["query"], "tarte");
}

TEST_F(YoutubeServiceTest, SearchRetriesOnceOnPassingFailuresThenFallsBackOnYtDlp) {
    struct Case {
        const char* name;
        QList<FakeAnswer> answers;
        int fallbackVideos;
        int expectedRequests;
        int expectedFallbacks;
        std::optional<FailureKind> expectedFailure; // nothing: videos are returned
        int expectedVideos;
    };
    const FakeAnswer page = FakeAnswer::json(readFixture("search_page.json"));
    const QList<Case> cases = {
        {"network twice, fallback finds 5", {dropped()}, 5, 2, 1, std::nullopt, 5},
        {"network twice, fallback finds none", {dropped()}, 0, 2, 1, FailureKind::network, 0},
        {"timeout then success", {slow(), page}, 0, 2, 0, std::nullopt, 3},
        {"transient then success", {FakeAnswer::json("{}", 500), page}, 0, 2, 0, std::nullopt, 3},
        {"request limit is not retried", {FakeAnswer::json("{}", 429)}, 2, 1, 1, std::nullopt, 2},
        {"request limit without fallback",
         {FakeAnswer::json("{}", 429)},
         0,
         1,
         1,
         FailureKind::requestLimit,
         0},
        {"unreadable answer is not retried",
         {FakeAnswer::json("{\"contents")},
         0,
         1,
         1,
         FailureKind::fatal,
         0},
        {"an empty result list stands",
         {FakeAnswer::json(R"({"contents":{"sectionListRenderer":
                                             {"contents":[]}}})")},
         5,
         1,
         0,
         std::nullopt,
         0},
    };
    for (const Case& c : cases) {
        YoutubeServiceOptions caseOptions = options();
        if (c.answers.first().delay > 0ms) {
            caseOptions.requestTimeLimit = 100ms;
        }
        YoutubeService service(caseOptions);
        answerSearchWith(c.answers);
        fallbackResults.clear();
        for (int n = 0; n < c.fallbackVideos; ++n) {
            fallbackResults.append(fallbackVideo(n));
        }
        fallbackQueries.clear();
        const int before = server.requestCount(searchPath);

        const auto outcome = runToEnd(service.searchVideos("test"));

        EXPECT_EQ(server.requestCount(searchPath) - before, c.expectedRequests) << c.name;
        EXPECT_EQ(fallbackQueries.size(), c.expectedFallbacks) << c.name;
        if (c.expectedFailure) {
            ASSERT_TRUE(outcome.failure) << c.name;
            EXPECT_EQ(outcome.failure->kind(), *c.expectedFailure) << c.name;
        } else {
            ASSERT_TRUE(outcome.value)
                << c.name << ": " << outcome.failure->message().toStdString();
            EXPECT_EQ(outcome.value->size(), c.expectedVideos) << c.name;
        }
    }
}

TEST_F(YoutubeServiceTest, TheMuxedStreamIsTheHighestThenTheRichest) {
    server.on(reelPath, FakeAnswer::json(readFixture("player_android.json")));
    const auto outcome = runToEnd(youtube.getPlayableMuxedUrl("vidMuxed001"));
    ASSERT_TRUE(outcome.value);
    EXPECT_EQ(*outcome.value, "https://media.example/360-700k");

    server.on(reelPath, FakeAnswer::json(R"({"playerResponse":{"playabilityStatus":{"status":"OK"},
        "streamingData":{"formats":[],"adaptiveFormats":[{"itag":137}]}}})"));
    const auto none = runToEnd(youtube.getPlayableMuxedUrl("vidMuxed001"));
    ASSERT_TRUE(none.failure);
    EXPECT_EQ(none.failure->message(), "Aucun flux audio + vidéo compatible n’est disponible.");
}

TEST_F(YoutubeServiceTest, UploadsPagesOf29EndTheListAndPagesOf30AskForMore) {
    for (const int size : {29, 30}) {
        YoutubeService service(options());
        server.on(browsePath, [size](const FakeRequest& request) {
            if (bodyOf(request).contains("continuation")) {
                return FakeAnswer::json(uploadsContinuation(uploadItems("m", 100, 7, "")));
            }
            return FakeAnswer::json(uploadsTab(channel, uploadItems("n", 0, size, "page-2")));
        });
        Log::Capture log;
        const int before = server.requestCount(browsePath);

        const auto first =
            runToEnd(service.getChannelUploadsPage(channel, ChannelUploadSort::newest));
        ASSERT_TRUE(first.value) << size;
        EXPECT_EQ(first.value->videos.size(), size);
        EXPECT_EQ(first.value->hasMore, size == 30);
        EXPECT_TRUE(log.contains(
            QStringLiteral(
                "[CHANNEL-VIDEOS][18.7.20] channel=%1 sort=newest pageVideos=%2 hasMore=%3")
                .arg(channel)
                .arg(size)
                .arg(size == 30 ? "true" : "false")));

        const auto second =
            runToEnd(service.getChannelUploadsPage(channel, ChannelUploadSort::newest));
        ASSERT_TRUE(second.value) << size;
        EXPECT_EQ(server.requestCount(browsePath) - before, size == 30 ? 2 : 1) << size;
        EXPECT_EQ(second.value->videos.size(), size == 30 ? 7 : 0) << size;
        EXPECT_FALSE(second.value->hasMore) << size;

        const auto third =
            runToEnd(service.getChannelUploadsPage(channel, ChannelUploadSort::newest));
        ASSERT_TRUE(third.value);
        EXPECT_TRUE(third.value->videos.isEmpty());
        EXPECT_EQ(server.requestCount(browsePath) - before, size == 30 ? 2 : 1) << size;
    }
}

TEST_F(YoutubeServiceTest, AnotherSortOrAResetRestartsTheListing) {
    server.on(browsePath, [](const FakeRequest& request) {
        const std::string token = bodyOf(request).value("continuation", "");
        if (token == "sort-oldest") {
            return FakeAnswer::json(uploadsContinuation(uploadItems("o", 0, 30, "o-2"), true));
        }
        if (!token.empty()) {
            return FakeAnswer::json(uploadsContinuation(uploadItems("n", 30, 30, "n-3")));
        }
        return FakeAnswer::json(uploadsTab(channel, uploadItems("n", 0, 30, "n-2")));
    });
    auto page = [&](ChannelUploadSort sort, bool reset = false) {
        return runToEnd(youtube.getChannelUploadsPage(channel, sort, reset))
            .value->videos.first()
            .id;
    };

    EXPECT_EQ(page(ChannelUploadSort::newest), "n0");
    EXPECT_EQ(page(ChannelUploadSort::newest), "n30");
    EXPECT_EQ(page(ChannelUploadSort::oldest), "o0");
    EXPECT_EQ(bodyOf(server.requests().last())["continuation"], "sort-oldest");
    EXPECT_EQ(page(ChannelUploadSort::newest), "n0");
    EXPECT_EQ(page(ChannelUploadSort::newest, true), "n0");
    EXPECT_EQ(page(ChannelUploadSort::newest), "n30");
}

TEST_F(YoutubeServiceTest, AFailedPageLeavesThePagingStateAsItWas) {
    auto failNext = std::make_shared<bool>(true);
    server.on(browsePath, [failNext](const FakeRequest& request) {
        if (bodyOf(request).contains("continuation")) {
            if (*failNext) {
                *failNext = false;
                return FakeAnswer::json("{}", 500);
            }
            return FakeAnswer::json(uploadsContinuation(uploadItems("n", 30, 3, "")));
        }
        return FakeAnswer::json(uploadsTab(channel, uploadItems("n", 0, 30, "n-2")));
    });

    ASSERT_TRUE(runToEnd(youtube.getChannelUploadsPage(channel, ChannelUploadSort::newest)).value);
    const auto failed = runToEnd(youtube.getChannelUploadsPage(channel, ChannelUploadSort::newest));
    ASSERT_TRUE(failed.failure);
    EXPECT_EQ(failed.failure->kind(), FailureKind::transient);
    const auto retried =
        runToEnd(youtube.getChannelUploadsPage(channel, ChannelUploadSort::newest));
    ASSERT_TRUE(retried.value);
    EXPECT_EQ(retried.value->videos.first().id, "n30");
    EXPECT_EQ(bodyOf(server.requests().last())["continuation"], "n-2");

    const auto blank = runToEnd(youtube.getChannelUploadsPage("  ", ChannelUploadSort::newest));
    ASSERT_TRUE(blank.value);
    EXPECT_TRUE(blank.value->videos.isEmpty());
    EXPECT_FALSE(blank.value->hasMore);
}

TEST_F(YoutubeServiceTest, PublicDetailsWithoutAboutPageKeepTheChannelAndTheYtDlpStatistics) {
    server.on(browsePath, [](const FakeRequest& request) {
        if (bodyOf(request).contains("continuation")) {
            return FakeAnswer::json("{}", 503);
        }
        return FakeAnswer::json(readFixture("channel_page.json"));
    });
    ChannelDetails ytDlp;
    ytDlp.id = channel;
    ytDlp.title = "Titre yt-dlp";
    ytDlp.description = "Description yt-dlp";
    ytDlp.viewCount = 5000000;
    ytDlp.subscriberCount = 1234567;
    ytDlp.videoCount = 258;
    metadata = ytDlp;
    Log::Capture log;

    const auto outcome = runToEnd(youtube.getPublicChannelDetails(channel));

    ASSERT_TRUE(outcome.value);
    const ChannelDetails& details = *outcome.value;
    EXPECT_EQ(details.title, "Atelier Bois");
    EXPECT_EQ(details.thumbnailUrl, "https://yt3.googleusercontent.com/bois=s160");
    EXPECT_EQ(details.description, "Description yt-dlp");
    EXPECT_EQ(details.subscriberCount, 1200000);
    EXPECT_FALSE(details.hiddenSubscriberCount);
    EXPECT_EQ(details.viewCount, 5000000);
    EXPECT_EQ(details.videoCount, 258);
    EXPECT_EQ(metadataRequests, QStringList{channel});
    EXPECT_TRUE(log.contains("[CHANNEL-PUBLIC][18.5.2] About indisponible: "));
    EXPECT_TRUE(log.contains(QStringLiteral("[CHANNEL-META][18.5.2] id=%1 subs=1200000 "
                                            "views=5000000 videos=258 date=NA")
                                 .arg(channel)));
}

TEST_F(YoutubeServiceTest, PublicDetailsWithNothingFromTheWebStillAnswer) {
    server.on(browsePath, FakeAnswer::json("{}", 500));
    Log::Capture log;

    const auto outcome = runToEnd(youtube.getPublicChannelDetails(channel));

    ASSERT_TRUE(outcome.value);
    EXPECT_EQ(outcome.value->id, channel);
    EXPECT_EQ(outcome.value->title, "");
    EXPECT_TRUE(outcome.value->hiddenSubscriberCount);
    EXPECT_TRUE(log.contains("[CHANNEL-PUBLIC][18.5.2] Channel.get échoué: "));
    EXPECT_TRUE(log.contains(QStringLiteral("[CHANNEL-META][18.5.2] id=%1 subs=NA views=NA "
                                            "videos=NA date=NA")
                                 .arg(channel)));
}

TEST(YoutubeServiceMergeTest, WebValuesWinAndYtDlpFillsTheGaps) {
    ChannelDetails web;
    web.id = "UCweb";
    web.title = "  ";
    web.thumbnailUrl = "https://web/logo";
    web.viewCount = 10;
    ChannelDetails ytDlp;
    ytDlp.id = "UCytdlp";
    ytDlp.title = "Titre";
    ytDlp.description = "Description";
    ytDlp.thumbnailUrl = "https://ytdlp/logo";
    ytDlp.viewCount = 99;
    ytDlp.videoCount = 7;
    ytDlp.country = "FR";

    const ChannelDetails merged = YoutubeService::_mergeChannelDetails(web, ytDlp);
    EXPECT_EQ(merged.id, "UCweb");
    EXPECT_EQ(merged.title, "Titre");
    EXPECT_EQ(merged.description, "Description");
    EXPECT_EQ(merged.thumbnailUrl, "https://web/logo");
    EXPECT_EQ(merged.viewCount, 10);
    EXPECT_EQ(merged.videoCount, 7);
    EXPECT_EQ(merged.country, "FR");
    EXPECT_TRUE(merged.hiddenSubscriberCount);

    ytDlp.subscriberCount = 5;
    EXPECT_FALSE(YoutubeService::_mergeChannelDetails(web, ytDlp).hiddenSubscriberCount);
    EXPECT_EQ(YoutubeService::_mergeChannelDetails(web, std::nullopt), web);
}

TEST_F(YoutubeServiceTest, ChannelPreviewDetailsNeverFail) {
    server.on(browsePath, FakeAnswer::json(readFixture("channel_page_old.json")));
    const auto found = runToEnd(youtube.getChannelPreviewDetails(" UCvieux000000000000000001 "));
    ASSERT_TRUE(found.value && *found.value);
    const ChannelDetails& details = **found.value;
    EXPECT_EQ(details.title, "Vieille Chaîne");
    EXPECT_EQ(details.subscriberCount, 8840);
    EXPECT_FALSE(details.hiddenSubscriberCount);
    EXPECT_EQ(details.description, "");
    EXPECT_FALSE(details.viewCount);

    server.on(browsePath, FakeAnswer::json("{}", 429));
    const auto failed = runToEnd(youtube.getChannelPreviewDetails("UCvieux000000000000000001"));
    ASSERT_TRUE(failed.value);
    EXPECT_FALSE(*failed.value);
}

TEST_F(YoutubeServiceTest, AServiceGoneWhileSearchingEndsItsSearchWithAFailure) {
    answerSearchWith({slow()});
    auto service = std::make_unique<YoutubeService>(options());
    auto task = service->searchVideos("test");
    QTimer::singleShot(20ms, [&] { service.reset(); });

    const auto outcome = runToEnd(std::move(task));

    ASSERT_TRUE(outcome.failure);
    EXPECT_EQ(outcome.failure->kind(), FailureKind::other);
    EXPECT_TRUE(fallbackQueries.isEmpty());
}
