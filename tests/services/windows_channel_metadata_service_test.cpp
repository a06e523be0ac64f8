#include "services/youtube/windows_channel_metadata_service.h"

#include "core/log.h"
#include "services/youtube/yt_dlp_call.h"
#include "support/fake_tool_folder.h"

#include <QCoroTask>
#include <gtest/gtest.h>

using namespace mirelo;
using namespace std::chrono_literals;
using mirelo::test::FakeToolFolder;

namespace {

// The view count is text here and must come out as a number. Of the two thumbnails, the 900 pixel
// one is expected.
const Json statisticsTab = {
    {"channel", "Science Étonnante"},
    {"description", "Vulgarisation"},
    {"channel_follower_count", 1200000},
    {"view_count", "98765432"},
    {"playlist_count", 250},
    {"thumbnails", Json::array({{{"url", "petit"}, {"width", 88}, {"height", 88}},
                                {{"url", "grand"}, {"width", 900}, {"height", 900}}})},
};

class ChannelMetadataTest : public ::testing::Test {
protected:
    // `limit` bounds how long a yt-dlp run may take; the hanging case lowers it to 300 ms.
    WindowsChannelMetadataService service(std::chrono::milliseconds limit = 20s) {
        return WindowsChannelMetadataService(tools.locator(), Endpoints{}, {limit});
    }

    // One script rule: a call that matches `match` prints this object on a single line.
    static Json run(const char* match, const Json& printed) {
        return {{"match", match}, {"stdout", printed.dump() + "\n"}};
    }

    // Blocks until the lookup ends while an event loop keeps running, which the child process and
    // its timeout need.
    std::optional<ChannelDetails> details(WindowsChannelMetadataService& metadata,
                                          const QString& channelId) {
        return QCoro::waitFor(metadata.getDetails(channelId));
    }

    FakeToolFolder tools;
    Log::Capture log;
};

} // namespace

TEST_F(ChannelMetadataTest, AVideosTabWithViewsAndDescriptionIsEnough) {
    tools.script(Json::array({run("/videos", statisticsTab)}));
    auto metadata = service();

    const ChannelDetails channel = *details(metadata, "UCse");

    EXPECT_EQ(channel, (ChannelDetails{.id = "UCse",
                                       .title = "Science Étonnante",
                                       .description = "Vulgarisation",
                                       .thumbnailUrl = "grand",
                                       .publishedAt = std::nullopt,
                                       .viewCount = 98765432,
                                       .subscriberCount = 1200000,
                                       .hiddenSubscriberCount = false,
                                       .videoCount = 250,
                                       .country = std::nullopt}));
    // The tab already had views and a description, so the about page is not asked for.
    ASSERT_EQ(tools.calls().size(), 1u);
    // Playlist items are numbered from 1, so item 0 selects no video and the dump holds only the
    // tab's own data.
    EXPECT_EQ(tools.arguments(0),
              (QStringList{"--ignore-config", "--quiet", "--no-warnings", "--encoding", "utf-8",
                           "--socket-timeout", "15", "--retries", "2", "--flat-playlist",
                           "--playlist-items", "0", "--skip-download", "--dump-single-json",
                           "https://www.youtube.com/channel/UCse/videos"}));
    EXPECT_EQ(qs(tools.calls()[0]["cwd"].get<std::string>()), tools.folder());
    EXPECT_EQ(log.lines(), QStringList{"[CHANNEL-YTDLP][18.5.2] channel=UCse subs=1200000 "
                                       "views=98765432 videos=250 title=Science Étonnante"});
}

TEST_F(ChannelMetadataTest, CompletesTheVideosTabWithTheAboutPage) {
    // The null views, the zero count and the blank description all count as missing, which sends
    // the service on to the about page. That page's output starts with a line of noise that has to
    // be skipped to reach the object.
    tools.script(Json::array({
        run("/videos", {{"uploader", "Chaîne"},
                        {"view_count", nullptr},
                        {"playlist_count", 0},
                        {"description", "  "}}),
        {{"match", "/about"},
         {"stdout",
          "[info] bruit avant l'objet " +
              Json{{"view_count", 123456}, {"uploader", "Autre"}, {"title", "Titre"}}.dump()}},
    }));
    auto metadata = service();

    const ChannelDetails channel = *details(metadata, "UCab");

    EXPECT_EQ(tools.calls().size(), 2u);
    EXPECT_EQ(tools.arguments(1).last(), "https://www.youtube.com/channel/UCab/about");
    // `uploader` stands in for the absent `channel`, and the tab's value beats the about page's
    // "Autre".
    EXPECT_EQ(channel.title, "Chaîne");
    EXPECT_EQ(channel.viewCount, 123456);
    // The tab's 0 is treated as unknown, not as a channel without videos.
    EXPECT_EQ(channel.videoCount, std::nullopt);
    EXPECT_EQ(channel.subscriberCount, std::nullopt);
    // Without a follower count from either page, the count is reported as hidden.
    EXPECT_TRUE(channel.hiddenSubscriberCount);
    EXPECT_EQ(channel.thumbnailUrl, "");
    EXPECT_EQ(log.lines(), QStringList{"[CHANNEL-YTDLP][18.5.2] channel=UCab subs=NA views=123456 "
                                       "videos=NA title=Chaîne"});
}

TEST_F(ChannelMetadataTest, UsesTheAboutPageWhenTheVideosTabFails) {
    // The error text holds a run of spaces and a line break, which the log must show as single
    // spaces.
    tools.script(Json::array({
        {{"match", "/videos"}, {"stderr", "ERROR:   onglet\n indisponible"}, {"exitCode", 1}},
        run("/about", {{"channel", "Seule"}, {"channel_follower_count", 10}}),
    }));
    auto metadata = service();

    const ChannelDetails channel = *details(metadata, "UCv");

    EXPECT_EQ(channel.title, "Seule");
    EXPECT_EQ(channel.subscriberCount, 10);
    EXPECT_EQ(log.lines().first(),
              "[CHANNEL-YTDLP][18.5.2] /videos échoué: ERROR: onglet indisponible");
}

TEST_F(ChannelMetadataTest, NothingLearnedIsCachedAsNothing) {
    // The byte 0xff cannot occur in UTF-8, so this output fails at decoding, before any JSON
    // parsing.
    const QString invalid = tools.write("invalid.bin", "{\"channel\": \"\xff\"}");
    const std::string longError(2000, 'e');
    // Each of the four channels fails on both pages in its own way: exit codes, output that is not
    // a JSON object, blank values, and a hang followed by invalid UTF-8.
    tools.script(Json::array({
        {{"match", "UCfail/videos"}, {"stderr", longError}, {"exitCode", 1}},
        {{"match", "UCfail/about"}, {"exitCode", 1}},
        {{"match", "UCjunk/videos"}, {"stdout", "pas du json {"}},
        {{"match", "UCjunk/about"}, {"stdout", "[1, 2]"}},
        {{"match", "UCempty/videos"}, {"stdout", "  \n"}},
        {{"match", "UCempty/about"}, {"stdout", R"({"id": "UCempty", "channel": " "})"}},
        {{"match", "UChang/videos"}, {"hang", true}},
        {{"match", "UChang/about"}, {"stdoutFile", stdString(invalid)}},
    }));
    auto metadata = service(300ms);

    // Asking twice shows that a failure is cached too: four channels with two pages each make the
    // 8 runs counted below, not 16.
    for (const QString channel : {"UCfail", "UCjunk", "UCempty", "UChang"}) {
        EXPECT_EQ(details(metadata, channel), std::nullopt) << channel.toStdString();
        EXPECT_EQ(details(metadata, channel), std::nullopt) << channel.toStdString();
    }
    // A blank id is refused without starting a run, so it adds nothing to that count.
    EXPECT_EQ(details(metadata, "  "), std::nullopt);

    EXPECT_EQ(tools.calls().size(), 8u);
    // The 2000 character error is cut to 350 characters plus an ellipsis.
    EXPECT_TRUE(log.contains(
        "[CHANNEL-YTDLP][18.5.2] /videos échoué: " + QString(350, QLatin1Char('e')) + "…"));
    EXPECT_TRUE(log.contains("[CHANNEL-YTDLP][18.5.2] /about ignoré: "));
    EXPECT_TRUE(log.contains("/videos échoué: Réponse de yt-dlp illisible"));
    EXPECT_TRUE(log.contains("/videos échoué: yt-dlp n'a pas terminé en 0.3 s"));
    EXPECT_TRUE(log.contains("/about ignoré: Sortie de yt-dlp illisible : UTF-8 invalide"));
    // Here the about page was a readable object, so a summary is logged, but its blank title
    // leaves nothing to return.
    EXPECT_TRUE(log.contains("channel=UCempty subs=NA views=NA videos=NA title=NA"));
    // Covers the hanging run as well, whose process must be gone once its limit has passed.
    EXPECT_TRUE(tools.childrenEnded());
}

TEST_F(ChannelMetadataTest, SharesOneLookupPerChannelIdAsGiven) {
    // The rule has no `match`, so it answers whichever page is asked for. The delay keeps the
    // first run going while the second call joins it.
    tools.script(Json::array({{{"stdout", statisticsTab.dump()}, {"lineDelayMs", 20}}}));
    auto metadata = service();

    auto first = metadata.getDetails("UCse");
    auto second = metadata.getDetails("UCse");
    EXPECT_EQ(QCoro::waitFor(std::move(first))->title, "Science Étonnante");
    EXPECT_EQ(QCoro::waitFor(std::move(second))->title, "Science Étonnante");
    EXPECT_EQ(tools.calls().size(), 1u);

    // The id is not trimmed for the cache, so the padded form is another key and costs a second
    // run.
    EXPECT_TRUE(details(metadata, " UCse "));
    EXPECT_EQ(tools.calls().size(), 2u);
}

TEST_F(ChannelMetadataTest, AMissingToolIsLogged) {
    // Neither folder holds the tool; the path logged is the one in the second folder.
    WindowsChannelMetadataService metadata(ToolLocator(tools.root() + "/a", tools.root() + "/b"),
                                           Endpoints{}, {});

    EXPECT_EQ(details(metadata, "UC1"), std::nullopt);

    EXPECT_EQ(log.lines(), QStringList{"[CHANNEL-YTDLP][18.5.2] yt-dlp introuvable: " +
                                       tools.root() + "/b/yt-dlp"});
}

TEST(ChannelMetadataMerge, TheVideosTabWinsWhereverItHasAValue) {
    const Json videos = {{"a", 1}, {"b", nullptr}, {"c", "vidéos"}};
    const Json about = {{"b", 2}, {"c", "à propos"}, {"d", nullptr}};

    // "b" is null in the tab and is filled with 2, "c" keeps the tab's text, and "d" stays null
    // because only the about page names it.
    EXPECT_EQ(WindowsChannelMetadataService::_mergeMaps(videos, about),
              (Json{{"a", 1}, {"b", 2}, {"c", "vidéos"}, {"d", nullptr}}));
    EXPECT_EQ(WindowsChannelMetadataService::_mergeMaps(std::nullopt, about), about);
    // Nulls of the videos tab are dropped, so "b" disappears, whereas the about page alone comes
    // back unchanged with its null "d".
    EXPECT_EQ(WindowsChannelMetadataService::_mergeMaps(videos, std::nullopt),
              (Json{{"a", 1}, {"c", "vidéos"}}));
    EXPECT_EQ(WindowsChannelMetadataService::_mergeMaps(std::nullopt, std::nullopt), std::nullopt);
}

TEST(ChannelMetadataMerge, CompactsErrorText) {
    constexpr qsizetype limit = WindowsChannelMetadataService::errorTextLimit;
    EXPECT_EQ(compactErrorText(" a \n\t b  ", limit), "a b");
    // Exactly 350 characters pass untouched; at 351 the text is cut to 350 and the ellipsis is
    // added on top of the limit.
    EXPECT_EQ(compactErrorText(QString(350, 'x'), limit), QString(350, 'x'));
    EXPECT_EQ(compactErrorText(QString(351, 'x'), limit), QString(350, 'x') + "…");
}
