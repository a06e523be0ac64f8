/*
 * Drives the YouTube account client against a fake Google server and checks what it reads, what it
 * sends and how it fails. The error parser, the error messages and the duration and thumbnail
 * readers are called directly with tables of cases; the other tests start from a signed-in harness
 * and pass its token with the calls. Such a test fills the fake's data or replaces the answer of a
 * path, runs the call to its end, then compares the result, and often the recorded requests too.
 * The fake therefore has to be set up before the call, which blocks until it is over. The two
 * tests built on recorded answers skip themselves when their marker file is not on disk.
 */
#include "core/log.h"
#include "google/google_harness.h"
#include "services/google/youtube_account_service.h"
#include "services/google/youtube_api_error.h"
#include "support/eventually.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace mirelo;
using namespace mirelo::test;
using namespace std::chrono_literals;

namespace {

using Query = QList<QPair<QString, QString>>;

// Decodes the values so that tests can compare with plain text such as "snippet,contentDetails".
// The list keeps the order of the parameters and any repeated name, so comparing a whole Query
// also fixes the order in which they are sent.
Query queryOf(const FakeRequest& request) {
    return request.query.queryItems(QUrl::FullyDecoded);
}

// Every batch of a channel's stream, or the failure that ended it after them.
struct Streamed {
    QList<QList<VideoItem>> batches;
    // Empty when the stream ended normally. Batches received before a failure stay in `batches`,
    // so a test can check both.
    std::optional<Failure> failure;
};

// Drains a stream into plain data that a test can inspect. The generator is taken by value so that
// the coroutine's own frame keeps it alive while suspended; a reference could outlive the
// temporary it was bound to.
QCoro::Task<Streamed> collect(QCoro::AsyncGenerator<QList<VideoItem>> stream) {
    Streamed streamed;
    try {
        // Awaits the first batch and each following one, so a failure thrown inside the generator
        // surfaces here, within the try block.
        QCORO_FOREACH(const QList<VideoItem>& batch, stream) {
            streamed.batches.append(batch);
        }
    } catch (const Failure& failure) {
        // Only a Failure becomes data. An exception of another type leaves the task and reaches
        // the test through the wait.
        streamed.failure = failure;
    }
    co_return streamed;
}

// Keeps the order of the videos, so comparing the result with a list checks order as well as
// content.
QStringList idsOf(const QList<VideoItem>& videos) {
    QStringList ids;
    for (const VideoItem& video : videos) {
        ids.append(video.id);
    }
    return ids;
}

// A signed-in user and the account client of a screen, against the fake Google.
struct AccountHarness {
    // Signs in once the members are built. A failed sign-in leaves the token empty instead of
    // stopping the test, so a test that depends on a real token has to check for that itself.
    AccountHarness() {
        const auto session = harness.signIn();
        token = session.value ? session.value->accessToken : QString();
    }

    Outcome<QList<SubscriptionChannel>> subscriptions() {
        return runToEnd(account.fetchSubscriptions(token));
    }
    // Runs the event loop until the stream has ended or failed, then gives everything it
    // delivered. A test that needs to stop after one batch has to iterate by hand instead.
    Streamed stream(const QString& channelId) {
        return QCoro::waitFor(collect(account.streamAllVideosForChannel(token, channelId)));
    }
    Outcome<std::optional<ChannelDetails>> details(const QString& channelId) {
        return runToEnd(account.fetchChannelDetails(token, channelId));
    }

    // Must stay declared before `google` and `account`: members are built in declaration order,
    // and both initializers read from the harness.
    GoogleHarness harness;
    FakeGoogle& google = harness.google;
    YoutubeAccountService account{harness.google.endpoints()};
    // Passed explicitly to each call. A test that obtains another token during its run has to
    // store it here for the later calls to use it.
    QString token;
};

} // namespace

TEST(YoutubeApiError, ReadsTheReasonAndMessageOfAnErrorAnswer) {
    struct Case {
        QString body;
        _YoutubeApiError expected;
    };
    // The first entry of `errors` decides when it is an object: its own message wins over the top
    // one, and a missing or non-text reason gives "unknown" even if `details` has one, as with
    // reason 7 beside "X". Only when that entry is absent or not an object does the first
    // non-empty reason in `details` count. A body without an `error` object becomes the message as
    // a whole.
    const Case cases[] = {
        {R"({"error":{"message":"top","errors":[{"reason":"quotaExceeded","message":"own"}]}})",
         {"quotaExceeded", "own"}},
        {R"({"error":{"message":"top","errors":[{"reason":"quotaExceeded"}]}})",
         {"quotaExceeded", "top"}},
        {R"({"error":{"message":"top","errors":[{"message":"own"}]}})", {"unknown", "own"}},
        {R"({"error":{"message":"top","errors":[{"reason":7}],"details":[{"reason":"X"}]}})",
         {"unknown", "top"}},
        {R"({"error":{"message":"top","errors":[],"details":[{"@type":"Help"},{"reason":""},
            {"reason":"SERVICE_DISABLED"}]}})",
         {"SERVICE_DISABLED", "top"}},
        {R"({"error":{"message":"top","errors":["text"],"details":[{"reason":"R"}]}})",
         {"R", "top"}},
        {R"({"error":{"details":[{"reason":5}]}})", {"unknown", ""}},
        {R"({"error":{"code":403}})", {"unknown", ""}},
        {R"({"error":"invalid_request","error_description":"Invalid Credentials"})",
         {"unknown", R"({"error":"invalid_request","error_description":"Invalid Credentials"})"}},
        {"<html>Service Unavailable</html>", {"unknown", "<html>Service Unavailable</html>"}},
        {"", {"unknown", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        EXPECT_EQ(_parseApiError(c.body), c.expected);
    }
}

TEST(YoutubeApiError, TellsWhatToFixByStatusAndReason) {
    const QString closed = "Le compte ou la chaîne YouTube associée est fermé(e).";
    const QString suspended = "YouTube indique que la chaîne associée au compte est suspendue.";
    const QString disabled = "YouTube Data API v3 est désactivée pour ce projet Google Cloud.";
    const QString quota = "Le quota YouTube Data API du projet est temporairement épuisé.";
    // Special messages need both status 403 and the exact reason: "QuotaExceeded" with a capital
    // gets the general 403 text, and quotaExceeded with status 400 gets the general text for other
    // statuses.
    const struct {
        int status;
        QString reason;
        QString message;
    } cases[] = {
        {403, "insufficientPermissions",
         "Google a accepté la connexion, mais le jeton OAuth ne contient pas la permission "
         "YouTube nécessaire (youtube.readonly). Ajoute ce scope dans Google Auth Platform > "
         "Accès aux données, puis déconnecte et reconnecte le compte dans l’application."},
        {403, "accessNotConfigured", disabled},
        {403, "serviceDisabled", disabled},
        {403, "apiDisabled", disabled},
        {403, "quotaExceeded", quota},
        {403, "dailyLimitExceeded", quota},
        {403, "accountClosed", closed},
        {403, "authenticatedUserAccountClosed", closed},
        {403, "accountSuspended", suspended},
        {403, "authenticatedUserAccountSuspended", suspended},
        {403, "subscriptionForbidden",
         "Google a authentifié le compte, mais YouTube refuse l’accès aux abonnements pour ce "
         "compte."},
        {403, "QuotaExceeded",
         "YouTube Data API refuse la requête (403, raison: QuotaExceeded). m %1"},
        {403, "forbidden", "YouTube Data API refuse la requête (403, raison: forbidden). m %1"},
        {400, "quotaExceeded", "YouTube Data API 400 (raison: quotaExceeded): m %1"},
        {500, "unknown", "YouTube Data API 500 (raison: unknown): m %1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason.toStdString());
        // The server's message holds a literal %1 to prove that it is inserted as plain text.
        // Chained QString::arg calls would take that marker for a placeholder and put a later
        // argument in its place.
        EXPECT_EQ(_friendlyErrorMessage(c.status, {c.reason, "m %1"}), c.message);
    }
}

TEST(YoutubeAccountService, ReadsDurationsAndThumbnails) {
    // Days count as 24 hours, so P1DT1S is 86400 s + 1 s = 86401000 ms. Fractions are rounded to
    // the nearest millisecond: 0.0005 s is 0.5 ms and gives 1, while 59.9994 s is 59999.4 ms and
    // gives 59999. Units must come in order and once each, and only seconds may have a fraction,
    // with digits on both sides of the point. Weeks, years, non-ASCII digits, a trailing newline
    // and a number too large to hold are refused.
    const struct {
        QString text;
        std::optional<qint64> milliseconds;
    } durations[] = {
        {"PT1H2M3.5S", 3723500},
        {"P1DT1S", 86401000},
        {"PT21M3S", 1263000},
        {"PT0S", 0},
        {"P0D", 0},
        {"PT0.0005S", 1},
        {"PT59.9994S", 59999},
        {"P1W", {}},
        {"P1Y", {}},
        {"PT1H ", {}},
        {"pt1h", {}},
        {"PT-1S", {}},
        {"", {}},
        {"PT1.S", {}},
        {"P99999999999999999999D", {}},
        {"P", 0},
        {"PT", 0},
        {"P1DT", 86400000},
        {"PT1H1S", 3601000},
        {"PT1M1H", {}},
        {"PT1S1M", {}},
        {"P1D1D", {}},
        {"PT1.5M", {}},
        {"PT.5S", {}},
        {"PT1H\n", {}},
        {"PT\u0661S", {}},
        {"1D", {}},
    };
    for (const auto& c : durations) {
        SCOPED_TRACE(c.text.toStdString());
        const auto parsed = YoutubeAccountService::_parseIso8601Duration(c.text);
        // Compares optionals rather than bare counts, so that a refused text stays distinct from a
        // length of zero: "P" reads as 0 ms, but the empty text reads as nothing.
        EXPECT_EQ(parsed ? std::optional<qint64>(parsed->count()) : std::nullopt, c.milliseconds);
    }
    // The largest usable size wins. An entry of the wrong shape is passed over for the next
    // smaller one: a `standard` whose url is 7 gives way to `medium`, and a `high` that is plain
    // text gives way to `default`. With nothing usable, or when the value is not an object, the
    // url is empty.
    const struct {
        const char* thumbnails;
        QString url;
    } thumbnails[] = {
        {R"({"default":{"url":"d"},"high":{"url":"h"},"maxres":{"url":"m"}})", "m"},
        {R"({"default":{"url":"d"},"medium":{"url":"me"},"standard":{"url":7}})", "me"},
        {R"({"default":{"url":"d"},"high":"h"})", "d"},
        {R"({"default":{}})", ""},
        {R"({})", ""},
        {R"(["x"])", ""},
    };
    for (const auto& c : thumbnails) {
        SCOPED_TRACE(c.thumbnails);
        EXPECT_EQ(YoutubeAccountService::_bestThumbnailUrl(Json::parse(c.thumbnails)), c.url);
    }
}

TEST(YoutubeAccountService, PagesThroughEverySubscriptionInTheApisOrder) {
    AccountHarness h;
    // With 50 entries to a page, 120 subscriptions make pages of 50, 50 and 20, so that both a
    // full middle page and a partial last one are read. The padded number gives ids of 24
    // characters.
    for (int i = 0; i < 120; ++i) {
        h.google.subscriptions.append(FakeGoogle::subscriptionItem(
            QStringLiteral("UC%1").arg(i, 22, 10, QLatin1Char('0')),
            QStringLiteral("Chaîne %1").arg(i, 3, 10, QLatin1Char('0')),
            QStringLiteral("Description %1").arg(i)));
    }

    const auto outcome = h.subscriptions();

    ASSERT_TRUE(outcome.value);
    ASSERT_EQ(outcome.value->size(), 120);
    EXPECT_EQ(outcome.value->at(0),
              (SubscriptionChannel{"UC0000000000000000000000", "Chaîne 000",
                                   "https://yt3.ggpht.com/UC0000000000000000000000/hqdefault.jpg",
                                   "Description 0"}));
    EXPECT_EQ(outcome.value->at(119).title, "Chaîne 119");
    const QList<FakeRequest> requests = h.google.dataRequests();
    ASSERT_EQ(requests.size(), 3);
    // The first request carries no page token at all, not even an empty one.
    const Query first = {
        {"part", "snippet"}, {"mine", "true"}, {"maxResults", "50"}, {"order", "alphabetical"}};
    EXPECT_EQ(queryOf(requests[0]), first);
    for (int page : {1, 2}) {
        Query next = first;
        // The fake's tokens are made from the offset where the next page begins: 50 for the second
        // request, 100 for the third. The token comes after the unchanged first parameters.
        next.append({"pageToken", FakeGoogle::pageToken(50 * page)});
        EXPECT_EQ(queryOf(requests[page]), next);
    }
    EXPECT_EQ(requests[0].headers.value("authorization"), "Bearer " + h.token.toUtf8());
    EXPECT_EQ(requests[0].headers.value("accept"), "application/json");
}

TEST(YoutubeAccountService, SkipsMalformedSubscriptionsAndStopsOnAnEmptyPageToken) {
    AccountHarness h;
    // Written out by hand because each entry breaks a different part of the shape. An entry is
    // kept when both its title and channel id are text, even an empty title, so A and the last one
    // remain. A description or thumbnail that is unusable or missing just becomes empty.
    Json page = Json::parse(
        R"({"kind":"youtube#SubscriptionListResponse","nextPageToken":"","items":[
            {"snippet":{"title":"A","resourceId":{"channelId":"UCa"},"description":7}},
            {"snippet":{"title":"B","resourceId":{"channelId":5}}},
            {"snippet":{"title":9,"resourceId":{"channelId":"UCc"}}},
            {"snippet":{"title":"D"}},
            {"snippet":"E"},
            "F",
            {"snippet":{"title":"","resourceId":{"channelId":"UCg"},
                        "thumbnails":{"default":{"url":"g"}}}}]})");
    // Gives this same page to every request on the path. If the empty token were followed, the
    // page would come again, so the count of one request below is what shows that paging stopped.
    h.google.server().on("/youtube/v3/subscriptions", FakeAnswer::json(googleJson(page)));

    const auto outcome = h.subscriptions();

    ASSERT_TRUE(outcome.value);
    EXPECT_EQ(*outcome.value,
              (QList<SubscriptionChannel>{{"UCa", "A", "", ""}, {"UCg", "", "g", ""}}));
    EXPECT_EQ(h.google.dataRequests().size(), 1);
}

namespace {

// A channel of the fake Google whose uploads playlist holds `items`, with statistics for
// `videos`.
void addChannel(FakeGoogle& google, const QList<Json>& items, const QList<Json>& videos) {
    // The three inserts form the chain that a stream follows: channel id to uploads playlist,
    // playlist to entries, entry to video. An entry of `items` with no counterpart in `videos`
    // acts as a video that has since been deleted.
    google.channels.insert("UCmirelo", FakeGoogle::channelItem("UCmirelo", "Mirelo", "UUmirelo"));
    google.playlistItems.insert("UUmirelo", items);
    for (const Json& video : videos) {
        google.videos.insert(qs(video["id"].get<std::string>()), video);
    }
}

} // namespace

TEST(YoutubeAccountService, StreamsAChannelPageByPageWithTheVideosStatistics) {
    AccountHarness h;
    QList<Json> items;
    QList<Json> videos;
    // Entry i and video i start out at the same index, and the view count is 1000 + i, so each
    // video can be told apart by its numbers.
    for (int i = 0; i < 53; ++i) {
        const QString id = QStringLiteral("video%1").arg(i, 2, 10, QLatin1Char('0'));
        items.append(FakeGoogle::playlistItem(id, "Vidéo " + id, "Mirelo"));
        videos.append(FakeGoogle::videoItem(id, "PT4M5S", 1000 + i));
    }
    // On the first page: a private and a deleted entry, a video deleted since the playlist was
    // read, one made private, one unlisted and one without a status.
    items[3] = FakeGoogle::hiddenPlaylistItem("video03", "Private video");
    items[4] = FakeGoogle::hiddenPlaylistItem("video04", "Deleted video");
    // From here on `videos` is one position behind `items`: videos[5] is video06, while items[5]
    // is still video05, whose statistics are now gone. Moving this line would make the edits below
    // hit other videos.
    videos.removeAt(5);
    videos[5]["status"]["privacyStatus"] = "private";  // video06
    videos[6]["status"]["privacyStatus"] = "unlisted"; // video07
    videos[7].erase("status");                         // video08
    // Another author's video in the playlist, without the owner's title.
    items[9]["snippet"].erase("videoOwnerChannelTitle");
    // The author comes from the owner's title first, then from the channel title of the entry, and
    // is empty when both are missing. video09 tests the second step and video10 the last.
    items[9]["snippet"]["channelTitle"] = "Invité";
    items[10]["snippet"].erase("videoOwnerChannelTitle");
    items[10]["snippet"].erase("channelTitle");
    // Statistics missing, a date only in the playlist, a duration in a form not accepted.
    videos[9].erase("statistics");                    // video10
    // The upload date normally comes from the video itself; without it the date of the playlist
    // entry is used, which differs here so that the test can tell which one was read.
    videos[10]["snippet"].erase("publishedAt");       // video11
    videos[11]["contentDetails"]["duration"] = "P1W"; // video12
    // The third page holds only entries that cannot be watched.
    items.append(FakeGoogle::hiddenPlaylistItem("video53", "Private video"));
    items.append(FakeGoogle::hiddenPlaylistItem("video54", "Deleted video"));
    items.append(FakeGoogle::hiddenPlaylistItem("video55", "Private video"));
    // The list reaches 53 + 3 + 47 + 1 = 104 entries. The second page holds entries 50 to 99, of
    // which only the first three can be watched, and the third page holds the last four, all
    // hidden.
    for (int i = 0; i < 47; ++i) {
        items.append(
            FakeGoogle::hiddenPlaylistItem(QStringLiteral("gone%1").arg(i), "Deleted video"));
    }
    items.append(FakeGoogle::hiddenPlaylistItem("video99", "Deleted video"));
    addChannel(h.google, items, videos);

    const Streamed streamed = h.stream("UCmirelo");

    ASSERT_FALSE(streamed.failure) << streamed.failure->message().toStdString();
    // Three pages give two batches, because a page with nothing to watch is passed over instead of
    // being delivered as an empty batch.
    ASSERT_EQ(streamed.batches.size(), 2);
    const QStringList firstIds = idsOf(streamed.batches[0]);
    // The four missing ones are the two hidden entries, the deleted video05 and the private
    // video06.
    EXPECT_EQ(firstIds.size(), 50 - 4);
    for (const char* gone : {"video03", "video04", "video05", "video06"}) {
        EXPECT_FALSE(firstIds.contains(gone)) << gone;
    }
    // Only a status that says private removes a video: an unlisted one and one without any status
    // are both delivered.
    EXPECT_TRUE(firstIds.contains("video07") && firstIds.contains("video08"));
    EXPECT_EQ(idsOf(streamed.batches[1]), QStringList({"video50", "video51", "video52"}));

    const VideoItem& first = streamed.batches[0][0];
    EXPECT_EQ(first.title, "Vidéo video00");
    EXPECT_EQ(first.author, "Mirelo");
    EXPECT_EQ(first.thumbnailUrl, "https://i.ytimg.com/vi/video00/sddefault.jpg");
    // PT4M5S is 4 × 60 + 5 = 245 seconds.
    EXPECT_EQ(first.duration, 245000ms);
    EXPECT_EQ(first.channelId, "UCmirelo");
    EXPECT_EQ(first.viewCount, 1000);
    EXPECT_EQ(first.likeCount, 20);
    EXPECT_EQ(first.commentCount, 2);
    EXPECT_EQ(first.description, "Description de Vidéo video00");
    EXPECT_EQ(first.uploadDate, QDateTime(QDate(2023, 5, 10), QTime(22, 30, 48), Qt::UTC));
    const auto byId = [&](const QString& id) {
        for (const VideoItem& video : streamed.batches[0]) {
            if (video.id == id) {
                return video;
            }
        }
        return VideoItem();
    };
    EXPECT_EQ(byId("video09").author, "Invité");
    EXPECT_EQ(byId("video10").author, "");
    EXPECT_EQ(byId("video10").viewCount, std::nullopt);
    // This is the date of the playlist entry, later than the 10 May date that video00 takes from
    // its own answer.
    EXPECT_EQ(byId("video11").uploadDate, QDateTime(QDate(2023, 5, 11), QTime(0, 20, 46), Qt::UTC));
    // A duration that cannot be read leaves the field empty, and the video is still delivered.
    EXPECT_EQ(byId("video12").duration, std::nullopt);

    // channel, then per page a playlist page and a videos request; none for the third page.
    QStringList paths;
    // Keeps just the last part of each path, so the list reads as the sequence of API calls.
    for (const FakeRequest& request : h.google.dataRequests()) {
        paths.append(request.path.section('/', -1));
    }
    EXPECT_EQ(paths, QStringList({"channels", "playlistItems", "videos", "playlistItems", "videos",
                                  "playlistItems"}));
    const QList<FakeRequest> requests = h.google.dataRequests();
    EXPECT_EQ(queryOf(requests[0]), (Query{{"part", "contentDetails"}, {"id", "UCmirelo"}}));
    EXPECT_EQ(queryOf(requests[1]), (Query{{"part", "snippet,contentDetails"},
                                           {"playlistId", "UUmirelo"},
                                           {"maxResults", "50"}}));
    const Query videosQuery = queryOf(requests[2]);
    ASSERT_EQ(videosQuery.size(), 3);
    EXPECT_EQ(videosQuery[0],
              (QPair<QString, QString>{"part", "contentDetails,status,statistics,snippet"}));
    // 48 ids rather than 50: the two hidden entries are dropped before asking. video05 and video06
    // are still asked for, since only the videos answer can show that they are gone or private.
    EXPECT_EQ(videosQuery[1].second.split(',').size(), 48);
    EXPECT_EQ(videosQuery[2], (QPair<QString, QString>{"maxResults", "50"}));
    EXPECT_EQ(queryOf(requests[3]).last().first, "pageToken");
}

TEST(YoutubeAccountService, AStreamNobodyListensToAnyMoreSendsNoFurtherRequest) {
    AccountHarness h;
    QList<Json> items;
    QList<Json> videos;
    for (int i = 0; i < 120; ++i) {
        const QString id = QStringLiteral("v%1").arg(i);
        items.append(FakeGoogle::playlistItem(id, id, "Mirelo"));
        videos.append(FakeGoogle::videoItem(id, "PT1M", i));
    }
    addChannel(h.google, items, videos);

    // Reads one batch and leaves. The generator is a local of this coroutine, so returning
    // destroys it while it is suspended after its first batch, just as a screen would abandon its
    // stream. The closure has to outlive the task, because its captures are used while it runs;
    // the wait below ensures that.
    const auto firstBatchOnly = [&]() -> QCoro::Task<QList<VideoItem>> {
        auto stream = h.account.streamAllVideosForChannel(h.token, "UCmirelo");
        auto batch = co_await stream.begin();
        // Copies the batch because the iterator refers to a value held by the generator, which is
        // gone once this coroutine returns.
        const QList<VideoItem> first = *batch;
        co_return first;
    };
    const QList<VideoItem> first = QCoro::waitFor(firstBatchOnly());

    EXPECT_EQ(first.size(), 50);
    // One request each for the channel, its first playlist page and the statistics of that page.
    // The 70 remaining videos would need more.
    EXPECT_EQ(h.google.dataRequests().size(), 3);
    // Lets events already queued run, so that a request started late would show up in the second
    // count.
    QCoreApplication::processEvents();
    EXPECT_EQ(h.google.dataRequests().size(), 3);
}

TEST(YoutubeAccountService, AChannelWithoutUploadsGivesNothing) {
    AccountHarness h;
    // Built with an empty uploads playlist id. The other channel of the loop is not known to the
    // fake at all, and both must end as an empty stream, not as a failure.
    Json noUploads = FakeGoogle::channelItem("UCempty", "Vide", "");
    h.google.channels.insert("UCempty", noUploads);
    for (const QString channel : {"UCempty", "UCunknown"}) {
        SCOPED_TRACE(channel.toStdString());
        const Streamed streamed = h.stream(channel);
        EXPECT_FALSE(streamed.failure);
        EXPECT_TRUE(streamed.batches.isEmpty());
    }
    // One channel request for each of the two, and no playlist request after it.
    EXPECT_EQ(h.google.dataRequests().size(), 2);
}

TEST(YoutubeAccountService, ReadsAChannelsDetails) {
    AccountHarness h;
    h.google.channels.insert("UCmirelo", FakeGoogle::channelItem("UCmirelo", "Mirelo", "UUmirelo"));
    Json hidden = FakeGoogle::channelItem("UChidden", "Discrète", "UUhidden");
    // Only the flag and the country are changed. The subscriber count must be left out because of
    // the flag, not because the number is missing from the answer.
    hidden["statistics"]["hiddenSubscriberCount"] = true;
    hidden["snippet"].erase("country");
    h.google.channels.insert("UChidden", hidden);
    Json bare = FakeGoogle::channelItem("UCbare", "Sans chiffres", "UUbare");
    bare.erase("statistics");
    // Text that is not a date, which must give no date instead of failing the whole answer.
    bare["snippet"]["publishedAt"] = "hier";
    h.google.channels.insert("UCbare", bare);
    Json odd = FakeGoogle::channelItem("UCodd", "Bizarre", "UUodd");
    // The flag counts only as a JSON boolean. The text "true" reads as not hidden, so the
    // subscriber count is still given. The view count beside it is a fraction, which is cut to 12,
    // not rounded to 13.
    odd["statistics"]["hiddenSubscriberCount"] = "true";
    odd["statistics"]["viewCount"] = 12.9;
    h.google.channels.insert("UCodd", odd);

    const auto details = h.details("UCmirelo");
    // Two levels are checked: the outer value says that the call succeeded, the inner one that the
    // channel exists.
    ASSERT_TRUE(details.value && *details.value);
    ChannelDetails expected;
    expected.id = "UCmirelo";
    expected.title = "Mirelo";
    expected.description = "La chaîne Mirelo";
    expected.thumbnailUrl = "https://yt3.ggpht.com/UCmirelo/hqdefault.jpg";
    expected.publishedAt = QDateTime(QDate(2007, 8, 23), QTime(0, 34, 43), Qt::UTC);
    expected.viewCount = 214141263;
    expected.subscriberCount = 2290000;
    expected.hiddenSubscriberCount = false;
    expected.videoCount = 5798;
    expected.country = "FR";
    EXPECT_EQ(**details.value, expected);
    EXPECT_EQ(queryOf(h.google.dataRequests().last()),
              (Query{{"part", "snippet,statistics"}, {"id", "UCmirelo"}}));

    const auto hiddenDetails = h.details("UChidden");
    EXPECT_EQ((*hiddenDetails.value)->subscriberCount, std::nullopt);
    EXPECT_TRUE((*hiddenDetails.value)->hiddenSubscriberCount);
    EXPECT_EQ((*hiddenDetails.value)->country, std::nullopt);

    const auto bareDetails = h.details("UCbare");
    EXPECT_FALSE((*bareDetails.value)->hiddenSubscriberCount);
    EXPECT_EQ((*bareDetails.value)->viewCount, std::nullopt);
    EXPECT_EQ((*bareDetails.value)->subscriberCount, std::nullopt);
    EXPECT_EQ((*bareDetails.value)->publishedAt, std::nullopt);

    const auto oddDetails = h.details("UCodd");
    EXPECT_FALSE((*oddDetails.value)->hiddenSubscriberCount);
    EXPECT_EQ((*oddDetails.value)->subscriberCount, 2290000);
    EXPECT_EQ((*oddDetails.value)->viewCount, 12);

    const auto unknown = h.details("UCnobody");
    ASSERT_TRUE(unknown.value);
    // A channel that does not exist is a successful call with nothing inside, so callers can tell
    // it from a failed request.
    EXPECT_EQ(*unknown.value, std::nullopt);
}

TEST(YoutubeAccountService, EveryFailedAnswerEndsWithTheMessageToShow) {
    struct Case {
        const char* name;
        FakeAnswer answer;
        QString message;
        // Text expected somewhere in the log. An empty one means that the log is not checked for
        // this case.
        QString logged;
    };
    const auto error403 = [](const QString& reason) {
        return FakeAnswer::json(FakeGoogle::errorBody(403, reason, "Refused for " + reason), 403);
    };
    // The byte E8 is "è" in Latin-1 but is not valid UTF-8 in this place, so the expected message
    // comes out right only if the charset of the answer is respected.
    FakeAnswer latin1 = FakeAnswer::json("Probl\xe8me", 502);
    latin1.contentType = "text/plain; charset=ISO-8859-1";
    const Case cases[] = {
        {"401",
         FakeAnswer::json(FakeGoogle::errorBody(401, "authError", "Invalid Credentials"), 401),
         "La session Google a expiré. Déconnecte puis reconnecte ton compte.", ""},
        {"quota", error403("quotaExceeded"),
         "Le quota YouTube Data API du projet est temporairement épuisé.",
         "[YT-ACCOUNT][API-ERROR] status=403 reason=quotaExceeded message=Refused for "
         "quotaExceeded"},
        {"scope", error403("insufficientPermissions"),
         "Google a accepté la connexion, mais le jeton OAuth ne contient pas la permission "
         "YouTube nécessaire (youtube.readonly). Ajoute ce scope dans Google Auth Platform > "
         "Accès aux données, puis déconnecte et reconnecte le compte dans l’application.",
         "reason=insufficientPermissions"},
        {"disabled", error403("accessNotConfigured"),
         "YouTube Data API v3 est désactivée pour ce projet Google Cloud.",
         "reason=accessNotConfigured"},
        {"closed", error403("authenticatedUserAccountClosed"),
         "Le compte ou la chaîne YouTube associée est fermé(e).", ""},
        {"suspended", error403("authenticatedUserAccountSuspended"),
         "YouTube indique que la chaîne associée au compte est suspendue.", ""},
        {"forbidden", error403("subscriptionForbidden"),
         "Google a authentifié le compte, mais YouTube refuse l’accès aux abonnements pour ce "
         "compte.",
         ""},
        {"other 403", error403("forbidden"),
         "YouTube Data API refuse la requête (403, raison: forbidden). Refused for forbidden", ""},
        {"500 not JSON", FakeAnswer::json("<html>Internal error</html>", 500),
         "YouTube Data API 500 (raison: unknown): <html>Internal error</html>",
         "[YT-ACCOUNT][API-ERROR] status=500 reason=unknown message=<html>Internal error</html>"},
        {"502 in Latin-1", latin1, "YouTube Data API 502 (raison: unknown): Problème", ""},
        {"2xx not JSON", FakeAnswer::json("<html>ok</html>"), "Réponse YouTube Data API invalide.",
         ""},
        {"2xx not an object", FakeAnswer::json("[{\"items\":[]}]"),
         "Réponse YouTube Data API invalide.", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh harness for each case, so the single token form counted at the end is the one
        // from its own sign-in, and any second form would be a refresh.
        AccountHarness h;
        h.google.server().on("/youtube/v3/subscriptions", c.answer);
        // Serves both the details call and the first request of the stream. The stream therefore
        // fails before it reaches a playlist page, which is why no batch may appear.
        h.google.server().on("/youtube/v3/channels", c.answer);
        Log::Capture log;

        const auto subscriptions = h.subscriptions();
        const auto details = h.details("UCmirelo");
        const Streamed streamed = h.stream("UCmirelo");

        for (const std::optional<Failure>& failure :
             {subscriptions.failure, details.failure, streamed.failure}) {
            ASSERT_TRUE(failure);
            EXPECT_EQ(failure->message(), c.message);
        }
        EXPECT_TRUE(streamed.batches.isEmpty());
        if (!c.logged.isEmpty()) {
            EXPECT_TRUE(log.contains(c.logged)) << log.lines().join('\n').toStdString();
        }
        // No refresh was attempted.
        EXPECT_EQ(h.google.tokenForms().size(), 1);
    }
}

TEST(YoutubeAccountService, AFailureMidStreamComesAfterTheEarlierPages) {
    AccountHarness h;
    QList<Json> items;
    QList<Json> videos;
    // Sixty entries make two pages, so statistics are requested twice and the second request can
    // fail after the first has already delivered.
    for (int i = 0; i < 60; ++i) {
        const QString id = QStringLiteral("v%1").arg(i);
        items.append(FakeGoogle::playlistItem(id, id, "Mirelo"));
        videos.append(FakeGoogle::videoItem(id, "PT1M", i));
    }
    addChannel(h.google, items, videos);
    int videoRequests = 0;
    h.google.server().on("/youtube/v3/videos", [&](const FakeRequest&) {
        // The first answer covers only v0 and v1, so the other 48 entries of that page are dropped
        // and the first batch has two videos. The second request gets the quota error. The handler
        // uses locals by reference, so it may be called only while this test is running.
        return ++videoRequests == 1
                   ? FakeAnswer::json(googleJson({{"items", {videos[0], videos[1]}}}))
                   : FakeAnswer::json(h.google.body("data_error_403_quota_exceeded.json"), 403);
    });

    const Streamed streamed = h.stream("UCmirelo");

    ASSERT_EQ(streamed.batches.size(), 1);
    EXPECT_EQ(idsOf(streamed.batches[0]), QStringList({"v0", "v1"}));
    ASSERT_TRUE(streamed.failure);
    EXPECT_EQ(streamed.failure->message(),
              "Le quota YouTube Data API du projet est temporairement épuisé.");
}

TEST(YoutubeAccountService, AnExpiredSessionWithoutRefreshTokenIsReportedAndNotRenewed) {
    AccountHarness h;
    // The harness is already signed in at this point, so it signs out first and then signs in
    // again with a token answer of the kind this test needs.
    h.harness.auth->signOut();
    h.google.codeAnswer = "token_code_without_refresh_token.json";
    ASSERT_TRUE(h.harness.signIn().value);
    h.google.expireAccessTokens();
    // Expiry has two sides: the fake stops accepting its tokens, and the harness clock moves an
    // hour ahead so that the client sees the age too.
    h.harness.now = h.harness.now.addSecs(3600);
    const Outcome<QString> token = h.harness.accessToken();
    // With nothing to renew from, the call still gives a token instead of a failure. The expiry
    // then shows only when the API refuses that token.
    ASSERT_TRUE(token.value);
    h.token = *token.value;

    const auto outcome = h.subscriptions();

    ASSERT_TRUE(outcome.failure);
    EXPECT_EQ(outcome.failure->message(),
              "La session Google a expiré. Déconnecte puis reconnecte ton compte.");
    // The two forms are the two sign-ins. Neither the request for a token nor the refused API call
    // sent another.
    EXPECT_EQ(h.google.tokenForms().size(), 2);
}

TEST(YoutubeAccountService, NoTokenCodeOrSecretReachesTheLogOrTheDatabase) {
    QTemporaryDir folder;
    const QString logPath = folder.filePath("mirelo.log");
    Log::openFile(logPath);
    QStringList secrets;
    QByteArray databaseFile;
    {
        // The harness lives in an inner block so that it is gone before the log file is closed;
        // lines logged during its teardown are searched as well.
        AccountHarness h;
        ASSERT_FALSE(h.token.isEmpty());
        h.harness.now = h.harness.now.addSecs(3599);
        const Outcome<QString> renewed = h.harness.accessToken();
        ASSERT_TRUE(renewed.value);
        h.token = *renewed.value;
        // Collected after the later token call, so that everything issued up to here is searched
        // for.
        secrets = h.google.issuedTokens() + h.google.issuedCodes();
        secrets.append(testClientSecret);
        for (QString& code : secrets) {
            // The fake marks a spent code with this suffix. Left in place, the search would look
            // for text that was never sent and would pass without checking anything.
            code.remove(" (used)");
        }
        // An error answer that repeats every secret it knows, as a careless server might.
        h.google.server().on("/youtube/v3/subscriptions", [&](const FakeRequest&) {
            return FakeAnswer::json(FakeGoogle::errorBody(500, "backendError", secrets.join(" | ")),
                                    500);
        });
        const auto outcome = h.subscriptions();
        ASSERT_TRUE(outcome.failure);
        // Writes a complete token form straight to the log, without the service in between. The
        // secrets must therefore be removed by the log itself and not just by the code that
        // reports API errors.
        Log::line("[TEST] " + h.harness.google.tokenForms().first().toString(QUrl::FullyDecoded));
        h.harness.store.reopen();
        // Read inside the block, while the store that owns the path still exists.
        databaseFile = databaseBytes(h.harness.store.path());
    }
    // Closed before reading, so that the file holds all its lines.
    Log::closeFile();
    QFile log(logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray logBytes = log.readAll();
    // Shows that the error answer did reach the log. Without this, and without the two size checks
    // below, an empty log, an empty database or an empty list of secrets would pass the loop.
    EXPECT_TRUE(logBytes.contains("[YT-ACCOUNT][API-ERROR] status=500 reason=backendError"));
    ASSERT_FALSE(databaseFile.isEmpty());
    ASSERT_GE(secrets.size(), 5);
    for (const QString& secret : std::as_const(secrets)) {
        SCOPED_TRACE(secret.toStdString());
        EXPECT_FALSE(logBytes.contains(secret.toUtf8()));
        EXPECT_FALSE(databaseFile.contains(secret.toUtf8()));
    }
}

// Google's recorded answers, served byte for byte when they sit beside the project.
TEST(YoutubeAccountService, ReadsGooglesRecordedAnswers) {
    const QString recordings = QStringLiteral(MIRELO_GOOGLE_RECORDINGS);
    // One file stands for the whole set: when it is there, the other recordings named in this test
    // are expected beside it.
    if (!QDir(recordings).exists("data_subscriptions_mine_page1.json")) {
        GTEST_SKIP() << "no recordings at " << recordings.toStdString();
    }
    AccountHarness h;
    const auto recorded = [&](const QString& name, int status = 200) {
        QFile file(recordings + '/' + name);
        file.open(QIODevice::ReadOnly);
        return FakeAnswer::json(file.readAll(), status);
    };
    // Any request with a page token gets the second recording, so the call ends only because that
    // recording asks for no further page.
    h.google.server().on("/youtube/v3/subscriptions", [&](const FakeRequest& request) {
        return request.query.hasQueryItem("pageToken")
                   ? recorded("data_subscriptions_mine_2023.json")
                   : recorded("data_subscriptions_mine_page1.json");
    });
    const auto subscriptions = h.subscriptions();
    ASSERT_TRUE(subscriptions.value);
    ASSERT_EQ(subscriptions.value->size(), 11);
    // The token must be the one carried by the first recording, passed on unchanged.
    EXPECT_EQ(h.google.dataRequests().last().query.queryItemValue("pageToken"), "CAoQAA");
    const SubscriptionChannel& last = subscriptions.value->last();
    EXPECT_EQ(last.channelId, "UCbX3YkedQunLt7EQAdVxh7w");
    EXPECT_EQ(last.title, "Home Assistant");
    EXPECT_TRUE(last.thumbnailUrl.endsWith("=s800-c-k-c0x00ffffff-no-rj"));

    h.google.server().on("/youtube/v3/channels",
                         recorded("data_channels_by_id_snippet_statistics.json"));
    const auto details = h.details("UC_x5XG1OV2P6uZZ5FSM9Ttw");
    ASSERT_TRUE(details.value && *details.value);
    EXPECT_EQ((*details.value)->title, "Google for Developers");
    EXPECT_EQ((*details.value)->subscriberCount, 2300000);
    EXPECT_EQ((*details.value)->videoCount, 5783);
    EXPECT_EQ((*details.value)->country, "US");
    EXPECT_EQ((*details.value)->publishedAt,
              QDateTime(QDate(2007, 8, 23), QTime(0, 34, 43), Qt::UTC));

    // The uploads of the recorded channel; the recorded videos answer is about other videos,
    // so nothing of the first page is delivered, and the next page is not found.
    h.google.server().on("/youtube/v3/channels", recorded("data_channels_by_id_full.json"));
    // Only the first page exists here. The recorded page names a next one, and asking for it gives
    // the 404.
    h.google.server().on("/youtube/v3/playlistItems", [&](const FakeRequest& request) {
        return request.query.hasQueryItem("pageToken")
                   ? recorded("data_error_404_playlist_not_found.json", 404)
                   : recorded("data_playlistItems_uploads_page1.json");
    });
    h.google.server().on("/youtube/v3/videos", recorded("data_videos_by_ids.json"));
    const Streamed streamed = h.stream("UC_x5XG1OV2P6uZZ5FSM9Ttw");
    EXPECT_TRUE(streamed.batches.isEmpty());
    ASSERT_TRUE(streamed.failure);
    // A 404 has no message of its own, so the general text is used, and the markup in Google's
    // message is passed through untouched.
    EXPECT_EQ(streamed.failure->message(),
              "YouTube Data API 404 (raison: playlistNotFound): The playlist identified with the "
              "request's <code>playlistId</code> parameter cannot be found.");
    const QList<FakeRequest> requests = h.google.dataRequests();
    // The last three requests are the first playlist page, its videos and the second playlist
    // page, so the third from the end shows which playlist was taken from the channel answer.
    EXPECT_EQ(requests[requests.size() - 3].query.queryItemValue("playlistId"),
              "UU_x5XG1OV2P6uZZ5FSM9Ttw");
    EXPECT_EQ(requests.last().query.queryItemValue("pageToken"), "EAAaBlBUOkNBVQ");

    const struct {
        QString file;
        int status;
        QString message;
    } errors[] = {
        {"data_error_401_invalid_credentials.json", 401,
         "La session Google a expiré. Déconnecte puis reconnecte ton compte."},
        {"data_error_403_quota_exceeded.json", 403,
         "Le quota YouTube Data API du projet est temporairement épuisé."},
        {"data_error_403_access_not_configured.json", 403,
         "YouTube Data API v3 est désactivée pour ce projet Google Cloud."},
    };
    for (const auto& error : errors) {
        SCOPED_TRACE(error.file.toStdString());
        // Replaces the paging handler set at the start of the test, so the error is the answer to
        // the very first request.
        h.google.server().on("/youtube/v3/subscriptions", recorded(error.file, error.status));
        const auto failed = h.subscriptions();
        ASSERT_TRUE(failed.failure);
        EXPECT_EQ(failed.failure->message(), error.message);
    }
}

TEST(YoutubeAccountService, AGarbledUploadsOrVideosPageEndsTheStreamAsAnInvalidAnswer) {
    const struct {
        const char* name;
        const char* path;
        // Raw bytes rather than text, because one case holds the byte FF, which cannot occur in
        // UTF-8.
        QByteArray body;
    } cases[] = {
        {"uploads page not JSON", "/youtube/v3/playlistItems", "<html>ok</html>"},
        {"uploads page not an object", "/youtube/v3/playlistItems", "[]"},
        {"uploads page cut short", "/youtube/v3/playlistItems", "{\"items\": [{\"snippet\": "},
        {"videos page not JSON", "/youtube/v3/videos", "<html>ok</html>"},
        {"videos page not an object", "/youtube/v3/videos", "\"items\""},
        {"videos page not UTF-8", "/youtube/v3/videos", "{\"items\": [{\"id\": \"v\xff\"}]}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AccountHarness h;
        // The channel and its video are valid, so the one replaced path is the only thing that can
        // fail.
        addChannel(h.google, {FakeGoogle::playlistItem("v1", "Une vidéo", "Mirelo")},
                   {FakeGoogle::videoItem("v1", "PT1M", 10)});
        // These answers arrive with a success status. It is the body alone that must end the
        // stream.
        h.google.server().on(QString::fromLatin1(c.path), FakeAnswer::json(c.body));

        const Streamed streamed = h.stream("UCmirelo");

        // Holds for the videos cases too: a playlist page that was read correctly is not delivered
        // before its statistics have arrived.
        EXPECT_TRUE(streamed.batches.isEmpty());
        ASSERT_TRUE(streamed.failure);
        EXPECT_EQ(streamed.failure->message(), "Réponse YouTube Data API invalide.");
    }
}

TEST(YoutubeAccountService, CountsAreReadWhateverJsonFormTheyCome) {
    AccountHarness h;
    // A whole number is accepted as a JSON number or as text, with spaces around it allowed.
    // Fractions are cut towards zero, so 12.9 gives 12 and -3.7 gives -3. A boolean does not count
    // as 1, and "1e3" is refused. The last value is 2^64 - 1, above the qint64 limit of 2^63 - 1,
    // and must give nothing instead of wrapping to -1.
    const struct {
        Json value;
        std::optional<qint64> read;
    } counts[] = {
        {"1234", 1234},
        {" 56 ", 56},
        {1234, 1234},
        {12.9, 12},
        {-3.7, -3},
        {"1e3", std::nullopt},
        {"", std::nullopt},
        {true, std::nullopt},
        {Json::array(), std::nullopt},
        {nullptr, std::nullopt},
        {18446744073709551615ull, std::nullopt},
    };
    QList<Json> items;
    QList<Json> videos;
    for (qsizetype i = 0; i < std::ssize(counts); ++i) {
        // The row number becomes the id and the place in the playlist, so batches[0][i] below
        // belongs to counts[i]. The eleven rows fit on one page, hence the single batch.
        const QString id = QStringLiteral("c%1").arg(i);
        items.append(FakeGoogle::playlistItem(id, id, "Mirelo"));
        Json video = FakeGoogle::videoItem(id, "PT1M", 0);
        video["statistics"]["viewCount"] = counts[i].value;
        videos.append(video);
    }
    addChannel(h.google, items, videos);

    const Streamed streamed = h.stream("UCmirelo");

    ASSERT_FALSE(streamed.failure) << streamed.failure->message().toStdString();
    ASSERT_EQ(streamed.batches.size(), 1);
    // An unreadable count empties only that field: every video is still delivered. This also has
    // to hold before the loop below may index the batch.
    ASSERT_EQ(streamed.batches[0].size(), std::ssize(counts));
    for (qsizetype i = 0; i < std::ssize(counts); ++i) {
        EXPECT_EQ(streamed.batches[0][i].viewCount, counts[i].read) << counts[i].value.dump();
    }
}

TEST(YoutubeAccountService, ReadsGooglesRecordedUploadsAndVideosPagesFieldByField) {
    const QString recordings = QStringLiteral(MIRELO_GOOGLE_RECORDINGS);
    if (!QDir(recordings).exists("data_videos_by_ids.json")) {
        GTEST_SKIP() << "no recordings at " << recordings.toStdString();
    }
    const auto recorded = [&](const QString& name) {
        QFile file(recordings + '/' + name);
        file.open(QIODevice::ReadOnly);
        return FakeAnswer::json(file.readAll());
    };

    // Google's own videos answer, for a playlist of its two videos.
    AccountHarness h;
    // No videos are given to the fake because the recorded answer replaces that path. The playlist
    // ids must be those in the recording, since entries and statistics are matched by id.
    addChannel(h.google,
               {FakeGoogle::playlistItem("Ks-_Mh1QhMc", "Premier", "Mirelo"),
                FakeGoogle::playlistItem("GvgqDSnpRQM", "Second", "Mirelo")},
               {});
    h.google.server().on("/youtube/v3/videos", recorded("data_videos_by_ids.json"));
    const Streamed videos = h.stream("UCmirelo");
    ASSERT_FALSE(videos.failure) << videos.failure->message().toStdString();
    ASSERT_EQ(videos.batches.size(), 1);
    ASSERT_EQ(videos.batches[0].size(), 2);
    const VideoItem& first = videos.batches[0][0];
    EXPECT_EQ(first.id, "Ks-_Mh1QhMc");
    // 21 minutes and 3 seconds: 21 × 60 + 3 = 1263 seconds.
    EXPECT_EQ(first.duration, 1263000ms);
    EXPECT_EQ(first.viewCount, 23278951);
    EXPECT_EQ(first.likeCount, 391633);
    EXPECT_EQ(first.commentCount, 9518);
    EXPECT_EQ(first.uploadDate, QDateTime(QDate(2012, 10, 1), QTime(15, 27, 35), Qt::UTC));
    EXPECT_EQ(videos.batches[0][1].duration, 90000ms);

    // Google's own uploads page, with statistics for its five videos.
    AccountHarness pages;
    QList<Json> statistics;
    for (const char* id :
         {"wysukDrMdqU", "hleLlcHwQLM", "lMKjtSFujcw", "c0mqBuXPrpA", "_n9xwuTORas"}) {
        statistics.append(FakeGoogle::videoItem(id, "PT58S", 1000));
    }
    // The reverse of the first half: the playlist stays empty because its path is replaced below,
    // and the statistics carry the ids found in the recorded page.
    addChannel(pages.google, {}, statistics);
    pages.google.server().on("/youtube/v3/playlistItems", [&](const FakeRequest& request) {
        // The recorded page points to a next one, so the stream asks again. An empty page without
        // a token ends it there and adds no second batch.
        return request.query.hasQueryItem("pageToken")
                   ? FakeAnswer::json(googleJson({{"items", Json::array()}}))
                   : recorded("data_playlistItems_uploads_page1.json");
    });
    const Streamed uploads = pages.stream("UCmirelo");
    ASSERT_FALSE(uploads.failure) << uploads.failure->message().toStdString();
    ASSERT_EQ(uploads.batches.size(), 1);
    ASSERT_EQ(uploads.batches[0].size(), 5);
    const VideoItem& newest = uploads.batches[0][0];
    EXPECT_EQ(newest.id, "wysukDrMdqU");
    EXPECT_EQ(newest.title, "What's new in Google Home in less than 1 minute");
    EXPECT_EQ(newest.author, "Google for Developers");
    EXPECT_EQ(newest.thumbnailUrl, "https://i.ytimg.com/vi/wysukDrMdqU/maxresdefault.jpg");
    EXPECT_TRUE(newest.description.startsWith("Discover how your connected devices"));
    // Comes from the PT58S given to the fake above, whereas the title, author, thumbnail and
    // description come from the recorded page.
    EXPECT_EQ(newest.duration, 58000ms);
    EXPECT_EQ(pages.google.dataRequests().last().query.queryItemValue("pageToken"),
              "EAAaBlBUOkNBVQ");
}
