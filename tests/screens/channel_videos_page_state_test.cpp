#include "components/snack_message_service.h"
#include "core/log.h"
#include "google/google_harness.h"
#include "screens/channel_videos_page/channel_videos_page_state.h"
#include "services/store/hidden_channels_service.h"
#include "services/youtube/windows_channel_metadata_service.h"
#include "services/youtube/windows_channel_video_catalog_service.h"
#include "support/eventually.h"
#include "support/fake_tool_folder.h"
#include "support/qt_printers.h"
#include "support/temp_store.h"
#include "youtube/fake_youtube_channels.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace mirelo;
using namespace mirelo::test;
using namespace std::chrono_literals;
using Body = ChannelVideosPageState::Body;

namespace {

const QString channelId = QStringLiteral("UCbois");
const SubscriptionChannel channel{channelId, "Atelier Bois", "", "Du bois, des outils."};

// A public page of the uploads listing: videos "{prefix}{n}", then a continuation token when
// `next` is not empty.
FakeAnswer page(const QString& prefix, int first, int count, const QString& next = {},
                bool tab = false) {
    const Json items = uploadItems(prefix, first, count, next);
    return FakeAnswer::json(tab ? uploadsTab(channelId, items) : uploadsContinuation(items));
}

// yt-dlp's flat entries of `ids`, each with likes, comments, a date and a duration of its own.
std::string catalogueOf(const QStringList& ids) {
    std::string lines;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        lines += Json{{"id", stdString(ids[i])},
                      {"title", stdString("Catalogue " + ids[i])},
                      {"channel", "Atelier Bois"},
                      {"channel_id", "UCbois"},
                      {"duration", 600 + i},
                      {"view_count", 5000 - i},
                      {"like_count", 100 + i},
                      {"comment_count", i},
                      {"timestamp", 1700000000 - i * 86400}}
                     .dump() +
                 "\n";
    }
    return lines;
}

QStringList numbered(const QString& prefix, int first, int count) {
    QStringList ids;
    for (int n = first; n < first + count; ++n) {
        ids.append(prefix + QString::number(n));
    }
    return ids;
}

QStringList idsOf(const QList<VideoItem>& videos) {
    QStringList ids;
    for (const VideoItem& video : videos) {
        ids.append(video.id);
    }
    return ids;
}

class ChannelVideosPageStateTest : public ::testing::Test {
protected:
    ChannelVideosPageStateTest() {
        youtube.channels.insert(channelId, {"Atelier Bois", "https://yt3.example/bois.jpg",
                                            std::nullopt, "Menuiserie au quotidien.",
                                            QStringLiteral("France"), "12,345 views"});
        tools.script(Json::array({{{"match", "/videos"}, {"stdout", catalogueOf({})}}}));
    }

    // The screen's services: the fakes, signed out unless signIn() was called.
    AppServiceSet services() {
        AppServiceSet set;
        set.hiddenChannels = &hidden;
        set.snacks = &snacks;
        set.googleAuth = google.auth.get();
        set.videoCatalogue = &catalogue;
        set.youtube.endpoints = endpointsOf(web);
        set.youtube.endpoints.googleApis = google.google.endpoints().googleApis;
        set.youtube.requestTimeLimit = 10s;
        if (withMetadata) {
            set.youtube.channelMetadata = [this](QString id, QObject* asker) {
                return metadata.getDetails(std::move(id), asker);
            };
        }
        return set;
    }

    void signIn() { ASSERT_TRUE(google.signIn().value); }

    // A channel of the fake Google with `count` uploads, each with its statistics.
    void publishOnDataApi(int count) {
        google.google.channels.insert(channelId,
                                      FakeGoogle::channelItem(channelId, "Atelier Bois", "UUbois"));
        QList<Json> items;
        for (int i = 0; i < count; ++i) {
            const QString id = QStringLiteral("api%1").arg(i);
            items.append(FakeGoogle::playlistItem(id, "Vidéo " + id, "Atelier Bois"));
            google.google.videos.insert(id, FakeGoogle::videoItem(id, "PT4M5S", 1000 + i));
        }
        google.google.playlistItems.insert("UUbois", items);
    }

    // The Data API's statistics of every page answered after `delay`, up to `pages` pages; the
    // next ones are refused for quota.
    void serveStatistics(std::chrono::milliseconds delay, int pages = 1000) {
        FakeGoogle& fake = google.google;
        fake.server().on("/youtube/v3/videos", [&fake, delay, pages,
                                                served = 0](const FakeRequest& request) mutable {
            if (++served > pages) {
                return FakeAnswer::json(fake.body("data_error_403_quota_exceeded.json"), 403);
            }
            Json items = Json::array();
            for (const QString& id :
                 request.query.queryItemValue("id", QUrl::FullyDecoded).split(',')) {
                items.push_back(fake.videos.value(id));
            }
            FakeAnswer answer = FakeAnswer::json(googleJson({{"items", items}}));
            answer.delay = delay;
            return answer;
        });
    }

    // The listing of the channel's videos tab: pages of 30 "n0".."n{count - 1}", newest first.
    void publishListing(int count) {
        youtube.uploads = [count](const QString&, const QString& continuation) {
            const int pageNumber =
                continuation.isEmpty() ? 1 : continuation.section('-', 1).toInt();
            const int first = (pageNumber - 1) * 30;
            const int size = std::min(30, count - first);
            const QString next =
                first + size < count ? QStringLiteral("page-%1").arg(pageNumber + 1) : QString();
            return page("n", first, size, next, continuation.isEmpty());
        };
    }

    ChannelVideosPageState& open() {
        state = std::make_unique<ChannelVideosPageState>(services());
        state->setChannel(channel);
        QObject::connect(state.get(), &ChannelVideosPageState::stateChanged, [this] {
            const QString label = state->loader().sourceLabel();
            if (labels.isEmpty() || labels.last() != label) {
                labels.append(label);
            }
        });
        state->start();
        return *state;
    }

    bool loadEnds() {
        return eventually([this] { return !state->loadingVideos(); });
    }

    QStringList shownIds() const { return idsOf(state->videos()->videos()); }

    int dataApiRequests() const { return google.google.dataRequests().size(); }

    // Requests for the uploads listing whose body has `key` = `value`.
    int listingRequests(const char* key, const char* value) const {
        int count = 0;
        for (const FakeRequest& request : web.requests()) {
            if (member(bodyOf(request), key) == Json(value)) {
                ++count;
            }
        }
        return count;
    }

    int listingRequests() const {
        int count = 0;
        for (const FakeRequest& request : web.requests()) {
            const Json body = bodyOf(request);
            if (body.contains("continuation") ||
                member(body, "params") == Json(FakeYoutubeChannels::videosTab)) {
                ++count;
            }
        }
        return count;
    }

    Log::Capture log;
    FakeWebServer web;
    FakeYoutubeChannels youtube{web};
    FakeToolFolder tools;
    WindowsChannelVideoCatalogService catalogue{tools.locator(), endpointsOf(web), {}};
    // yt-dlp's channel statistics complete the public details only where a test asks for them.
    bool withMetadata = false;
    WindowsChannelMetadataService metadata{tools.locator(), endpointsOf(web), {}};
    TempStore store;
    HiddenChannelsService hidden{*store};
    SnackMessageService snacks{nullptr};
    GoogleHarness google;
    std::unique_ptr<ChannelVideosPageState> state;
    QStringList labels;
};

} // namespace

// Signed out: the public listing, 30 videos a page, each completed by yt-dlp's catalogue (run
// once for the channel), with "Charger 30 vidéos de plus" while pages remain.
TEST_F(ChannelVideosPageStateTest, SignedOutReadsThePublicListingCompletedByYtDlp) {
    publishListing(65);
    tools.script(
        Json::array({{{"match", "/videos"}, {"stdout", catalogueOf(numbered("n", 0, 65))}}}));
    ChannelVideosPageState& page = open();
    EXPECT_EQ(page.body(), Body::Loading);
    ASSERT_TRUE(loadEnds());

    EXPECT_EQ(labels, QStringList({"Connexion à YouTube…", "Accès public • liste rapide",
                                   "Accès public • métadonnées groupées…", "Accès public"}));
    EXPECT_TRUE(log.contains("[CHANNEL] Data API indisponible -> fallback public: Aucune session "
                             "Google active."));
    EXPECT_EQ(page.body(), Body::Grid);
    EXPECT_EQ(page.countLine(), "30 chargées • Accès public");
    EXPECT_TRUE(page.moreButtonShown());
    EXPECT_EQ(shownIds(), numbered("n", 0, 30)) << "newest first: the catalogue's dates";
    const VideoItem first = page.videos()->videos().first();
    EXPECT_EQ(first.title, "Catalogue n0");
    EXPECT_EQ(first.likeCount, 100);
    EXPECT_EQ(first.duration, 600s);
    EXPECT_EQ(page.figures().likesMeasuredVideos, 30);
    EXPECT_EQ(dataApiRequests(), 0);

    labels.clear();
    page.loadMore();
    ASSERT_TRUE(eventually([&] { return !page.loadingMore(); }));
    EXPECT_EQ(labels, QStringList({"Accès public • page suivante…", "Accès public"}));
    EXPECT_EQ(page.countLine(), "60 chargées • Accès public");
    EXPECT_EQ(page.videos()->videos()[45].likeCount, 145) << "merged from the catalogue";

    page.loadMore();
    ASSERT_TRUE(eventually([&] { return !page.loadingMore(); }));
    EXPECT_EQ(page.countLine(), "65 vidéos • Accès public");
    EXPECT_FALSE(page.moreButtonShown());
    page.loadMore();
    EXPECT_FALSE(page.loadingMore()) << "nothing more to load";
    EXPECT_EQ(tools.calls().size(), 1u) << "the catalogue is read once per channel";
    EXPECT_EQ(listingRequests(), 3);
}

// Signed in: every upload with its statistics from the Data API, the details from its channel
// answer, and a new order sorts what is loaded without asking anything.
TEST_F(ChannelVideosPageStateTest, SignedInStreamsTheDataApiAndSortsLocally) {
    signIn();
    publishOnDataApi(120);
    ChannelVideosPageState& page = open();
    ASSERT_TRUE(loadEnds());

    EXPECT_EQ(labels.first(), "Connexion à YouTube…");
    EXPECT_EQ(labels.last(), "YouTube Data API");
    EXPECT_FALSE(labels.contains("Accès public • liste rapide"));
    EXPECT_EQ(page.countLine(), "120 vidéos • YouTube Data API");
    EXPECT_FALSE(page.moreButtonShown());
    EXPECT_EQ(listingRequests(), 0);
    EXPECT_TRUE(tools.calls().empty()) << "no yt-dlp catalogue";
    ASSERT_TRUE(eventually([&] { return !page.info()->loadingDetails(); }));
    EXPECT_TRUE(page.info()->chips().first().toMap().value("label") == "Créée le");

    // Equal dates: the newest order goes by views, highest first.
    EXPECT_EQ(shownIds().first(), "api119");
    const int requests = dataApiRequests() + web.requests().size();
    QSignalSpy rebuilt(&page, &ChannelVideosPageState::gridRebuilt);
    page.setSortIndex(static_cast<int>(ChannelSort::oldest));
    EXPECT_EQ(rebuilt.count(), 1);
    EXPECT_EQ(shownIds().first(), "api0");
    EXPECT_EQ(page.sortExplanation(), "Date de publication • plus ancienne en premier");
    EXPECT_FALSE(page.loadingVideos());
    EXPECT_EQ(dataApiRequests() + web.requests().size(), requests);
}

// A session Google refuses (401 on the first request) falls back on the public listing, which
// shows no error.
TEST_F(ChannelVideosPageStateTest, AnExpiredSessionFallsBackOnThePublicListing) {
    signIn();
    publishOnDataApi(10);
    google.google.expireAccessTokens();
    publishListing(12);
    ChannelVideosPageState& page = open();
    ASSERT_TRUE(loadEnds());
    EXPECT_EQ(page.errorText(), "");
    EXPECT_EQ(page.countLine(), "12 vidéos • Accès public");
    EXPECT_TRUE(log.contains("[CHANNEL] Data API indisponible -> fallback public: La session "
                             "Google a expiré."));
}

// The quota runs out after 200 videos: they stay, the label stays on the Data API and nothing
// falls back.
TEST_F(ChannelVideosPageStateTest, AQuotaErrorAfterSomeVideosKeepsThemWithoutFallback) {
    signIn();
    publishOnDataApi(250);
    publishListing(30);
    serveStatistics(0ms, 4);
    ChannelVideosPageState& page = open();
    ASSERT_TRUE(loadEnds());
    EXPECT_EQ(page.countLine(), "200 chargées • YouTube Data API");
    EXPECT_EQ(page.errorText(), "Le quota YouTube Data API du projet est temporairement épuisé.");
    EXPECT_EQ(page.body(), Body::Grid) << "the videos stay, the error is not shown";
    EXPECT_EQ(listingRequests(), 0);
}

// In public mode the listing is fetched in the chosen order: a new order loads from its first
// page. Likes have no order of their own there: newest first, then sorted by likes here.
TEST_F(ChannelVideosPageStateTest, ChangingTheOrderInPublicModeLoadsInThatOrder) {
    youtube.uploads = [](const QString&, const QString& continuation) {
        if (continuation == "sort-popular") {
            return FakeAnswer::json(uploadsContinuation(uploadItems("p", 0, 5, ""), true));
        }
        return page("n", 0, 5, {}, true);
    };
    tools.script(
        Json::array({{{"match", "/videos"},
                      {"stdout", catalogueOf(numbered("n", 0, 5) + numbered("p", 0, 5))}}}));
    ChannelVideosPageState& page = open();
    ASSERT_TRUE(loadEnds());
    EXPECT_EQ(shownIds(), numbered("n", 0, 5));

    EXPECT_EQ(listingRequests("params", FakeYoutubeChannels::videosTab), 1);
    page.setSortIndex(static_cast<int>(ChannelSort::mostViewed));
    EXPECT_TRUE(page.loadingVideos()) << "a full load in the new order";
    ASSERT_TRUE(loadEnds());
    EXPECT_EQ(listingRequests("continuation", "sort-popular"), 1);
    EXPECT_EQ(shownIds(), numbered("p", 0, 5));

    page.setSortIndex(static_cast<int>(ChannelSort::mostLiked));
    ASSERT_TRUE(loadEnds());
    EXPECT_EQ(listingRequests("params", FakeYoutubeChannels::videosTab), 3);
    EXPECT_EQ(std::count_if(web.requests().cbegin(), web.requests().cend(),
                            [](const FakeRequest& request) {
                                return bodyOf(request).contains("continuation");
                            }),
              1)
        << "newest first: no sort chip asked";
    // The catalogue gives the later entries more likes.
    EXPECT_EQ(shownIds(), QStringList({"n4", "n3", "n2", "n1", "n0"}));
    EXPECT_EQ(page.sortExplanation(), "Likes publics • plus aimée en premier");
}

// A refresh while the first load waits: only the second load's answers are shown.
TEST_F(ChannelVideosPageStateTest, OnlyTheLatestLoadIsShown) {
    int tabs = 0;
    youtube.uploads = [&](const QString&, const QString&) {
        FakeAnswer answer =
            ++tabs == 1 ? page("old", 0, 30, "old-2", true) : page("new", 0, 12, {}, true);
        if (tabs == 1) {
            answer.delay = 400ms;
        }
        return answer;
    };
    ChannelVideosPageState& page = open();
    ASSERT_TRUE(eventually([&] { return tabs == 1; }));
    page.refresh();
    ASSERT_TRUE(loadEnds());
    EXPECT_EQ(tabs, 2);
    // Past the first answer's delay: it never shows.
    EXPECT_TRUE(staysFor([&] { return shownIds() == numbered("new", 0, 12); }, 700ms));
    EXPECT_EQ(page.countLine(), "12 vidéos • Accès public");
}

// A refresh while the Data API streams: the first stream stops being read, nothing is shown
// twice.
TEST_F(ChannelVideosPageStateTest, ARefreshEndsTheStreamBeingRead) {
    signIn();
    publishOnDataApi(150);
    serveStatistics(150ms);
    ChannelVideosPageState& page = open();
    ASSERT_TRUE(eventually([&] { return page.loader().videos().size() >= 50; }));
    ASSERT_LT(page.loader().videos().size(), 150) << "the first stream is still being read";
    page.refresh();
    ASSERT_TRUE(loadEnds());
    // Longer than two pages of the first stream would take.
    EXPECT_TRUE(staysFor([&] { return page.loader().videos().size() == 150; }, 700ms));
    EXPECT_EQ(page.countLine(), "150 vidéos • YouTube Data API");
    const QStringList ids = shownIds();
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), 150);
}

// Closing the screen while yt-dlp lists the catalogue and reads the channel's statistics ends
// both and keeps nothing of them; closing it while the Data API answers sends no further
// request.
TEST_F(ChannelVideosPageStateTest, ClosingTheScreenMidLoadLeavesNothingRunning) {
    withMetadata = true;
    publishListing(30);
    tools.script(Json::array({{{"match", "--dump-single-json"}, {"hang", true}},
                              {{"match", "/videos"}, {"hang", true}}}));
    open();
    ASSERT_TRUE(eventually([&] { return tools.liveChildren() == 2; }));
    state.reset();
    EXPECT_TRUE(tools.childrenEnded());
    EXPECT_TRUE(eventually([&] { return log.contains("plus personne n’attend le catalogue"); }));
    EXPECT_TRUE(
        eventually([&] { return log.contains("plus personne n’attend la chaîne UCbois"); }));
    EXPECT_EQ(tools.calls().size(), 2u) << "the about page is not read for nobody";

    signIn();
    publishOnDataApi(200);
    serveStatistics(300ms);
    open();
    // The channel's details, its uploads playlist, the first page and its statistics.
    ASSERT_TRUE(eventually([&] { return dataApiRequests() == 4; }));
    state.reset();
    EXPECT_TRUE(staysFor([&] { return dataApiRequests() == 4; }, 600ms));
}

// A public listing that fails shows its error in place of the grid; "Réessayer" loads again.
// A channel without public videos says so.
TEST_F(ChannelVideosPageStateTest, FailedAndEmptyListings) {
    youtube.uploads = [](const QString&, const QString&) {
        return FakeYoutubeChannels::unavailable();
    };
    ChannelVideosPageState& page = open();
    ASSERT_TRUE(loadEnds());
    EXPECT_EQ(page.body(), Body::Failed);
    EXPECT_NE(page.errorText(), "");
    EXPECT_EQ(page.countLine(), "0 chargée • Accès public • liste rapide");

    publishListing(0);
    page.refresh();
    ASSERT_TRUE(loadEnds());
    EXPECT_EQ(page.body(), Body::Empty);
    EXPECT_EQ(page.errorText(), "");
    EXPECT_EQ(page.countLine(), "0 vidéo • Accès public");
    EXPECT_TRUE(tools.calls().empty()) << "no video: no catalogue";
}

// A further page that fails leaves the videos and says why for 4 seconds.
TEST_F(ChannelVideosPageStateTest, AFailingFurtherPageKeepsTheVideos) {
    youtube.uploads = [](const QString&, const QString& continuation) {
        return continuation.isEmpty() ? page("n", 0, 30, "page-2", true)
                                      : FakeYoutubeChannels::unavailable();
    };
    ChannelVideosPageState& page = open();
    ASSERT_TRUE(loadEnds());
    QSignalSpy shown(&snacks, &SnackMessageService::shown);
    page.loadMore();
    ASSERT_TRUE(eventually([&] { return !page.loadingMore(); }));
    ASSERT_EQ(shown.count(), 1);
    EXPECT_TRUE(shown[0][0].toString().startsWith("Impossible de charger la page suivante : "));
    EXPECT_EQ(shown[0][1].value<std::chrono::milliseconds>(), 4000ms);
    EXPECT_EQ(page.countLine(), "30 chargées • Accès public");
    EXPECT_EQ(page.body(), Body::Grid);
    EXPECT_TRUE(page.moreButtonShown());
}

TEST_F(ChannelVideosPageStateTest, HidingTheChannelAsksToClose) {
    publishListing(3);
    ChannelVideosPageState& page = open();
    QSignalSpy closing(&page, &ChannelVideosPageState::closeRequested);
    page.hideChannel();
    EXPECT_EQ(closing.count(), 1);
    EXPECT_TRUE(hidden.isHiddenChannel(channelId, ""));
}
