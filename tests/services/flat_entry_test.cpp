#include "services/youtube/flat_entry_reader.h"
#include "services/youtube/windows_channel_video_catalog_service.h"

#include <gtest/gtest.h>

using namespace mirelo;

namespace {

std::optional<VideoItem> convert(const char* entry) {
    return WindowsChannelVideoCatalogService::_fromFlatJson(Json::parse(entry), Endpoints{});
}

QDateTime localMidnight(int year, int month, int day) {
    return QDateTime(QDate(year, month, day), QTime(0, 0), Qt::LocalTime);
}

} // namespace

TEST(FlatEntry, NeedsAnIdAndFallsBackForEverythingElse) {
    for (const char* entry : {R"({"title": "x"})", R"({"id": "  "})", R"({"id": null})"}) {
        EXPECT_FALSE(convert(entry)) << entry;
    }
    const VideoItem bare = *convert(R"({"id": " abc "})");
    EXPECT_EQ(bare.id, "abc");
    EXPECT_EQ(bare.title, "Vidéo YouTube");
    EXPECT_EQ(bare.author, "");
    EXPECT_EQ(bare.channelId, std::nullopt);
    EXPECT_EQ(bare.thumbnailUrl, "https://i.ytimg.com/vi/abc/hqdefault.jpg");
    EXPECT_EQ(bare.duration, std::nullopt);
    EXPECT_EQ(bare.viewCount, std::nullopt);
    EXPECT_EQ(bare.description, "");
    EXPECT_EQ(bare.uploadDate, std::nullopt);

    EXPECT_EQ(convert(R"({"id": 42})")->id, "42");
}

TEST(FlatEntry, ReadsNamesAndCountsLeniently) {
    const VideoItem video = *convert(R"({
        "id": "v1", "title": "  Le titre ", "channel": " ", "uploader": "Chaîne",
        "channel_id": null, "uploader_id": "@chaine", "view_count": "1234",
        "like_count": 12.9, "comment_count": "beaucoup", "description": " Texte "})");
    EXPECT_EQ(video.title, "Le titre");
    EXPECT_EQ(video.author, "Chaîne");
    EXPECT_EQ(video.channelId, "@chaine");
    EXPECT_EQ(video.viewCount, 1234);
    EXPECT_EQ(video.likeCount, 12);
    EXPECT_EQ(video.commentCount, std::nullopt);
    EXPECT_EQ(video.description, "Texte");

    const VideoItem named = *convert(R"({"id": "v", "channel": "A", "uploader": "B",
                                         "channel_id": "UC1", "uploader_id": "@b"})");
    EXPECT_EQ(named.author, "A");
    EXPECT_EQ(named.channelId, "UC1");
}

TEST(FlatEntry, TakesPositiveDurationsToTheNearestMillisecond) {
    const std::pair<const char*, std::optional<std::chrono::milliseconds>> cases[] = {
        {R"({"id": "v", "duration": 12.3456})", std::chrono::milliseconds(12346)},
        {R"({"id": "v", "duration": "60"})", std::chrono::milliseconds(60000)},
        {R"({"id": "v", "duration": 0})", std::nullopt},
        {R"({"id": "v", "duration": -5})", std::nullopt},
        {R"({"id": "v", "duration": "long"})", std::nullopt},
        {R"({"id": "v", "duration": [3]})", std::nullopt},
    };
    for (const auto& [entry, expected] : cases) {
        EXPECT_EQ(convert(entry)->duration, expected) << entry;
    }
}

TEST(FlatEntry, DatesFromTimestampsThenFromTheUploadDay) {
    const std::pair<const char*, std::optional<QDateTime>> cases[] = {
        {R"({"id": "v", "timestamp": 1700000000, "upload_date": "20200101"})",
         QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::LocalTime)},
        {R"({"id": "v", "timestamp": 1700000000.4567})",
         QDateTime::fromMSecsSinceEpoch(1700000000457, Qt::LocalTime)},
        {R"({"id": "v", "release_timestamp": "1600000000"})",
         QDateTime::fromMSecsSinceEpoch(1600000000000, Qt::LocalTime)},
        {R"({"id": "v", "upload_date": "20240229"})", localMidnight(2024, 2, 29)},
        {R"({"id": "v", "upload_date": " 20240229 "})", localMidnight(2024, 2, 29)},
        {R"({"id": "v", "upload_date": "2024-02-29"})", std::nullopt},
        {R"({"id": "v", "upload_date": "20230229"})", std::nullopt},
        {R"({"id": "v", "upload_date": "2024+229"})", std::nullopt},
        {R"({"id": "v", "timestamp": 1e300})", std::nullopt},
    };
    for (const auto& [entry, expected] : cases) {
        EXPECT_EQ(convert(entry)->uploadDate, expected) << entry;
    }
}

TEST(FlatEntry, ChoosesTheLargestThumbnailEarliestFirst) {
    const std::pair<const char*, const char*> cases[] = {
        {R"([{"url": "a", "width": 10, "height": 10}, {"url": "b", "width": 20, "height": 5},
             {"url": "c", "width": "20", "height": "5"}])",
         "a"},
        {R"([{"url": "small", "width": 1, "height": 1}, {"url": " big ", "width": 9, "height": 9}])",
         "big"},
        {R"([{"url": "nosize"}, {"url": "  "}, {"width": 99, "height": 99}, "x"])", "nosize"},
        {R"([{"url": "huge", "width": 3000000000, "height": 3000000000},
             {"url": "small", "width": 2, "height": 2}])",
         "huge"},
    };
    for (const auto& [thumbnails, expected] : cases) {
        const std::string entry = std::string(R"({"id": "v", "thumbnails": )") + thumbnails + "}";
        EXPECT_EQ(convert(entry.c_str())->thumbnailUrl, expected) << thumbnails;
    }
    for (const char* none : {"[]", "[{\"url\": \"\"}]", "{\"url\": \"a\"}", "\"a\""}) {
        const std::string entry = std::string(R"({"id": "v", "thumbnails": )") + none + "}";
        EXPECT_EQ(convert(entry.c_str())->thumbnailUrl, "https://i.ytimg.com/vi/v/hqdefault.jpg")
            << none;
    }
}

TEST(FlatEntryReader, KeepsEverythingAVideoIsMadeOf) {
    const char* lines[] = {
        R"({"id": "v1", "title": " Titre ", "channel": "C", "uploader": "U", "channel_id": "UC",
            "uploader_id": "@u", "duration": 12.3456, "view_count": 18446744073709551615,
            "like_count": -3, "comment_count": "7", "description": "D", "timestamp": 1.7e9,
            "release_timestamp": 1, "upload_date": "20240229", "extra": {"deep": [1, 2]},
            "thumbnails": [{"url": "a", "width": 2, "height": 2, "id": "0"},
                           {"url": "b", "width": 3.5, "height": "4", "preference": -1}]})",
        R"({"id": "v2", "uploader": "U", "uploader_id": "@u", "release_timestamp": "1600000000",
            "view_count": 100000000000000000000, "duration": null, "thumbnails": null})",
        R"({"id": 42, "title": true, "channel": ["x"], "upload_date": 20240229})",
        R"({"id": "v3", "title": "doublé", "title": "dernier"})",
    };
    FlatEntryReader reader;
    for (const char* line : lines) {
        const std::optional<Json> read = reader.read(QByteArrayView(line));
        ASSERT_TRUE(read) << line;
        EXPECT_EQ(WindowsChannelVideoCatalogService::_fromFlatJson(*read, Endpoints{}),
                  WindowsChannelVideoCatalogService::_fromFlatJson(Json::parse(line), Endpoints{}))
            << line;
    }
    for (const char* notAnObject : {"[1]", "\"texte\"", "{\"id\": ", "", "{} {}"}) {
        EXPECT_FALSE(reader.read(QByteArrayView(notAnObject))) << notAnObject;
    }
}
