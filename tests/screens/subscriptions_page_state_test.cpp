// The subscriptions tab's state against the fake Google, with the test session's Secret Service
// holding the client secret and the test browser answering the consent page.
#include "components/snack_message_service.h"
#include "google/google_harness.h"
#include "screens/subscriptions_page/subscriptions_page_state.h"
#include "support/eventually.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mirelo;
using namespace mirelo::test;
using namespace std::chrono_literals;

namespace {

class SubscriptionsPageStateTest : public ::testing::Test {
protected:
    SubscriptionsPageStateTest() {
        for (int n = 0; n < 120; ++n) {
            harness.google.subscriptions.append(FakeGoogle::subscriptionItem(
                QStringLiteral("UCchannel%1").arg(n, 3, 10, QLatin1Char('0')),
                QStringLiteral("Chaîne %1").arg(n, 3, 10, QLatin1Char('0'))));
        }
    }

    std::unique_ptr<SubscriptionsPageState> makeState() {
        return std::make_unique<SubscriptionsPageState>(*harness.auth, snacks,
                                                        harness.google.endpoints());
    }

    bool settles(SubscriptionsPageState& state) {
        return eventually([&] { return !state.isBusy() && !state.isLoading(); });
    }

    qsizetype subscriptionRequests() const {
        qsizetype count = 0;
        for (const FakeRequest& request : harness.google.dataRequests()) {
            count += request.path == QLatin1String("/youtube/v3/subscriptions");
        }
        return count;
    }

    QStringList shownTitles(SubscriptionsPageState& state) {
        QStringList titles;
        for (const SubscriptionChannel& channel : state.channels()->channels()) {
            titles.append(channel.title);
        }
        return titles;
    }

    GoogleHarness harness;
    SnackMessageService snacks{nullptr};
};

} // namespace

TEST_F(SubscriptionsPageStateTest, FollowsTheSessionWhoeverOpensOrEndsIt) {
    const auto state = makeState();
    EXPECT_FALSE(state->isSignedIn());
    EXPECT_TRUE(state->isConfigured());

    // A session begun elsewhere loads the whole list at once: 50, 50 and 20.
    ASSERT_TRUE(harness.signIn().value);
    EXPECT_TRUE(state->isSignedIn());
    EXPECT_EQ(state->accountLine(), "camille.martin@example.com");
    ASSERT_TRUE(settles(*state));
    EXPECT_EQ(state->totalCount(), 120);
    EXPECT_EQ(state->channels()->count(), 120);
    EXPECT_EQ(state->subscriptions().first().title, "Chaîne 000");
    EXPECT_EQ(subscriptionRequests(), 3);
    EXPECT_EQ(state->errorMessage(), "");
    EXPECT_EQ(state->emptyMessage(), "");

    // A screen made while a session exists loads by itself too.
    const auto later = makeState();
    ASSERT_TRUE(settles(*later));
    EXPECT_EQ(later->totalCount(), 120);

    // Signing out empties the screen, error included.
    harness.google.expireAccessTokens();
    state->refresh();
    ASSERT_TRUE(settles(*state));
    EXPECT_FALSE(state->errorMessage().isEmpty());
    state->signOut();
    EXPECT_FALSE(state->isSignedIn());
    EXPECT_FALSE(later->isSignedIn());
    EXPECT_EQ(state->totalCount(), 0);
    EXPECT_EQ(state->channels()->count(), 0);
    EXPECT_EQ(state->errorMessage(), "");
    EXPECT_FALSE(state->isBusy());
}

TEST_F(SubscriptionsPageStateTest, SignInFromTheScreenLoadsTheListOrShowsWhyItFailed) {
    auto state = makeState();

    harness.google.consent = FakeGoogle::Consent::refuse;
    state->signIn();
    EXPECT_TRUE(state->isBusy());
    ASSERT_TRUE(settles(*state));
    EXPECT_FALSE(state->isSignedIn());
    EXPECT_EQ(state->errorMessage(), "Connexion Google refusée: access_denied");

    // The browser tab closed without an answer: the wait ends and the button is usable again.
    state.reset();
    harness.rebuild([](GoogleAuthOptions& options) { options.redirectWait = 200ms; });
    harness.browser.user = TestBrowser::User::closesTheTab;
    const auto afterTimeout = makeState();
    afterTimeout->signIn();
    ASSERT_TRUE(settles(*afterTimeout));
    EXPECT_EQ(afterTimeout->errorMessage(), "La connexion Google a expiré.");
    EXPECT_FALSE(afterTimeout->isSignedIn());

    harness.browser.user = TestBrowser::User::answers;
    harness.google.consent = FakeGoogle::Consent::grant;
    afterTimeout->signIn();
    EXPECT_EQ(afterTimeout->errorMessage(), "");
    ASSERT_TRUE(settles(*afterTimeout));
    EXPECT_TRUE(afterTimeout->isSignedIn());
    EXPECT_EQ(afterTimeout->totalCount(), 120);
    // The sign-in's own load, not a second one from the session listener.
    EXPECT_EQ(subscriptionRequests(), 3);
}

TEST_F(SubscriptionsPageStateTest, TheQueryFiltersTitlesAndDescriptionsOnItsTrimmedLowerCase) {
    harness.google.subscriptions = {
        FakeGoogle::subscriptionItem("UCa", "Atelier Bois", "Menuiserie et CUISINE d'extérieur"),
        FakeGoogle::subscriptionItem("UCb", "Cuisine Facile", "Recettes du quotidien"),
        FakeGoogle::subscriptionItem("UCc", "Jardin", "Potager"),
    };
    const auto state = makeState();
    ASSERT_TRUE(harness.signIn().value);
    ASSERT_TRUE(settles(*state));

    struct Case {
        QString query;
        QStringList shown;
        QString emptyMessage;
    };
    const Case cases[] = {
        {"", {"Atelier Bois", "Cuisine Facile", "Jardin"}, ""},
        {"  CUIS ", {"Atelier Bois", "Cuisine Facile"}, ""},
        {"potager", {"Jardin"}, ""},
        {" Zèbre  ", {}, "Aucune chaîne ne correspond à \" Zèbre  \"."},
        {"   ", {"Atelier Bois", "Cuisine Facile", "Jardin"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        state->setQuery(c.query);
        EXPECT_EQ(shownTitles(*state), c.shown);
        EXPECT_EQ(state->emptyMessage(), c.emptyMessage);
        EXPECT_EQ(state->totalCount(), 3);
    }

    harness.google.subscriptions.clear();
    state->setQuery("");
    state->refresh();
    ASSERT_TRUE(settles(*state));
    EXPECT_EQ(state->totalCount(), 0);
    EXPECT_EQ(state->emptyMessage(), "Aucun abonnement trouvé.");
}

TEST_F(SubscriptionsPageStateTest, AFailedReloadKeepsTheListAndARunningLoadIsNotStartedTwice) {
    const auto state = makeState();
    ASSERT_TRUE(harness.signIn().value);
    ASSERT_TRUE(settles(*state));
    ASSERT_EQ(subscriptionRequests(), 3);

    harness.google.dataApiDelay = 100ms;
    state->refresh();
    state->refresh();
    state->refresh();
    ASSERT_TRUE(settles(*state));
    EXPECT_EQ(subscriptionRequests(), 6);

    harness.google.expireAccessTokens();
    state->refresh();
    ASSERT_TRUE(settles(*state));
    EXPECT_EQ(state->errorMessage(),
              "La session Google a expiré. Déconnecte puis reconnecte ton compte.");
    EXPECT_TRUE(state->isSignedIn());
    EXPECT_EQ(state->totalCount(), 120);
    EXPECT_EQ(state->channels()->count(), 120);
}

TEST_F(SubscriptionsPageStateTest, ALoadStillRunningAtSignOutLeavesTheScreenEmpty) {
    const auto state = makeState();
    harness.google.dataApiDelay = 200ms;
    ASSERT_TRUE(harness.signIn().value);
    ASSERT_TRUE(state->isLoading());
    state->signOut();
    EXPECT_FALSE(state->isBusy());

    // Signed in again while the first load still runs: the new session gets its own load.
    ASSERT_TRUE(harness.signIn().value);
    ASSERT_TRUE(eventually([&] { return subscriptionRequests() >= 6 && !state->isBusy(); }));
    EXPECT_EQ(state->totalCount(), 120);
    state->signOut();
    EXPECT_TRUE(staysFor([&] { return state->totalCount() == 0 && !state->isBusy(); }, 500ms));
}

TEST_F(SubscriptionsPageStateTest, TheDialogOpensWithTheSavedClientAndASaveIsConfirmed) {
    harness.configure("", "");
    const auto state = makeState();
    EXPECT_FALSE(state->isConfigured());
    QSignalSpy dialogs(state.get(), &SubscriptionsPageState::configurationDialogRequested);
    QSignalSpy configured(state.get(), &SubscriptionsPageState::configuredChanged);
    QSignalSpy shown(&snacks, &SnackMessageService::shown);

    state->openConfiguration();
    ASSERT_TRUE(eventually([&] { return dialogs.size() == 1; }));
    EXPECT_EQ(dialogs.at(0), QVariantList({"", ""}));

    state->saveConfiguration("  " + testClientId + " ", " " + testClientSecret + "\n");
    ASSERT_TRUE(settles(*state));
    EXPECT_TRUE(state->isConfigured());
    EXPECT_GE(configured.size(), 1);
    EXPECT_EQ(state->errorMessage(), "");
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.at(0).at(0).toString(), "Configuration OAuth enregistrée.");

    state->openConfiguration();
    ASSERT_TRUE(eventually([&] { return dialogs.size() == 2; }));
    EXPECT_EQ(dialogs.at(1), QVariantList({testClientId, testClientSecret}));
    // The saved client signs in.
    state->signIn();
    ASSERT_TRUE(settles(*state));
    EXPECT_TRUE(state->isSignedIn());

    // After a restart the dialog waits for the secret to be read from the credential store.
    GoogleOauthConfigService restarted(*harness.store, *harness.credentials,
                                       GoogleOauthBuildDefaults{});
    ASSERT_FALSE(failureOf(restarted.initialize()));
    ASSERT_FALSE(restarted.isSecretLoaded());
    GoogleAuthService auth(restarted, harness.options());
    SubscriptionsPageState afterRestart(auth, snacks, harness.google.endpoints());
    QSignalSpy restartedDialogs(&afterRestart,
                                &SubscriptionsPageState::configurationDialogRequested);
    afterRestart.openConfiguration();
    ASSERT_TRUE(eventually([&] { return restartedDialogs.size() == 1; }));
    EXPECT_EQ(restartedDialogs.at(0), QVariantList({testClientId, testClientSecret}));
    EXPECT_EQ(afterRestart.errorMessage(), "");
}

TEST(SubscriptionsPageWithoutSecretService, ASaveTellsWhyTheSecretWasNotKeptAndKeepsTheId) {
    TempStore store;
    const QString databasePath = store.path();
    QTemporaryDir noBus;
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=") + noBus.filePath("no-bus-here"));
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(SUBSCRIPTIONS_PAGE_PROBE),
                {databasePath, QStringLiteral("Mirelo-probe"), testClientId, testClientSecret});
    ASSERT_TRUE(probe.waitForFinished(90000));
    const QJsonObject shown = QJsonDocument::fromJson(probe.readAllStandardOutput()).object();

    ASSERT_FALSE(shown.isEmpty());
    EXPECT_FALSE(shown["busy"].toBool());
    EXPECT_EQ(shown["errorMessage"].toString(),
              "Impossible d’enregistrer le secret dans le trousseau du système : le trousseau "
              "sécurisé du système est indisponible.");
    EXPECT_TRUE(shown["configured"].toBool()) << "the client id was saved all the same";
    EXPECT_TRUE(shown["snack"].isNull()) << "no confirmation for a save that failed";
    store.reopen();
    EXPECT_EQ(store->getText(GoogleOauthConfigService::desktopClientIdKey), testClientId);
}
