// The YouTube service over the real yt-dlp services, played by the fake yt-dlp.
#include "fakes/fake_web_server.h"
#include "services/youtube/windows_channel_metadata_service.h"
#include "services/youtube/windows_channel_video_catalog_service.h"
#include "services/youtube/youtube_service.h"
#include "support/fake_tool_folder.h"
#include "support/qt_printers.h"
#include "support/task_outcome.h"
#include "youtube/youtube_fixtures.h"

#include <gtest/gtest.h>

using namespace mirelo;
using namespace mirelo::test;
using namespace std::chrono_literals;

namespace {

class YoutubeServiceWithYtDlpTest : public ::testing::Test {
protected:
    YoutubeServiceOptions options() {
        YoutubeServiceOptions options;
        options.endpoints = endpointsOf(server);
        options.searchRetryDelay = 1ms;
        options.fallbackSearch = [this](QString query) {
            return catalogue.searchVideos(std::move(query));
        };
        options.channelMetadata = [this](QString channelId, QObject* asker) {
            return metadata.getDetails(std::move(channelId), asker);
        };
        return options;
    }

    FakeWebServer server;
    FakeToolFolder tools;
    WindowsChannelVideoCatalogService catalogue{tools.locator(), Endpoints{}, {20s, 20s}};
    WindowsChannelMetadataService metadata{tools.locator(), Endpoints{}, {20s}};
};

} // namespace

TEST_F(YoutubeServiceWithYtDlpTest, ARefusedWebSearchIsAnsweredByYtDlp) {
    server.on("/youtubei/v1/search", FakeAnswer::json("{}", 429));
    tools.script(Json::array({{{"stdout", flatEntries(5)}}}));
    YoutubeService youtube(options());

    const auto outcome = runToEnd(youtube.searchVideos("  chats mignons "));

    ASSERT_TRUE(outcome.value) << outcome.failure->message().toStdString();
    ASSERT_EQ(outcome.value->size(), 5);
    EXPECT_EQ(outcome.value->first().id, "v0");
    EXPECT_EQ(server.requestCount("/youtubei/v1/search"), 1);
    ASSERT_EQ(tools.calls().size(), 1u);
    EXPECT_EQ(tools.arguments(0).last(), "ytsearch20:chats mignons");
}

TEST_F(YoutubeServiceWithYtDlpTest, ChannelDetailsWithoutAboutPageTakeYtDlpStatistics) {
    server.on("/youtubei/v1/browse", [](const FakeRequest& request) {
        return bodyOf(request).contains("continuation")
                   ? FakeAnswer::json("{}", 500)
                   : FakeAnswer::json(readFixture("channel_page.json"));
    });
    tools.script(
        Json::array({{{"match", "/videos"}, {"stdout", R"({"channel": "Atelier Bois selon yt-dlp",
                                 "view_count": 987654, "description": "Du bois.",
                                 "channel_follower_count": 1250000, "playlist_count": 258})"}}}));
    YoutubeService youtube(options());

    const auto outcome = runToEnd(youtube.getPublicChannelDetails("UCbois0000000000000000001"));

    ASSERT_TRUE(outcome.value) << outcome.failure->message().toStdString();
    EXPECT_EQ(outcome.value->title, "Atelier Bois");
    EXPECT_EQ(outcome.value->subscriberCount, 1200000); // the web value wins
    EXPECT_EQ(outcome.value->viewCount, 987654);
    EXPECT_EQ(outcome.value->videoCount, 258);
    EXPECT_EQ(outcome.value->description, "Du bois.");
    EXPECT_EQ(tools.calls().size(), 1u);
}
