#include "core/log.h"
#include "fakes/fake_web_server.h"
#include "screens/search_answers.h"
#include "screens/search_page/search_page_state.h"
#include "services/store/app_settings_service.h"
#include "support/eventually.h"
#include "support/temp_store.h"
#include "youtube/youtube_fixtures.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace mirelo;
using namespace mirelo::test;
using namespace std::chrono_literals;
using Body = SearchPageState::Body;

namespace {

const QString searchPath = QStringLiteral("/youtubei/v1/search");

class SearchPageStateTest : public ::testing::Test {
protected:
    SearchPageStateTest() { settings.initialize(); }

    YoutubeServiceOptions options(std::chrono::milliseconds timeLimit = 10s) {
        YoutubeServiceOptions options;
        options.endpoints = endpointsOf(server);
        options.requestTimeLimit = timeLimit;
        options.searchRetryDelay = 1ms;
        return options;
    }

    // Answers every search with `answer` after `delay`.
    void answerWith(FakeAnswer answer, std::chrono::milliseconds delay = 0ms) {
        answer.delay = delay;
        server.on(searchPath, answer);
    }

    bool searchEnds(SearchPageState& state) {
        return eventually([&] { return !state.isSearching(); }, 10s);
    }

    QStringList resultIds(SearchPageState& state) {
        QStringList ids;
        for (const VideoItem& video : state.results()->videos()) {
            ids.append(video.id);
        }
        return ids;
    }

    FakeWebServer server;
    TempStore store;
    AppSettingsService settings{*store};
};

FakeAnswer threeVideos() {
    return FakeAnswer::json(searchAnswer(
        {{"a1", "Premier", 10, ""}, {"a2", "Deuxième", 20, ""}, {"a3", "Troisième", 30, ""}}));
}

} // namespace

TEST_F(SearchPageStateTest, BodyGoesFromWelcomeThroughSearchingToResultsOrNothingFound) {
    SearchPageState state(options(), settings);
    EXPECT_EQ(state.body(), Body::Welcome);

    answerWith(threeVideos(), 100ms);
    state.setQuery("  tarte  ");
    state.search();
    EXPECT_TRUE(state.isSearching());
    EXPECT_EQ(state.lastQuery(), "tarte");
    EXPECT_EQ(state.body(), Body::Searching);
    ASSERT_TRUE(searchEnds(state));
    EXPECT_EQ(state.body(), Body::Results);
    EXPECT_EQ(resultIds(state), QStringList({"a1", "a2", "a3"}));
    EXPECT_EQ(bodyOf(server.requests().last())["query"], "tarte");

    answerWith(FakeAnswer::json(searchAnswer({})));
    state.setQuery("introuvable");
    state.search();
    ASSERT_TRUE(searchEnds(state));
    EXPECT_EQ(state.body(), Body::NothingFound);
    EXPECT_EQ(state.lastQuery(), "introuvable");
}

TEST_F(SearchPageStateTest, EmptyQueriesAndASecondEnterWhileSearchingAskNothing) {
    SearchPageState state(options(), settings);
    for (const QString query : {"", "    ", "\t\n"}) {
        state.setQuery(query);
        state.search();
        EXPECT_FALSE(state.isSearching()) << query.toStdString();
    }
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(state.body(), Body::Welcome);

    answerWith(threeVideos(), 100ms);
    state.setQuery("tarte");
    state.search();
    state.setQuery("autre chose");
    state.search();
    ASSERT_TRUE(searchEnds(state));
    EXPECT_EQ(server.requestCount(searchPath), 1);
    EXPECT_EQ(state.lastQuery(), "tarte");
}

TEST_F(SearchPageStateTest, OldResultsStayUnderTheNewQueryUntilTheNewOnesArrive) {
    SearchPageState state(options(), settings);
    answerWith(threeVideos());
    state.setQuery("tarte");
    state.search();
    ASSERT_TRUE(searchEnds(state));

    answerWith(FakeAnswer::json(searchAnswer({{"b1", "Nouveau", 5, ""}})), 100ms);
    state.setQuery("gâteau");
    state.search();
    EXPECT_TRUE(state.isSearching());
    EXPECT_EQ(state.body(), Body::Results) << "old cards under the new header";
    EXPECT_EQ(state.lastQuery(), "gâteau");
    EXPECT_EQ(resultIds(state), QStringList({"a1", "a2", "a3"}));
    ASSERT_TRUE(searchEnds(state));
    EXPECT_EQ(resultIds(state), QStringList({"b1"}));
}

TEST_F(SearchPageStateTest, EachFailureKindShowsItsMessageEmptiesTheListAndIsLogged) {
    FakeAnswer dropped;
    dropped.dropConnection = true;
    FakeAnswer slow = FakeAnswer::json("{}");
    slow.delay = 2s;
    const struct {
        const char* name;
        FakeAnswer answer;
        QString message;
    } cases[] = {
        {"request limit", FakeAnswer::json("{}", 429),
         "YouTube limite temporairement les requêtes depuis cette connexion.\nAttends quelques "
         "minutes avant de réessayer."},
        {"network", dropped,
         "La connexion à YouTube a échoué ou a expiré.\nVérifie Internet, puis réessaie."},
        {"timeout", slow,
         "La connexion à YouTube a échoué ou a expiré.\nVérifie Internet, puis réessaie."},
        {"transient", FakeAnswer::json("{}", 503),
         "YouTube rencontre un problème temporaire.\nUne nouvelle tentative a été faite ; "
         "réessaie dans un instant."},
        {"fatal", FakeAnswer::json("{\"contents"),
         "YouTube a modifié sa réponse et la recherche ne peut pas la lire.\nMets l’application "
         "à jour puis réessaie."},
        {"other", FakeAnswer::json("{}", 403),
         "Impossible de récupérer les résultats YouTube.\nRéessaie dans un instant."},
    };
    for (const auto& c : cases) {
        SearchPageState state(options(c.answer.delay > 0ms ? 300ms : 10s), settings);
        answerWith(threeVideos());
        state.setQuery("tarte");
        state.search();
        ASSERT_TRUE(searchEnds(state)) << c.name;
        ASSERT_EQ(state.results()->count(), 3) << c.name;

        server.on(searchPath, c.answer);
        Log::Capture log;
        state.search();
        ASSERT_TRUE(searchEnds(state)) << c.name;
        EXPECT_EQ(state.errorMessage(), c.message) << c.name;
        EXPECT_EQ(state.body(), Body::Failed) << c.name;
        EXPECT_EQ(state.results()->count(), 0) << c.name;
        EXPECT_TRUE(log.contains("Recherche YouTube échouée: ")) << c.name;

        // Retrying clears the message at once and searches again.
        answerWith(threeVideos());
        state.search();
        EXPECT_TRUE(state.errorMessage().isEmpty()) << c.name;
        EXPECT_EQ(state.body(), Body::Searching) << c.name;
        ASSERT_TRUE(searchEnds(state)) << c.name;
        EXPECT_EQ(state.body(), Body::Results) << c.name;
    }
}

TEST_F(SearchPageStateTest, ClearingDuringASearchEmptiesTheScreenThenTheLateResultsShow) {
    SearchPageState state(options(), settings);
    answerWith(threeVideos(), 150ms);
    state.setQuery("tarte");
    state.search();
    state.clear();
    EXPECT_EQ(state.query(), "");
    EXPECT_EQ(state.lastQuery(), "");
    EXPECT_TRUE(state.isSearching()) << "the running search is not cancelled";
    EXPECT_EQ(state.results()->count(), 0);
    EXPECT_EQ(state.body(), Body::Searching) << "a search runs with nothing to show";
    ASSERT_TRUE(searchEnds(state));
    EXPECT_EQ(state.body(), Body::Results);
    EXPECT_EQ(state.results()->count(), 3);

    state.clear();
    EXPECT_EQ(state.body(), Body::Welcome);
    EXPECT_EQ(state.results()->count(), 0);
}

TEST_F(SearchPageStateTest, ResultsAreRankedByTheLanguageHeldWhenTheyArrive) {
    SearchPageState state(options(), settings);
    answerWith(FakeAnswer::json(searchAnswer({
                   {"plain", "Vidéo 1", 10, ""},
                   {"french", "Le test de la semaine avec les amis", 10, ""},
                   {"dubbed", "Film (VF)", 2000000, ""},
               })),
               100ms);
    state.setQuery("film");
    state.search();
    settings.setPreferredLanguage("fr");
    ASSERT_TRUE(searchEnds(state));
    EXPECT_EQ(resultIds(state), QStringList({"dubbed", "french", "plain"}));
}

TEST_F(SearchPageStateTest, AStateGoneDuringTheSearchIsLeftAlone) {
    auto* state = new SearchPageState(options(), settings);
    answerWith(threeVideos(), 100ms);
    state->setQuery("tarte");
    state->search();
    delete state;
    // The answer comes 100 ms later to a search whose state is gone.
    EXPECT_TRUE(staysFor([&] { return server.requestCount(searchPath) <= 1; }, 300ms))
        << "no use of the deleted state, no second search";
}

namespace {

std::string continuationOf(const FakeRequest& request) {
    return bodyOf(request).value("continuation", "");
}

} // namespace

// Each page is ranked on its own and goes below the cards shown; a failed page keeps them all
// and is asked again only when the person says so.
TEST_F(SearchPageStateTest, PagesGoBelowTheShownOnesAndAFailedPageWaitsForRetry) {
    auto failing = std::make_shared<bool>(true);
    server.on(searchPath, [failing](const FakeRequest& request) {
        const std::string token = continuationOf(request);
        if (token == "p2") {
            return FakeAnswer::json(searchContinuation(
                {{"b1", "Vidéo 1", 10, ""}, {"b2", "Le test de la semaine avec les amis", 10, ""}},
                "p3"));
        }
        if (token == "p3") {
            if (*failing) {
                return FakeAnswer::json("{}", 503);
            }
            return FakeAnswer::json(searchContinuation({{"c1", "Dernière", 10, ""}}));
        }
        return FakeAnswer::json(searchAnswer({{"a1", "Premier", 10, ""},
                                              {"a2", "Le test de la semaine avec les amis", 10, ""},
                                              {"a3", "Troisième", 10, ""}},
                                             "p2"));
    });
    SearchPageState state(options(), settings);
    state.setQuery("tarte");
    state.search();
    ASSERT_TRUE(searchEnds(state));
    settings.setPreferredLanguage("fr");

    state.loadNextPage();
    EXPECT_TRUE(state.results()->isLoading());
    state.loadNextPage(); // scrolled to the end again meanwhile: one request
    ASSERT_TRUE(eventually([&] { return !state.results()->isLoading(); }));
    EXPECT_EQ(resultIds(state), QStringList({"a1", "a2", "a3", "b2", "b1"}));

    Log::Capture log;
    state.loadNextPage();
    ASSERT_TRUE(eventually([&] { return !state.results()->errorText().isEmpty(); }));
    EXPECT_FALSE(state.results()->isLoading());
    EXPECT_EQ(state.results()->errorText(),
              "YouTube rencontre un problème temporaire.\nUne nouvelle tentative a été faite ; "
              "réessaie dans un instant.");
    EXPECT_EQ(state.body(), Body::Results) << "the cards stay";
    EXPECT_EQ(state.results()->count(), 5);
    EXPECT_TRUE(log.contains("Page suivante de la recherche échouée: "));
    const int asked = server.requestCount(searchPath);
    state.loadNextPage();
    EXPECT_TRUE(staysFor([&] { return server.requestCount(searchPath) == asked; }, 100ms))
        << "no new try until the person asks for one";

    *failing = false;
    state.retryNextPage();
    EXPECT_EQ(state.results()->errorText(), "");
    ASSERT_TRUE(eventually([&] { return state.results()->count() == 6; }));
    EXPECT_FALSE(state.results()->isLoading());
    EXPECT_EQ(continuationOf(server.requests().last()), "p3");

    state.loadNextPage(); // the end of the results
    EXPECT_FALSE(state.results()->isLoading());
    EXPECT_TRUE(staysFor([&] { return server.requestCount(searchPath) == asked + 1; }, 100ms));
}

TEST_F(SearchPageStateTest, ANewSearchOrAClearDropsAPageStillOnItsWay) {
    server.on(searchPath, [](const FakeRequest& request) {
        if (continuationOf(request) == "p2") {
            FakeAnswer late = FakeAnswer::json(searchContinuation({{"late", "Tard", 1, ""}}));
            late.delay = 150ms;
            return late;
        }
        const bool other = bodyOf(request)["query"] == "autre";
        return FakeAnswer::json(searchAnswer({{other ? "b1" : "a1", "Vidéo", 1, ""}}, "p2"));
    });
    SearchPageState state(options(), settings);
    state.setQuery("tarte");
    state.search();
    ASSERT_TRUE(searchEnds(state));

    state.loadNextPage();
    state.setQuery("autre");
    state.search();
    EXPECT_FALSE(state.results()->isLoading());
    ASSERT_TRUE(searchEnds(state));
    EXPECT_TRUE(staysFor([&] { return resultIds(state) == QStringList({"b1"}); }, 300ms));

    state.loadNextPage();
    state.clear();
    EXPECT_FALSE(state.results()->isLoading());
    EXPECT_TRUE(staysFor([&] { return state.results()->count() == 0; }, 300ms));
}

TEST_F(SearchPageStateTest, AnAddressOpensWhatItNamesOrSaysWhyItCannot) {
    server.on("/youtubei/v1/player", [](const FakeRequest& request) {
        if (bodyOf(request)["videoId"] == "vidWeb00001") {
            return FakeAnswer::json(readFixture("player_web.json"));
        }
        return FakeAnswer::json(R"({"playabilityStatus":{"status":"LOGIN_REQUIRED",
                                    "reason":"This video is private"}})");
    });
    server.on("/youtubei/v1/navigation/resolve_url",
              FakeAnswer::json(R"({"endpoint":{"browseEndpoint":{
                  "browseId":"UCbois000000000000000001"}}})"));
    server.on("/youtubei/v1/browse", FakeAnswer::json(readFixture("channel_page.json")));
    answerWith(threeVideos());
    SearchPageState state(options(), settings);
    state.setQuery("tarte");
    state.search();
    ASSERT_TRUE(searchEnds(state));
    QSignalSpy videos(&state, &SearchPageState::videoOpened);
    QSignalSpy channels(&state, &SearchPageState::channelOpened);

    state.setQuery(" https://youtu.be/vidWeb00001?si=partage ");
    state.search();
    EXPECT_TRUE(state.isSearching());
    ASSERT_TRUE(searchEnds(state));
    ASSERT_EQ(videos.count(), 1);
    EXPECT_EQ(videos.first().first().value<VideoItem>().title, "Balade en forêt");
    EXPECT_EQ(state.lastQuery(), "tarte") << "the results of the last search stay";
    EXPECT_EQ(state.results()->count(), 3);

    state.setQuery("youtube.com/@atelierbois");
    state.search();
    ASSERT_TRUE(searchEnds(state));
    ASSERT_EQ(channels.count(), 1);
    EXPECT_EQ(channels.first().first().value<SubscriptionChannel>().title, "Atelier Bois");
    EXPECT_EQ(server.requestCount(searchPath), 1) << "addresses are not searched";

    const struct {
        const char* address;
        QString message;
    } refused[] = {
        {"youtube.com/watch?v=abc", "Cette vidéo n’existe pas ou a été supprimée."},
        {"https://www.youtube.com/watch?v=prive000001", "Cette vidéo est privée."},
    };
    for (const auto& c : refused) {
        state.setQuery(c.address);
        state.search();
        ASSERT_TRUE(searchEnds(state)) << c.address;
        EXPECT_EQ(state.body(), Body::Failed) << c.address;
        EXPECT_EQ(state.errorMessage(), c.message) << c.address;
        EXPECT_EQ(state.lastQuery(), c.address);
    }
    EXPECT_EQ(videos.count(), 1);

    // Another site's address is searched as text.
    state.setQuery("https://vimeo.com/76979871");
    state.search();
    ASSERT_TRUE(searchEnds(state));
    EXPECT_EQ(state.body(), Body::Results);
    EXPECT_EQ(bodyOf(server.requests().last())["query"], "https://vimeo.com/76979871");
}
