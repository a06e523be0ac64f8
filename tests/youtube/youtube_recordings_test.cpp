// Runs the parsers over real answers recorded from YouTube and checks what a person reads in
// them.
#include "core/failure.h"
#include "core/http_client.h"
#include "core/text_forms.h"
#include "services/youtube/youtube_web_client/youtube_answer_checks.h"
#include "services/youtube/youtube_web_client/youtube_channel_parser.h"
#include "services/youtube/youtube_web_client/youtube_player_parser.h"
#include "services/youtube/youtube_web_client/youtube_search_parser.h"
#include "services/youtube/youtube_web_client/youtube_uploads_parser.h"

#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <gtest/gtest.h>

using namespace mirelo;
using namespace mirelo::youtube;

namespace {

const QStringList checkedRecordings = {
    "search_videos_first_page.json",
    "player_android_reel_item_watch.json",
    "player_visionos.json",
    "player_web_metadata_fields.json",
    "next_web.json",
    "browse_channel_videos_tab.json",
    "error_browse_400_invalid_browse_id.json",
    "error_player_android_private.json",
};

HttpResponse recorded(const QString& name, int status = 200) {
    QFile file(QStringLiteral(MIRELO_RECORDINGS_DIR "/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return {status, "application/json; charset=UTF-8", file.readAll()};
}

Json answer(const QString& name) {
    return readAnswer(recorded(name));
}

FailureKind kindOf(const std::function<void()>& run) {
    try {
        run();
    } catch (const Failure& failure) {
        return failure.kind();
    }
    ADD_FAILURE() << "no failure";
    return FailureKind::other;
}

} // namespace

TEST(YoutubeRecordingsTest, EveryRecordedAnswerIsChecked) {
    const QStringList files = QDir(QStringLiteral(MIRELO_RECORDINGS_DIR))
                                  .entryList({"*.json"}, QDir::Files)
                                  .filter(QRegularExpression("^(?!.*\\.request\\.json$)"));
    for (const QString& file : files) {
        EXPECT_TRUE(checkedRecordings.contains(file)) << "not checked: " << file.toStdString();
    }
}

TEST(YoutubeRecordingsTest, SearchFirstPage) {
    const SearchPage page = parseSearchResults(answer("search_videos_first_page.json"));
    const QList<WebVideo>& videos = page.videos;
    EXPECT_TRUE(page.continuationToken.startsWith("Ep0DEgR0ZXN0"));
    ASSERT_EQ(videos.size(), 20);
    const WebVideo& first = videos.first();
    EXPECT_EQ(first.id, "Z8KYabgkMbw");
    EXPECT_EQ(first.title, "Blind Test TOUT GENRE | 140 extraits");
    EXPECT_EQ(first.author, "Blind Test & Chill");
    EXPECT_EQ(first.channelId, "UCuEBTg6pcG7s3PpPGRtFKQA");
    EXPECT_EQ(first.viewCount, 390201);
    EXPECT_EQ(first.duration, std::chrono::seconds(47 * 60 + 20));
    EXPECT_TRUE(first.description.startsWith("Bienvenue sur ce Blind Test Tout Genre!"));
    EXPECT_EQ(videos[1].id, "0YWt4Ai8q_g");
    EXPECT_EQ(videos[1].viewCount, 594076);
    EXPECT_EQ(videos[2].duration, std::chrono::seconds(3600 + 17 * 60 + 43));
    EXPECT_EQ(videos.last().id, "oo2aNvVDpAM");
    EXPECT_EQ(videos.last().viewCount, 2756650);
    for (const WebVideo& video : videos) {
        EXPECT_FALSE(video.title.isEmpty()) << video.id.toStdString();
        EXPECT_TRUE(video.channelId.startsWith("UC")) << video.id.toStdString();
        EXPECT_TRUE(video.viewCount) << video.id.toStdString();
    }
}

// Every listed video carries its age, in the English the client asks for.
TEST(YoutubeRecordingsTest, ListedVideosCarryTheirAge) {
    const QDateTime now = QDateTime::currentDateTime();
    const auto ageOf = [&](const WebVideo& video) {
        return video.uploadDate ? relativeAgeText(*video.uploadDate, now) : QString();
    };
    const QList<WebVideo> found =
        parseSearchResults(answer("search_videos_first_page.json")).videos;
    ASSERT_EQ(found.size(), 20);
    for (const WebVideo& video : found) {
        EXPECT_TRUE(video.uploadDate) << video.id.toStdString();
    }
    EXPECT_EQ(ageOf(found[0]), "il y a 9 mois");
    EXPECT_EQ(ageOf(found[6]), "il y a 2 heures");
    EXPECT_EQ(ageOf(found[7]), "il y a 3 semaines");
    const auto streamed = std::find_if(found.begin(), found.end(),
                                       [](const WebVideo& video) { return video.wasLive; });
    ASSERT_NE(streamed, found.end());
    EXPECT_EQ(streamed->id, "cguSj5lvNto"); // "Streamed 14 minutes ago"
    EXPECT_EQ(ageOf(*streamed), "il y a 14 minutes");
    EXPECT_EQ(std::count_if(found.begin(), found.end(),
                            [](const WebVideo& video) { return video.wasLive; }),
              2);

    const UploadsPage uploads =
        parseUploadsTab(answer("browse_channel_videos_tab.json"), "UCTwECeGqMZee77BjdoYtI2Q");
    ASSERT_EQ(uploads.videos.size(), 30);
    for (const WebVideo& video : uploads.videos) {
        EXPECT_TRUE(video.uploadDate) << video.id.toStdString();
        EXPECT_FALSE(video.wasLive) << video.id.toStdString();
    }
    EXPECT_EQ(ageOf(uploads.videos.first()), "il y a 13 jours");
    EXPECT_EQ(ageOf(uploads.videos[4]), "il y a 1 mois");
    EXPECT_EQ(ageOf(uploads.videos.last()), "il y a 1 an");
    // Newest first, as the tab lists them.
    for (qsizetype n = 1; n < uploads.videos.size(); ++n) {
        EXPECT_LE(*uploads.videos[n].uploadDate, *uploads.videos[n - 1].uploadDate) << n;
    }
}

TEST(YoutubeRecordingsTest, AndroidReelPlayerGivesTheDirect360pMuxedStream) {
    const QList<MuxedStream> streams =
        parseMuxedStreams(answer("player_android_reel_item_watch.json"), "tjz2u2DiveM");
    ASSERT_EQ(streams.size(), 1);
    EXPECT_TRUE(streams[0].url.startsWith(
        "https://rr2---sn-25ge7nzd.googlevideo.com/videoplayback?expire=1780888920"));
    EXPECT_TRUE(streams[0].url.contains("itag=18"));
    EXPECT_EQ(streams[0].width, 288);
    EXPECT_EQ(streams[0].height, 360);
    EXPECT_EQ(streams[0].bitrate, 313945);
}

TEST(YoutubeRecordingsTest, VisionOsPlayerHasNoMuxedStream) {
    const Json visionos = answer("player_visionos.json");
    EXPECT_TRUE(parseMuxedStreams(visionos, "tjz2u2DiveM").isEmpty());
    EXPECT_EQ(parseVideoMetadata(visionos, "tjz2u2DiveM").title, "dog");
}

TEST(YoutubeRecordingsTest, WebPlayerMetadataFields) {
    const WebVideo video =
        parseVideoMetadata(answer("player_web_metadata_fields.json"), "tjz2u2DiveM");
    EXPECT_EQ(video.title, "dog");
    EXPECT_EQ(video.author, "Jony Tube");
    EXPECT_EQ(video.channelId, "UCjKFYf7oRKTDX57VeFHnLoQ");
    EXPECT_EQ(video.description, "https://www.ahnegao.com.br/");
    EXPECT_EQ(video.viewCount, 142650);
    EXPECT_EQ(video.likeCount, 1697);
    EXPECT_EQ(video.duration, std::chrono::seconds(12));
    ASSERT_TRUE(video.uploadDate);
    EXPECT_EQ(video.uploadDate->toUTC(), QDateTime(QDate(2019, 5, 22), QTime(18, 45, 33), Qt::UTC));
}

TEST(YoutubeRecordingsTest, WatchPageNamesTheChannelOfTheVideo) {
    const WebChannel channel = parseVideoOwner(answer("next_web.json"), "tjz2u2DiveM");
    EXPECT_EQ(channel.id, "UCjKFYf7oRKTDX57VeFHnLoQ");
    EXPECT_EQ(channel.title, "Jony Tube");
    EXPECT_EQ(channel.subscriberCount, 1150);
    EXPECT_TRUE(channel.logoUrl.startsWith("https://yt3.ggpht.com/"));
    EXPECT_TRUE(channel.logoUrl.contains("=s176-"));
}

TEST(YoutubeRecordingsTest, ChannelVideosTab) {
    const Json tab = answer("browse_channel_videos_tab.json");
    const WebChannel channel = parseChannelHeader(tab, "UCTwECeGqMZee77BjdoYtI2Q");
    EXPECT_EQ(channel.id, "UCTwECeGqMZee77BjdoYtI2Q");
    EXPECT_EQ(channel.title, "Creative Commons");
    EXPECT_EQ(channel.subscriberCount, 8840);
    EXPECT_TRUE(channel.logoUrl.contains("=s160-"));
    EXPECT_FALSE(parseAboutToken(tab).isEmpty());

    const UploadsPage page = parseUploadsTab(tab, "UCTwECeGqMZee77BjdoYtI2Q");
    ASSERT_EQ(page.videos.size(), 30);
    EXPECT_EQ(page.videos[0].id, "BD-LB23rRBE");
    EXPECT_TRUE(page.videos[0].title.startsWith("Expert Panel III: Global Perspectives"));
    EXPECT_EQ(page.videos[0].viewCount, 28);
    EXPECT_EQ(page.videos[0].duration, std::chrono::seconds(3600 + 7 * 60 + 34));
    EXPECT_EQ(page.videos[0].author, "Creative Commons");
    EXPECT_EQ(page.videos[16].viewCount, 12000); // "12k views"
    EXPECT_EQ(page.videos[18].viewCount, 3100);  // "3.1k views"
    EXPECT_EQ(page.videos.last().id, "Wi5vPm56fzg");
    EXPECT_FALSE(page.continuationToken.isEmpty());

    const QString common = "4qmFsgJkEhhVQ1R3RUNlR3FNWmVlNzdCamRvWXRJMlEaSDhnWXVHaXg2S2tJb0NpUTJZ"
                           "akF6T1dRMU1pMHdNREF3TFRKbE5qQXRPRFF6Tmkwd09EbGxNRGd5T0RFeVlUUVl";
    EXPECT_EQ(parseSortToken(tab, UploadSort::newest).toStdString(),
              (common + "CQSUzRCUzRA%3D%3D").toStdString());
    EXPECT_EQ(parseSortToken(tab, UploadSort::popular).toStdString(),
              (common + "BZyUzRCUzRA%3D%3D").toStdString());
    EXPECT_EQ(parseSortToken(tab, UploadSort::oldest).toStdString(),
              (common + "CUSUzRCUzRA%3D%3D").toStdString());
}

TEST(YoutubeRecordingsTest, RecordedErrorsAreFailures) {
    EXPECT_EQ(kindOf([] { readAnswer(recorded("error_browse_400_invalid_browse_id.json", 400)); }),
              FailureKind::other);
    // Asked about a channel, the same answer says that the channel does not exist.
    try {
        readAnswer(recorded("error_browse_400_invalid_browse_id.json", 400), AnswerAbout::channel);
        ADD_FAILURE() << "an unknown channel was read";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.kind(), FailureKind::unavailable);
        EXPECT_EQ(failure.message(), "Cette chaîne n’existe pas.");
    }
    try {
        parseMuxedStreams(answer("error_player_android_private.json"), "8VajtrESJzA");
        ADD_FAILURE() << "a private video gave streams";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.kind(), FailureKind::unavailable);
        EXPECT_EQ(failure.message(), "Cette vidéo est privée.");
    }
}
