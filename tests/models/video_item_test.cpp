#include "models/video_item.h"

#include "core/json.h"
#include "models/subscription_channel.h"

#include <QMetaProperty>
#include <gtest/gtest.h>

using namespace mirelo;
using namespace std::chrono_literals;

namespace {

VideoItem fullVideo() {
    VideoItem video;
    video.id = "dQw4w9WgXcQ";
    video.title = "Titre « complet »";
    video.author = "Chaîne";
    video.thumbnailUrl = "https://i.ytimg.com/vi/dQw4w9WgXcQ/hqdefault.jpg";
    video.duration = 212s;
    video.channelId = "UCuAXFkgsw1L7xaCfnd5JJOw";
    video.viewCount = 1'500'000'000;
    video.likeCount = 17'000'000;
    video.commentCount = 0;
    video.description = "Une description";
    video.uploadDate = QDateTime(QDate(2009, 10, 25), QTime(6, 57, 33), Qt::UTC);
    return video;
}

std::optional<VideoItem> read(const char* json) {
    return VideoItem::fromJson(Json::parse(json));
}

} // namespace

TEST(VideoItem, DurationLabel) {
    const std::pair<std::optional<std::chrono::milliseconds>, const char*> cases[] = {
        {std::nullopt, ""}, {7s, "0:07"}, {65s, "1:05"}, {3599900ms, "59:59"}, {3600s, "1:00:00"},
    };
    for (const auto& [duration, expected] : cases) {
        VideoItem video;
        video.duration = duration;
        EXPECT_EQ(video.durationLabel(), QString::fromUtf8(expected));
    }
}

TEST(VideoItem, WritesKeysInOrderAndOnlyWhenPresent) {
    EXPECT_EQ(fullVideo().toJson().dump(),
              R"({"id":"dQw4w9WgXcQ","title":"Titre « complet »","author":"Chaîne",)"
              R"("thumbnailUrl":"https://i.ytimg.com/vi/dQw4w9WgXcQ/hqdefault.jpg",)"
              R"("durationSeconds":212,"channelId":"UCuAXFkgsw1L7xaCfnd5JJOw",)"
              R"("viewCount":1500000000,"likeCount":17000000,"commentCount":0,)"
              R"("description":"Une description","uploadDate":"2009-10-25T06:57:33.000Z"})");

    VideoItem bare;
    bare.id = "x";
    EXPECT_EQ(bare.toJson().dump(),
              R"({"id":"x","title":"","author":"","thumbnailUrl":"","durationSeconds":null})");
}

TEST(VideoItem, RoundTripKeepsEveryFieldButSubSecondDuration) {
    EXPECT_EQ(VideoItem::fromJson(Json::parse(fullVideo().toJson().dump())), fullVideo());

    VideoItem local = fullVideo();
    local.uploadDate = QDateTime(QDate(2021, 3, 5), QTime(14, 0, 0, 250), Qt::LocalTime);
    local.duration = 61500ms;
    local.description.clear();
    local.channelId.reset();
    const std::optional<VideoItem> back = VideoItem::fromJson(Json::parse(local.toJson().dump()));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->duration, 61s);
    EXPECT_EQ(back->uploadDate, local.uploadDate);
    EXPECT_EQ(back->uploadDate->timeSpec(), Qt::LocalTime);
    EXPECT_EQ(back->description, "");
    EXPECT_EQ(back->channelId, std::nullopt);
}

// A past live keeps its flag after "uploadDate"; records written before the flag existed, or
// by anything else, read as no live.
TEST(VideoItem, TheLiveFlagIsWrittenOnlyForAPastLive) {
    VideoItem streamed = fullVideo();
    streamed.wasLive = true;
    const std::string json = streamed.toJson().dump();
    EXPECT_TRUE(json.ends_with(R"("uploadDate":"2009-10-25T06:57:33.000Z","wasLive":true})"))
        << json;
    EXPECT_EQ(VideoItem::fromJson(Json::parse(json)), streamed);
    EXPECT_EQ(fullVideo().toJson().dump().find("wasLive"), std::string::npos);

    const char* notLive[] = {
        R"({"id":"a","title":"t","author":"","thumbnailUrl":"","uploadDate":"2021-03-05T14:00:00"})",
        R"({"id":"a","title":"t","author":"","thumbnailUrl":"","wasLive":false})",
        R"({"id":"a","title":"t","author":"","thumbnailUrl":"","wasLive":"true"})",
        R"({"id":"a","title":"t","author":"","thumbnailUrl":"","wasLive":1})",
    };
    for (const char* stored : notLive) {
        const std::optional<VideoItem> video = read(stored);
        ASSERT_TRUE(video.has_value()) << stored;
        EXPECT_FALSE(video->wasLive) << stored;
    }
}

TEST(VideoItem, ReadsLenientlyButRequiresItsFourTexts) {
    const auto base = [](const char* extra) {
        return std::string(R"({"id":"a","title":"t","author":"","thumbnailUrl":"")") + extra + "}";
    };
    auto video = read(base(R"(,"viewCount":12.7,"likeCount":"12","durationSeconds":59.9)").c_str());
    ASSERT_TRUE(video.has_value());
    EXPECT_EQ(video->viewCount, 12);
    EXPECT_EQ(video->likeCount, std::nullopt);
    EXPECT_EQ(video->duration, 59s);

    video =
        read(base(R"(,"durationSeconds":"60","channelId":5,"description":7,"uploadDate":"hier")")
                 .c_str());
    ASSERT_TRUE(video.has_value());
    EXPECT_EQ(video->duration, std::nullopt);
    EXPECT_EQ(video->channelId, std::nullopt);
    EXPECT_EQ(video->description, "");
    EXPECT_EQ(video->uploadDate, std::nullopt);

    const char* unreadable[] = {
        R"({"id":"a","author":"","thumbnailUrl":""})",
        R"({"id":1,"title":"t","author":"","thumbnailUrl":""})",
        R"({"id":"a","title":"t","author":null,"thumbnailUrl":""})",
        R"({"id":"a","title":"t","author":""})",
        R"([])",
    };
    for (const char* json : unreadable) {
        EXPECT_EQ(read(json), std::nullopt) << json;
    }
}

// Records are built once: what reads them through their properties (QML) cannot change them.
TEST(VideoItem, PropertiesAreReadOnly) {
    for (const QMetaObject* meta :
         {&VideoItem::staticMetaObject, &SubscriptionChannel::staticMetaObject}) {
        SCOPED_TRACE(meta->className());
        ASSERT_GT(meta->propertyCount(), 0);
        for (int i = 0; i < meta->propertyCount(); ++i) {
            EXPECT_FALSE(meta->property(i).isWritable()) << meta->property(i).name();
            EXPECT_TRUE(meta->property(i).isConstant()) << meta->property(i).name();
        }
    }
    const VideoItem video = fullVideo();
    EXPECT_EQ(VideoItem::staticMetaObject.property(0).readOnGadget(&video).toString(), video.id);
}
