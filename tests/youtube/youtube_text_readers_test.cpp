#include "services/youtube/youtube_web_client/youtube_text_readers.h"

#include <gtest/gtest.h>

using namespace mirelo;
using namespace mirelo::youtube;

TEST(YoutubeTextReadersTest, CountsAreReadFromTheirEnglishText) {
    const QList<QPair<QString, std::optional<qint64>>> cases = {
        {"390,201 views", 390201},
        {"1.2M subscribers", 1200000},
        {"8.84k subscribers", 8840},
        {"8.84K subscribers", 8840},
        {"12k views", 12000},
        {"3.1B views", 3100000000},
        {"1 view", 1},
        {"No views", 0},
        {"1,204 watching", 1204},
        {"258 videos", 258},
        {"5 months ago", 5},
        {"views", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(readCountText(text), expected) << text.toStdString();
    }
}

TEST(YoutubeTextReadersTest, DurationsAreReadFromClockText) {
    using std::chrono::seconds;
    EXPECT_EQ(readDurationText("47:20"), seconds(47 * 60 + 20));
    EXPECT_EQ(readDurationText("1:07:34"), seconds(3600 + 7 * 60 + 34));
    EXPECT_EQ(readDurationText("0:07"), seconds(7));
    EXPECT_FALSE(readDurationText("LIVE"));
    EXPECT_FALSE(readDurationText("SHORTS"));
    EXPECT_FALSE(readDurationText("1:2:3:4"));
}

TEST(YoutubeTextReadersTest, TextValuesOfEveryShapeAreRead) {
    EXPECT_EQ(readText(Json("plain")), "plain");
    EXPECT_EQ(readText(Json{{"simpleText", "simple"}}), "simple");
    EXPECT_EQ(readText(Json{{"content", "view model"}}), "view model");
    EXPECT_EQ(readText(Json::parse(R"({"runs":[{"text":"a "},{"text":"b","bold":true}]})")), "a b");
    EXPECT_EQ(readText(Json(12)), "");
}

TEST(YoutubeTextReadersTest, TheLargestPictureWinsAndGetsAScheme) {
    const Json pictures = Json::parse(R"([{"url":"//a/s48","width":48,"height":48},
        {"url":"//a/s176","width":176,"height":176},{"url":"//a/s88","width":88,"height":88}])");
    EXPECT_EQ(largestPictureUrl(pictures), "https://a/s176");
    EXPECT_EQ(largestPictureUrl(Json::array()), "");
}
