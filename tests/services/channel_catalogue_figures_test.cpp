#include "services/channels/channel_catalogue_figures.h"
#include "services/channels/channel_sort.h"
#include "services/channels/channel_videos_loader.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

using namespace mirelo;
using namespace std::chrono_literals;

namespace {

struct Counts {
    std::optional<qint64> views;
    std::optional<qint64> likes;
    std::optional<qint64> comments;
};

VideoItem video(const QString& id, Counts counts = {}, std::optional<QDateTime> date = std::nullopt,
                std::optional<std::chrono::milliseconds> duration = std::nullopt) {
    VideoItem item;
    item.id = id;
    item.title = QStringLiteral("Vidéo ") + id;
    item.viewCount = counts.views;
    item.likeCount = counts.likes;
    item.commentCount = counts.comments;
    item.uploadDate = date;
    item.duration = duration;
    return item;
}

QDateTime day(int year, int month, int dayOfMonth) {
    return QDateTime(QDate(year, month, dayOfMonth), QTime(12, 0), Qt::LocalTime);
}

QStringList ids(const QList<VideoItem>& videos) {
    QStringList result;
    for (const VideoItem& item : videos) {
        result.append(item.id);
    }
    return result;
}

} // namespace

// What the loaded videos add up to: missing counts add nothing and are not measured, the average
// is over the videos that have views only and is truncated, the period spans the dated videos.
TEST(ChannelCatalogueFigures, AddUpOnlyTheCountsThatExist) {
    const struct {
        const char* name;
        QList<VideoItem> videos;
        ChannelCatalogueFigures expected;
    } cases[] = {
        {"nothing loaded", {}, {}},
        {"no counts, no dates, no durations", {video("a"), video("b")}, {}},
        {"views on two of three, the average truncated",
         {video("a", {10, std::nullopt, std::nullopt}), video("b", {5, 3, 0}), video("c")},
         {15, 3, 0, 2, 1, 1, 7, 0ms, std::nullopt, std::nullopt}},
        {"zero views are measured",
         {video("a", {0, 0, 0}), video("b", {0, std::nullopt, 4})},
         {0, 0, 4, 2, 1, 2, 0, 0ms, std::nullopt, std::nullopt}},
        {"durations and the dated videos only",
         {video("a", {}, day(2019, 5, 1), 65s), video("b", {}, std::nullopt, 3600s),
          video("c", {}, day(2024, 1, 2)), video("d", {}, day(2021, 7, 3), std::nullopt)},
         {0, 0, 0, 0, 0, 0, 0, 3665s, day(2024, 1, 2), day(2019, 5, 1)}},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(ChannelCatalogueFigures::of(testCase.videos), testCase.expected) << testCase.name;
    }
}

TEST(ChannelCatalogueFigures, TotalDurationsReadInMinutesHoursOrDays) {
    const struct {
        std::chrono::milliseconds duration;
        const char* text;
    } cases[] = {
        {0ms, "0 min"}, {59min + 59s, "59 min"}, {60min, "1 h"},  {23h + 59min, "23 h"},
        {24h, "1.0 j"}, {25h, "1.0 j"},          {36h, "1.5 j"},  {239h, "10.0 j"},
        {240h, "10 j"}, {250h, "10 j"},          {1000h, "42 j"},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(totalDurationText(testCase.duration), testCase.text)
            << testCase.duration.count() << " ms";
    }
}

TEST(ChannelCatalogueFigures, PluralMarkFromTwoOn) {
    EXPECT_EQ(pluralMark(0), "");
    EXPECT_EQ(pluralMark(1), "");
    EXPECT_EQ(pluralMark(2), "s");
    EXPECT_EQ(pluralMark(20000), "s");
}

// Each order with its ties: equal keys fall back on the next key, and what is still equal keeps
// the order of arrival. A missing date is 1 January 1970 local time, a missing count is 0.
TEST(ChannelSort, OrdersWithTheirTieBreaks) {
    const QList<VideoItem> videos = {
        video("a", {100, 5, std::nullopt}, day(2020, 1, 1)),
        video("b", {300, 5, std::nullopt}, day(2020, 1, 1)),
        video("c", {300, 9, std::nullopt}, day(2023, 6, 1)),
        video("d", {std::nullopt, std::nullopt, std::nullopt}, day(2021, 3, 1)),
        video("e", {50, 1, std::nullopt}, std::nullopt),
        video("f", {100, 5, std::nullopt}, day(2020, 1, 1)),
        video("g", {0, 0, std::nullopt}, QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::LocalTime)),
    };
    const struct {
        ChannelSort sort;
        QStringList order;
    } cases[] = {
        // b before a and f (same date, more views); a before f (all equal: arrival).
        {ChannelSort::newest, {"c", "d", "b", "a", "f", "e", "g"}},
        // b and c have 300 views: c is newer; a and f tie on everything.
        {ChannelSort::mostViewed, {"c", "b", "a", "f", "e", "d", "g"}},
        // a, b and f have 5 likes: b has more views on the same date.
        {ChannelSort::mostLiked, {"c", "b", "a", "f", "e", "d", "g"}},
        // e (no date) and g (the epoch) share the oldest date: fewer views first.
        {ChannelSort::oldest, {"g", "e", "a", "f", "b", "d", "c"}},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(ids(sortedVideos(videos, testCase.sort)), testCase.order)
            << channelSortName(testCase.sort).toStdString();
    }
    EXPECT_EQ(ids(videos), QStringList({"a", "b", "c", "d", "e", "f", "g"})) << "a sorted copy";
}

// Videos appended to a list in order are merged in where a full sort would put them.
TEST(ChannelSort, AppendedVideosMergeIntoTheOrder) {
    QList<VideoItem> videos;
    for (int i = 0; i < 40; ++i) {
        videos.append(video(QString::number(i), {(i * 37) % 11, (i * 13) % 7, std::nullopt},
                            i % 5 == 0 ? std::nullopt : std::optional(day(2020 + i % 3, 1, 1))));
    }
    std::vector<VideoKeys> keys;
    for (const VideoItem& item : videos) {
        keys.push_back(VideoKeys::of(item));
    }
    for (ChannelSort sort : {ChannelSort::newest, ChannelSort::mostViewed, ChannelSort::mostLiked,
                             ChannelSort::oldest}) {
        const std::vector<VideoKeys> first(keys.begin(), keys.begin() + 25);
        std::vector<int> order = sortedOrder(first, sort);
        mergeIntoOrder(order, keys, 25, sort);
        EXPECT_EQ(order, sortedOrder(keys, sort)) << channelSortName(sort).toStdString();
    }
}

TEST(ChannelSort, NamesAndThePublicListingsOrder) {
    const struct {
        ChannelSort sort;
        const char* name;
        ChannelUploadSort listing;
    } cases[] = {
        {ChannelSort::newest, "newest", ChannelUploadSort::newest},
        {ChannelSort::mostViewed, "mostViewed", ChannelUploadSort::popularity},
        // The listing has no order by likes: newest first, sorted here.
        {ChannelSort::mostLiked, "mostLiked", ChannelUploadSort::newest},
        {ChannelSort::oldest, "oldest", ChannelUploadSort::oldest},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(channelSortName(testCase.sort), testCase.name);
        EXPECT_EQ(channelSortNamed(testCase.name), testCase.sort);
        EXPECT_EQ(publicListingSort(testCase.sort), testCase.listing) << testCase.name;
    }
    EXPECT_EQ(channelSortNamed("popularity"), std::nullopt);
}

// yt-dlp's catalogue completes a video of the public listing: what it has wins, what it lacks
// (blank texts, no count, no date, a zero duration) leaves the listing's own.
TEST(ChannelVideosLoader, CatalogueMetadataCompletesTheListingsVideo) {
    VideoItem listed = video("v1", {1200, std::nullopt, std::nullopt}, day(2024, 3, 1), 245s);
    listed.author = "Atelier Bois";
    listed.thumbnailUrl = "https://i.ytimg.com/vi/v1/hqdefault.jpg";
    listed.channelId = "UCbois";
    listed.description = "Listée";

    VideoItem blank;
    blank.id = "v1";
    blank.title = "  ";
    blank.author = "";
    blank.thumbnailUrl = " ";
    blank.channelId = " ";
    blank.duration = 0ms;
    EXPECT_EQ(ChannelVideosLoader::_mergeVideoMetadata(listed, blank), listed);

    VideoItem full;
    full.id = "other-id";
    full.title = "Titre complet";
    full.author = "Atelier Bois (officiel)";
    full.thumbnailUrl = "https://i.ytimg.com/vi/v1/maxres.jpg";
    full.channelId = "UCbois2";
    full.description = "Description complète";
    full.duration = 246500ms;
    full.viewCount = 1300;
    full.likeCount = 40;
    full.commentCount = 0;
    full.uploadDate = day(2024, 2, 28);
    VideoItem expected = full;
    expected.id = "v1";
    EXPECT_EQ(ChannelVideosLoader::_mergeVideoMetadata(listed, full), expected);
}
