/*
 * Checks the sponsor segment lookup against a fake web server: the request it sends, the segments
 * it keeps and what it remembers. The service asks with only the first four hex digits of the
 * video id's SHA-256, so an answer can cover several videos and the right one must be picked out
 * of it. The failures tried here give an empty list rather than an error, and that list is kept
 * for the next call. A test registers its answer under `path()` before it asks.
 */
#include "fakes/fake_web_server.h"
#include "services/youtube/sponsor_block_service.h"
#include "support/qt_printers.h"
#include "support/task_outcome.h"
#include "youtube/youtube_fixtures.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>

using namespace mirelo;
using namespace mirelo::test;
using namespace std::chrono_literals;

namespace {

const QString videoId = QStringLiteral("dQw4w9WgXcQ");

// Lowercase hex of the SHA-256, 64 characters long.
QString digest(const QString& id) {
    return QString::fromLatin1(
        QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString path() {
    return QStringLiteral("/api/skipSegments/") + digest(videoId).left(4);
}

// Puts `segments` in the second entry, behind another video whose 1 to 2 s sponsor segment would
// show up in the result if the service did not match the video. `segments` is inserted as raw JSON
// and need not be an array, which one failure case relies on.
QByteArray answerWith(const char* segments, const QString& id = videoId) {
    return QStringLiteral(R"([{"videoID":"autreVideo1","hash":"0000","segments":[
        {"category":"sponsor","segment":[1,2],"UUID":"not-this-video"}]},
        {"videoID":"%1","hash":"%2","segments":%3}])")
        .arg(id, digest(id), QString::fromUtf8(segments))
        .toUtf8();
}

class SponsorBlockServiceTest : public ::testing::Test {
protected:
    // Declared before the service, whose endpoints are taken from it during construction.
    FakeWebServer server;
    SponsorBlockService sponsorBlock{endpointsOf(server), 10s};
};

} // namespace

TEST_F(SponsorBlockServiceTest, AsksByHashPrefixAndKeepsOnlySkippableSponsorSegments) {
    // Three of these survive: "b", "a" and the one without a UUID. A missing `actionType`, or one
    // that is not text, counts as a skip. Mutes, other categories, empty or backwards ranges,
    // bounds given as text and a lone bound are dropped.
    server.on(path(), FakeAnswer::json(answerWith(R"([
        {"category":"sponsor","actionType":"skip","segment":[120,150],"UUID":"b"},
        {"category":"sponsor","segment":[30.0,45.5004],"UUID":"a"},
        {"category":"sponsor","actionType":"mute","segment":[60,70],"UUID":"muted"},
        {"category":"selfpromo","segment":[80,90],"UUID":"promo"},
        {"category":"sponsor","segment":[100,100],"UUID":"empty"},
        {"category":"sponsor","segment":[110,105],"UUID":"backwards"},
        {"category":"sponsor","segment":["1","2"],"UUID":"texts"},
        {"category":"sponsor","segment":[5],"UUID":"short"},
        {"category":"sponsor","actionType":7,"segment":[12.5,20.25]},
        "not an object"])")));

    const auto outcome = runToEnd(sponsorBlock.getSponsorSegments(videoId));

    ASSERT_TRUE(outcome.value);
    // Sorted by start, although the answer lists 120 s first. The segment without a UUID takes its
    // bounds as its id, and 45.5004 s becomes 45500 ms.
    const QList<SponsorSegment> expected = {
        {"12.5-20.25", 12500ms, 20250ms}, {"a", 30000ms, 45500ms}, {"b", 120000ms, 150000ms}};
    EXPECT_EQ(*outcome.value, expected);
    EXPECT_EQ(outcome.value->at(1).duration(), 15500ms);

    ASSERT_EQ(server.requests().size(), 1);
    const FakeRequest& request = server.requests().first();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path.size(), QStringLiteral("/api/skipSegments/").size() + 4);
    EXPECT_EQ(request.query.queryItemValue("service"), "YouTube");
    EXPECT_EQ(request.query.queryItemValue("categories", QUrl::FullyDecoded), "[\"sponsor\"]");
    EXPECT_EQ(request.headers.value("accept"), "application/json");
    EXPECT_EQ(request.headers.value("user-agent"), "Mirelo/1.0");
}

TEST_F(SponsorBlockServiceTest, TheVideoIsFoundByItsFullDigestToo) {
    // This entry has no `videoID`, so only the full hash can identify it.
    server.on(path(), FakeAnswer::json(QStringLiteral(R"([{"hash":"%1","segments":[
        {"category":"sponsor","segment":[1,2.0004],"UUID":"x"}]}])")
                                           .arg(digest(videoId))
                                           .toUtf8()));
    const auto outcome = runToEnd(sponsorBlock.getSponsorSegments(videoId));
    ASSERT_TRUE(outcome.value);
    ASSERT_EQ(outcome.value->size(), 1);
    // 2.0004 s is 2000.4 ms, which comes down to whole milliseconds.
    EXPECT_EQ(outcome.value->first().end, 2000ms);
}

TEST_F(SponsorBlockServiceTest, EveryFailureGivesNoSegmentsAndIsNotAskedAgain) {
    FakeAnswer slow = FakeAnswer::json(answerWith(R"([{"category":"sponsor","segment":[1,2]}])"));
    // Far beyond the 100 ms limit that the loop below gives to this case.
    slow.delay = 5s;
    FakeAnswer dropped;
    dropped.dropConnection = true;
    // The 500 answer carries a usable segment, so it is the status that must rule it out.
    const QList<QPair<const char*, FakeAnswer>> cases = {
        {"404", FakeAnswer::json("Not Found", 404)},
        {"500", FakeAnswer::json(answerWith(R"([{"category":"sponsor","segment":[1,2]}])"), 500)},
        {"slower than the limit", slow},
        {"dropped connection", dropped},
        {"not json", FakeAnswer::json("<html>oops</html>")},
        {"not an array", FakeAnswer::json(R"({"segments":[]})")},
        {"segments not an array", FakeAnswer::json(answerWith(R"({"0":1})"))},
        {"other videos only", FakeAnswer::json(answerWith(R"([])", "autreVideo2"))},
    };
    for (const auto& [name, answer] : cases) {
        // A new service for each case, since the previous one remembers its empty result. Only the
        // delayed answer gets the short limit.
        SponsorBlockService service(endpointsOf(server), answer.delay > 0ms ? 100ms : 10s);
        server.on(path(), answer);
        // The server is shared by the cases and its request list keeps growing, so the difference
        // is what counts.
        const int before = server.requests().size();
        // The second round must be answered from memory, leaving one request for two calls.
        for (int i = 0; i < 2; ++i) {
            const auto outcome = runToEnd(service.getSponsorSegments(videoId));
            ASSERT_TRUE(outcome.value) << name;
            EXPECT_TRUE(outcome.value->isEmpty()) << name;
        }
        EXPECT_EQ(server.requests().size() - before, 1) << name;
    }
}

TEST_F(SponsorBlockServiceTest, ConcurrentCallersShareOneRequest) {
    FakeAnswer answer = FakeAnswer::json(answerWith(R"([{"category":"sponsor","segment":[1,2]}])"));
    // Keeps the first request unanswered while the second call is made. Both calls come before
    // either is waited for; otherwise the second could simply be served from the stored result.
    answer.delay = 50ms;
    server.on(path(), answer);
    auto first = sponsorBlock.getSponsorSegments(videoId);
    auto second = sponsorBlock.getSponsorSegments(videoId);

    const auto a = runToEnd(std::move(first));
    const auto b = runToEnd(std::move(second));

    ASSERT_TRUE(a.value && b.value);
    EXPECT_EQ(a.value->size(), 1);
    EXPECT_EQ(*a.value, *b.value);
    EXPECT_EQ(server.requests().size(), 1);
}
