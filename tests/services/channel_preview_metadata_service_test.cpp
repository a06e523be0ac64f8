#include "fakes/fake_web_server.h"
#include "services/youtube/channel_preview_metadata_service.h"
#include "support/task_outcome.h"
#include "youtube/youtube_fixtures.h"

#include <gtest/gtest.h>

using namespace mirelo;
using namespace mirelo::test;

namespace {

const QString browsePath = QStringLiteral("/youtubei/v1/browse");

using PreviewTask = QCoro::Task<std::optional<ChannelDetails>>;

QCoro::Task<QList<std::optional<ChannelDetails>>> awaitAll(std::vector<PreviewTask> tasks) {
    QList<std::optional<ChannelDetails>> results;
    for (auto& task : tasks) {
        results.append(co_await std::move(task));
    }
    co_return results;
}

class ChannelPreviewMetadataServiceTest : public ::testing::Test {
protected:
    YoutubeServiceOptions options() {
        YoutubeServiceOptions options;
        options.endpoints = endpointsOf(server);
        return options;
    }

    FakeWebServer server;
    ChannelPreviewMetadataService previews{options()};
};

} // namespace

TEST_F(ChannelPreviewMetadataServiceTest, OneChannelIsAskedOnceWhateverItsSpacesAndCallers) {
    server.on(browsePath, FakeAnswer::json(readFixture("channel_page.json")));
    std::vector<PreviewTask> calls;
    calls.push_back(previews.getChannel(QStringLiteral("UCbois0000000000000000001")));
    calls.push_back(previews.getChannel(QStringLiteral("  UCbois0000000000000000001 ")));
    calls.push_back(previews.getChannel(QStringLiteral("UCbois0000000000000000001")));

    const auto results = runToEnd(awaitAll(std::move(calls)));

    ASSERT_TRUE(results.value);
    for (const auto& result : *results.value) {
        ASSERT_TRUE(result);
        EXPECT_EQ(result->title, "Atelier Bois");
    }
    const auto later = runToEnd(previews.getChannel(QStringLiteral("UCbois0000000000000000001")));
    ASSERT_TRUE(later.value && *later.value);
    EXPECT_EQ(server.requestCount(browsePath), 1);
}

TEST_F(ChannelPreviewMetadataServiceTest, NothingIsCachedTooAndABlankIdAsksNothing) {
    server.on(browsePath, FakeAnswer::json("{}", 500));
    for (int i = 0; i < 2; ++i) {
        const auto result = runToEnd(previews.getChannel(QStringLiteral("UCabsent")));
        ASSERT_TRUE(result.value);
        EXPECT_FALSE(*result.value);
    }
    EXPECT_EQ(server.requestCount(browsePath), 1);

    EXPECT_FALSE(*runToEnd(previews.getChannel(QStringLiteral("   "))).value);
    EXPECT_FALSE(*runToEnd(previews.getChannel(std::nullopt)).value);
    EXPECT_EQ(server.requests().size(), 1);
}
