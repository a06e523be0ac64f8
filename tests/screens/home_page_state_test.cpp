#include "components/snack_message_service.h"
#include "core/log.h"
#include "core/text_forms.h"
#include "screens/home_page/home_page_state.h"
#include "services/recommendations/interest_profile_service.h"
#include "services/store/app_settings_service.h"
#include "services/youtube/channel_preview_metadata_service.h"
#include "support/eventually.h"
#include "support/radar_world.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace mirelo;
using namespace mirelo::test;
using namespace std::chrono_literals;

namespace {

QStringList ids(const RadarRailModel& rail) {
    QStringList result;
    for (const RadarRecommendation& recommendation : rail.recommendations()) {
        result.append(recommendation.video.id);
    }
    return result;
}

QStringList ids(const HomeVideoRailModel& rail) {
    QStringList result;
    for (const HomeVideo& video : rail.videos()) {
        result.append(video.video.id);
    }
    return result;
}

QStringList radarIds(HomePageState& home) {
    return ids(*home.forYou()) + ids(*home.continueTopic()) + ids(*home.discovery());
}

class HomePageStateTest : public ::testing::Test {
protected:
    HomePageStateTest() {
        set.library = &world.library;
        set.hiddenChannels = &world.hidden;
        set.interests = &interests;
        set.settings = &settings;
        set.radar = &world.radar;
        set.snacks = &snacks;
        set.channelPreviews = &previews;
    }

    // A home page started as after the first frame, its first feed shown.
    std::unique_ptr<HomePageState> started() {
        auto home = std::make_unique<HomePageState>(set, 20ms);
        home->start();
        EXPECT_TRUE(eventually([&] { return !home->loading(); }));
        return home;
    }

    RadarWorld world;
    InterestProfileService interests{*world.store};
    AppSettingsService settings{*world.store};
    SnackMessageService snacks{nullptr};
    ChannelPreviewMetadataService previews{[this] {
        YoutubeServiceOptions options;
        options.endpoints.youtubeWeb = world.server.baseUrl().toString();
        return options;
    }()};
    AppServiceSet set;
};

} // namespace

TEST_F(HomePageStateTest, NothingIsGeneratedBeforeTheFirstFrameThenTheRailsFill) {
    world.seed();
    world.library.savePlaybackPosition("h2", 65s, 10min);
    HomePageState home(set, 20ms);
    EXPECT_TRUE(home.loading()) << "the rails wait for the first feed";
    EXPECT_TRUE(home.lanesEmpty());
    EXPECT_TRUE(staysFor([&] { return world.index.queries().isEmpty(); }, 50ms));
    EXPECT_EQ(home.summary(), "2 vidéos dans l’historique • 1 favori • recommandations classées "
                              "localement");

    home.start();
    EXPECT_TRUE(home.loading());
    ASSERT_TRUE(eventually([&] { return !home.loading(); }));
    EXPECT_FALSE(home.lanesEmpty());
    EXPECT_EQ(home.forYou()->count(), std::min<qsizetype>(8, home.feed()->forYou.size()));
    EXPECT_TRUE(home.errorText().isEmpty());
    EXPECT_FALSE(radarIds(home).contains("h1"));

    EXPECT_EQ(ids(*home.continueWatching()), QStringList({"h2"}));
    EXPECT_EQ(home.continueWatching()->data(home.continueWatching()->index(0),
                                            HomeVideoRailModel::resumeTextRole),
              "Reprendre à 1:05");
    EXPECT_NEAR(HomeVideoRailModel::progress(home.continueWatching()->videos()[0]), 65.0 / 600,
                1e-9);
    EXPECT_EQ(ids(*home.recentHistory()), QStringList({"h1", "h2"}));
    EXPECT_EQ(ids(*home.recentFavorites()), QStringList({"f1"}));
    EXPECT_TRUE(home.rediscover()->videos().isEmpty());

    // Channel details that cannot be read only leave the subscribers out.
    RadarRailModel& rail = *home.forYou();
    ASSERT_TRUE(eventually(
        [&] { return !rail.data(rail.index(0), RadarRailModel::metadataLoadingRole).toBool(); }));
    EXPECT_EQ(rail.data(rail.index(0), RadarRailModel::metadataLineRole),
              compactCount(12500) + " vues");
}

TEST_F(HomePageStateTest, LibraryChangesRefreshOnceAfterTheLastAndWhileLoadingAreDropped) {
    world.seed();
    const auto home = started();
    EXPECT_EQ(world.radar.shuffleCounter(), 0);

    // The searches now take long enough for the refresh a change asks during them to come while
    // they run: the guard drops it.
    world.index.delayAnswers(300ms);
    QObject::connect(home.get(), &HomePageState::loadingChanged, home.get(), [&] {
        if (home->loading()) {
            world.library.toggleFavorite(RadarWorld::video("x3", "Islande", "Géo", 10));
        }
    });
    world.library.addToHistory(RadarWorld::video("x1", "Volcans actifs", "Géo", 10), true);
    world.library.addToHistory(RadarWorld::video("x2", "Volcans éteints", "Géo", 10), true);
    ASSERT_TRUE(eventually([&] { return world.radar.shuffleCounter() == 1 && !home->loading(); }));
    EXPECT_TRUE(staysFor([&] { return !home->loading(); }, 100ms));
    EXPECT_EQ(world.radar.shuffleCounter(), 1) << "one forced refresh for the three changes";
    EXPECT_EQ(ids(*home->recentHistory()).first(2), QStringList({"x2", "x1"}))
        << "the library rails follow at once";

    world.library.clearHistory();
    world.library.clearFavorites();
    ASSERT_TRUE(eventually([&] { return home->libraryEmpty() && home->lanesEmpty(); }));
    EXPECT_FALSE(home->feed());
    EXPECT_EQ(home->summary(), "Regarde quelques vidéos pour donner du signal au Radar.");
}

TEST_F(HomePageStateTest, CorrectionsEditTheRailsAndSayWhatHappens) {
    world.seed();
    const auto home = started();
    QList<QPair<QString, std::chrono::milliseconds>> shown;
    QObject::connect(&snacks, &SnackMessageService::shown, home.get(),
                     [&](const QString& text, std::chrono::milliseconds duration) {
                         shown.append({text, duration});
                     });

    ASSERT_TRUE(radarIds(*home).contains("v1"));
    home->dismiss("v1");
    EXPECT_FALSE(radarIds(*home).contains("v1"));
    for (const auto& [name, list] : home->feed()->categories) {
        for (const RadarRecommendation& r : list) {
            EXPECT_NE(r.video.id, "v1") << name.toStdString();
        }
    }
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].first, "Pas maintenant. Cette vidéo disparaît du Radar pendant un moment.");
    EXPECT_EQ(shown[0].second, 2s);
    EXPECT_TRUE(world.store->getText("mirelo.radar.dismissed.v1")->contains("v1"));

    const QStringList delta = {"m2", "m3", "m4"};
    ASSERT_TRUE(std::any_of(delta.cbegin(), delta.cend(),
                            [&](const QString& id) { return radarIds(*home).contains(id); }));
    home->reduceAuthor("  dELTA ");
    for (const QString& id : delta) {
        EXPECT_FALSE(radarIds(*home).contains(id)) << id.toStdString();
    }
    EXPECT_EQ(shown.last().first, "Le Radar montrera moins de vidéos de   dELTA .");
    EXPECT_EQ(world.radar._readReducedAuthors().value("delta"), 1);
}

TEST_F(HomePageStateTest, MoodsComeBackFromTheCacheAndInterestsFilterTheLibraryRails) {
    world.seed();
    world.library.addToHistory(
        RadarWorld::video("p1", "Débat : élection présidentielle", "LCP", 40), true);
    world.library.savePlaybackPosition("p1", 10min, 40min);
    world.library.savePlaybackPosition("h1", 5min, 20min);
    const auto home = started();
    const qsizetype asked = world.index.queries().size();

    home->changeMode(int(RadarSessionMode::relax));
    ASSERT_TRUE(eventually([&] { return !home->loading(); }));
    const qsizetype afterRelax = world.index.queries().size();
    EXPECT_GT(afterRelax, asked);
    home->changeMode(int(RadarSessionMode::normal));
    EXPECT_FALSE(home->loading()) << "the normal feed is still cached";
    EXPECT_EQ(world.index.queries().size(), afterRelax);
    EXPECT_EQ(home->mode(), int(RadarSessionMode::normal));

    EXPECT_EQ(ids(*home->continueWatching()), QStringList({"p1", "h1"}));
    home->changeInterest("Politique");
    EXPECT_EQ(home->interest(), "Politique");
    EXPECT_EQ(ids(*home->continueWatching()), QStringList({"p1"}));
    EXPECT_EQ(ids(*home->recentHistory()), QStringList({"p1"}));
    EXPECT_EQ(ids(*home->recentFavorites()), QStringList({"f1"})) << "not filtered";
    // The interest chips wait for the generation; the mood chips do not, but their feed comes
    // with the next refresh.
    ASSERT_TRUE(home->loading());
    home->changeInterest("Musique");
    EXPECT_EQ(home->interest(), "Politique");
    home->changeMode(int(RadarSessionMode::learn));
    EXPECT_EQ(home->mode(), int(RadarSessionMode::learn));
    ASSERT_TRUE(eventually([&] { return !home->loading(); }));
    EXPECT_EQ(home->feed()->mode, RadarSessionMode::normal);

    home->changeInterest("Musique");
    EXPECT_TRUE(home->continueWatching()->videos().isEmpty())
        << "no interest category of that name";
    EXPECT_TRUE(eventually([&] { return !home->loading(); }));
}

TEST_F(HomePageStateTest, RediscoverTakesOlderFavouritesThenOlderHistory) {
    QList<VideoItem> history;
    QList<VideoItem> favorites;
    for (int n = 1; n <= 20; ++n) {
        history.append(RadarWorld::video(QStringLiteral("h%1").arg(n), "Titre", "C", 5));
    }
    for (int n = 1; n <= 7; ++n) {
        favorites.append(RadarWorld::video(QStringLiteral("f%1").arg(n), "Titre", "C", 5));
    }
    favorites.append(history[17]); // h18, a favourite too, is taken once
    const auto all = [](const VideoItem&) { return true; };
    QStringList chosen;
    for (const VideoItem& video : HomePageState::_buildRediscover(history, favorites, all)) {
        chosen.append(video.id);
    }
    EXPECT_EQ(chosen, QStringList({"f7", "h18", "h16", "h17", "h19", "h20"}));

    favorites.removeLast();
    chosen.clear();
    for (const VideoItem& video : HomePageState::_buildRediscover(history, favorites, all)) {
        chosen.append(video.id);
    }
    EXPECT_EQ(chosen, QStringList({"f7", "h16", "h17", "h18", "h19", "h20"}));
}

TEST_F(HomePageStateTest, TheSummaryCountsInTheSingularAndThePlural) {
    EXPECT_EQ(HomePageState::summaryText(1, 0),
              "1 vidéo dans l’historique • 0 favori • recommandations classées localement");
    EXPECT_EQ(HomePageState::summaryText(1, 2),
              "1 vidéo dans l’historique • 2 favoris • recommandations classées localement");
    EXPECT_EQ(HomePageState::summaryText(0, 5),
              "Regarde quelques vidéos pour donner du signal au Radar.");
}

TEST_F(HomePageStateTest, AFailedGenerationSaysSoAndKeepsThePreviousFeed) {
    world.seed();
    const auto home = started();
    const QStringList before = radarIds(*home);
    ASSERT_FALSE(before.isEmpty());

    Log::Capture log;
    world.clockFails = true;
    home->shuffle();
    ASSERT_TRUE(eventually([&] { return !home->loading(); }));
    EXPECT_EQ(home->errorText(), "Le Radar n’a pas pu reconstruire les propositions.");
    EXPECT_EQ(radarIds(*home), before);
    EXPECT_TRUE(log.contains("[RADAR] génération échouée: Horloge indisponible"));

    world.clockFails = false;
    home->retry();
    ASSERT_TRUE(eventually([&] { return !home->loading(); }));
    EXPECT_TRUE(home->errorText().isEmpty());
}

TEST_F(HomePageStateTest, TheYoungAudienceLevelIsFollowedAtOnce) {
    world.seed();
    world.library.addToHistory(RadarWorld::video("k1", "Comptines du soir", "Petits Loups", 12),
                               true);
    world.library.savePlaybackPosition("k1", 1min, 12min);
    const auto home = started();
    ASSERT_TRUE(radarIds(*home).contains("r3"));
    ASSERT_TRUE(ids(*home->continueWatching()).contains("k1"));

    // The Radar reads the same setting.
    world.youngAudience = YoungAudienceLevel::moderate;
    settings.setYoungAudienceFilterLevel(1);
    EXPECT_FALSE(radarIds(*home).contains("r3")) << "at once, before any search";
    EXPECT_FALSE(ids(*home->continueWatching()).contains("k1"));
    EXPECT_FALSE(ids(*home->recentHistory()).contains("k1"));
    ASSERT_TRUE(eventually([&] { return !home->loading(); }));
    EXPECT_FALSE(radarIds(*home).contains("r3"));

    world.youngAudience = YoungAudienceLevel::off;
    settings.setYoungAudienceFilterLevel(0);
    EXPECT_TRUE(ids(*home->recentHistory()).contains("k1"));
    ASSERT_TRUE(eventually([&] { return !home->loading() && radarIds(*home).contains("r3"); }));
}

TEST(RadarRailModelTest, ANewFeedRefillsTheRowsInPlaceAndAddsOrRemovesOnlyTheDifference) {
    RadarRailModel rail;
    QSignalSpy resets(&rail, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&rail, &QAbstractItemModel::dataChanged);
    const auto recommendations = [](const QString& prefix, int count) {
        QList<RadarRecommendation> list;
        for (int n = 0; n < count; ++n) {
            RadarRecommendation r;
            r.video = RadarWorld::video(prefix + QString::number(n), "Titre", "Chaîne", 5);
            r.score = 40 + n;
            list.append(r);
        }
        return list;
    };
    for (const auto& [prefix, count] :
         QList<QPair<QString, int>>{{"a", 3}, {"b", 5}, {"c", 2}, {"d", 0}, {"e", 2}}) {
        rail.setRecommendations(recommendations(prefix, count));
        ASSERT_EQ(rail.rowCount(), count);
        for (int row = 0; row < count; ++row) {
            EXPECT_EQ(rail.data(rail.index(row), RadarRailModel::videoRole).value<VideoItem>().id,
                      prefix + QString::number(row));
            EXPECT_EQ(rail.data(rail.index(row), RadarRailModel::scoreRole).toInt(), 40 + row);
        }
    }
    EXPECT_EQ(resets.size(), 0);
    EXPECT_EQ(changed.size(), 2) << "b refills a's 3 rows, c refills 2 of b's";
}

TEST_F(HomePageStateTest, WithoutARadarOnlyTheLibraryRailsAreShown) {
    world.seed();
    set.radar = nullptr;
    set.hiddenChannels = nullptr;
    set.channelPreviews = nullptr;
    HomePageState home(set, 20ms);
    EXPECT_FALSE(home.loading());
    home.start();
    EXPECT_FALSE(home.loading());
    EXPECT_TRUE(home.lanesEmpty());
    EXPECT_EQ(ids(*home.recentHistory()), QStringList({"h1", "h2"}));
    home.shuffle();
    EXPECT_FALSE(home.loading());
    EXPECT_TRUE(world.index.queries().isEmpty());
}
