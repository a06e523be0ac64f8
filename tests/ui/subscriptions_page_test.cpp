// The subscriptions tab in the whole application: the fake Google on 127.0.0.1 with channel
// pictures, the test session's Secret Service and the test browser answering the consent page.
#include "app_services.h"
#include "components/snack_message_service.h"
#include "core/preference_store.h"
#include "fakes/fake_google.h"
#include "google/secret_service_session.h"
#include "google/test_browser.h"
#include "services/google/google_auth_service.h"
#include "services/google/google_oauth_config_service.h"
#include "startup.h"
#include "support/qt_printers.h"
#include "support/quick_items.h"
#include "support/screenshots.h"
#include "youtube/youtube_fixtures.h"

#include <QBuffer>
#include <QPainter>
#include <QQmlApplicationEngine>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace mirelo;
using namespace mirelo::test;
using namespace std::chrono_literals;

namespace {

// The fake Google is given this same pair in the fixture, so what a test types or saves has to
// match it for sign-in to succeed.
const QString clientId = QStringLiteral("123456789012-mirelotestclient.apps.googleusercontent.com");
const QString clientSecret = QStringLiteral("GOCSPX-Mirelo-test-client-secret-5e7a");
// The expected filter results depend on this number. With eight base names, 36 channels use each
// of the first four names five times and each of the last four names four times.
constexpr int channelCount = 36;

// Draws a distinct picture for each channel and returns it as JPEG bytes. The hue advances by 47
// degrees and wraps at 360, so channel 8 gets 376 - 360 = 16. The letter wraps after Z, so channel
// 26 shows A again.
QByteArray avatarPicture(int n) {
    QImage image(176, 176, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((n * 47) % 360, 150, 210));
    QPainter painter(&image);
    painter.setPen(Qt::white);
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 64, QFont::Bold));
    painter.drawText(image.rect(), Qt::AlignCenter, QString(QChar('A' + n % 26)));
    // Painting has to be finished before the image is encoded; the painter would otherwise stay
    // active on it until the function returns.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

// The first eight channels take a bare name and later ones add their number, which keeps titles
// unique: 1 gives "Balades en montagne", and 9, with 9 % 8 = 1, gives "Balades en montagne 9".
QString channelTitle(int n) {
    static const QStringList names = {
        "Atelier du bois",     "Balades en montagne", "Cuisine de saison", "Dessins animés d'antan",
        "Électronique facile", "Fables et contes",    "Guitare pour tous", "Histoire de France",
    };
    return names.at(n % names.size()) +
           (n < names.size() ? QString() : QStringLiteral(" %1").arg(n));
}

// Holds one whole application per test. The constructor prepares the environment and the fake
// account, then the test calls start() once to build the services and the window. The config and
// auth pointers are null until then, while the fake's answers can still be changed afterwards, as
// the refused sign-in does.
class SubscriptionsScreen : public ::testing::Test {
protected:
    SubscriptionsScreen() {
        // Both folders are redirected before start() asks QStandardPaths for the data location, so
        // the test works in its temporary home and not in the user's own files.
        qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
        qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
        credentials.willUse(GoogleOauthConfigService::desktopClientSecretEntry);
        google.clientId = clientId;
        google.clientSecret = clientSecret;
        // The account's picture is asked from the fake too, which has none: its initial is shown.
        Json account = Json::parse(readFixture("../google/userinfo.json").toStdString());
        account["picture"] = stdString(google.server().baseUrl().toString() + "/account.jpg");
        google.userInfoOverride = FakeAnswer::json(QByteArray::fromStdString(account.dump()));
        for (int n = 0; n < channelCount; ++n) {
            // The number is padded to three digits, so channel 7 becomes UCchannel007.
            const QString id = QStringLiteral("UCchannel%1").arg(n, 3, 10, QLatin1Char('0'));
            Json item = FakeGoogle::subscriptionItem(id, channelTitle(n),
                                                     QStringLiteral("La chaîne numéro %1.").arg(n));
            // Every third channel has no picture Mirelo can load.
            const QString path = QStringLiteral("/avatars/%1.jpg").arg(id);
            item["snippet"]["thumbnails"]["high"]["url"] =
                stdString(google.server().baseUrl().toString() + path);
            // The address is set for all channels but answered for two in three. Channels 2, 5, 8
            // and so on up to 35 ask for a path without a handler, which leaves 24 channels with a
            // picture and 12 without.
            if (n % 3 != 2) {
                // The number is captured by value because the handler runs when the picture is
                // requested, long after this loop has ended.
                google.server().on(path, [n](const FakeRequest&) {
                    FakeAnswer answer;
                    answer.contentType = "image/jpeg";
                    answer.body = avatarPicture(n);
                    return answer;
                });
            }
            google.subscriptions.append(item);
        }
    }

    // The service set in AppServices holds plain pointers to config and auth. This body runs
    // before the members are destroyed, so the standard set is back in place while both still
    // exist.
    ~SubscriptionsScreen() override { AppServices::instance().useStandard(); }

    // Brings the application up in a fixed order: process settings, seeded preferences, the test's
    // Google services, their registration, then initialization and the window. Returns null when
    // no window was created, so a caller has to check the result before using it.
    QQuickWindow* start() {
        prepareProcess();
        {
            // The location is read after prepareProcess because Qt derives it from the
            // application's identity. The inner scope closes this connection before the shared
            // store is used below.
            PreferenceStore seed(
                QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
                "/preferences.sqlite");
            seed.setText("mirelo.settings.appearance_mode.v1", "light");
        }
        // Empty build defaults mean that no client ID is known until one is saved. The first test
        // relies on this for its "manquant" status.
        config = std::make_unique<GoogleOauthConfigService>(
            PreferenceStore::instance(), *credentials, GoogleOauthBuildDefaults{});
        GoogleAuthOptions options;
        options.endpoints = google.endpoints();
        options.openBrowser = browser.opener();
        options.redirectWait = 10s;
        auth = std::make_unique<GoogleAuthService>(*config, options);

        // Starting from the standard set replaces just the Google and YouTube entries. Ownership
        // of the two Google services stays with the fixture.
        AppServiceSet screens = AppServiceSet::standard();
        screens.googleOauthConfig = config.get();
        screens.googleAuth = auth.get();
        // YouTube is the fake Google too, which knows no channel page: an opened channel lists
        // nothing, without yt-dlp.
        screens.youtube = YoutubeServiceOptions();
        screens.youtube.endpoints = endpointsOf(google.server());
        // The set is registered before initialization and before any QML is loaded, so that the
        // pages meet the test's services from the start.
        AppServices::instance().use(std::move(screens));
        initializeServices();
        QQuickWindow* window = showRootApplication(engine);
        if (window) {
            // These checks are EXPECT because ASSERT can be used only in functions that return
            // void. A failure is recorded and the window is still returned.
            EXPECT_TRUE(resizeTo(*window, 1280, 800));
            EXPECT_TRUE(exposed(*window));
        }
        return window;
    }

    // Looks the item up afresh on each call, so polling follows items that the page replaces. The
    // placeholder tells a hidden item from one whose text is empty.
    QString textOf(QQuickWindow& window, const char* name) {
        QQuickItem* item = visibleItem(window, QString::fromLatin1(name));
        return item ? item->property("text").toString() : QStringLiteral("(not shown)");
    }

    // Replaces the whole content of a field. Empty text types no key and leaves the old content
    // selected, so a caller that wants to clear the field must press Backspace afterwards. A
    // failed ASSERT leaves this helper but not the test that called it.
    void typeInto(QQuickWindow& window, const char* field, const QString& text) {
        QQuickItem* item = visibleItem(window, QString::fromLatin1(field));
        ASSERT_NE(item, nullptr) << field;
        click(window, item);
        // Keys go to whichever item has the focus, so typing before it arrives would lose
        // characters or send them elsewhere.
        ASSERT_TRUE(eventually([&] { return item->hasActiveFocus(); })) << field;
        QMetaObject::invokeMethod(item, "selectAll");
        typeText(window, text.toUtf8().constData());
    }

    // The configuration dialog, once it has opened completely; nothing while it is closed.
    QObject* openDialog(QQuickWindow& window) {
        // A popup is not a visual item itself, so it is searched for among the page's child
        // objects. Its "opened" property stays false while the opening transition runs, which
        // makes this suitable for polling.
        QQuickItem* page = visibleItem(window, "subscriptionsPage");
        QObject* dialog = page ? page->findChild<QObject*>("googleOauthConfigDialog") : nullptr;
        return dialog && dialog->property("opened").toBool() ? dialog : nullptr;
    }

    void settleAndShoot(QQuickWindow& window, const char* name) {
        EXPECT_TRUE(framesSettle(window)) << name;
        takeScreenshot(window, QString::fromLatin1(name));
    }

    // Members are destroyed from last to first: the engine and its QML go before the services they
    // use, auth goes before the config it refers to, and the temporary folder goes last.
    QTemporaryDir home;
    ScratchCredentials credentials;
    FakeGoogle google{QStringLiteral(MIRELO_FIXTURES_DIR "/google")};
    TestBrowser browser;
    std::unique_ptr<GoogleOauthConfigService> config;
    std::unique_ptr<GoogleAuthService> auth;
    QQmlApplicationEngine engine;
};

} // namespace

// One continuous session in which each stage starts from the state the previous one left: the
// saved client allows the sign-in, and the signed-in list is then filtered, narrowed and signed
// out of.
TEST_F(SubscriptionsScreen, ConfiguresSignsInListsOpensAChannelAndSignsOutWideAndNarrow) {
    QQuickWindow* window = start();
    ASSERT_NE(window, nullptr);
    click(*window, visibleItem(*window, "railDestination2"));
    ASSERT_TRUE(eventually([&] { return visibleItem(*window, "signedOutView"); }));

    // Signed out, no client yet: the orange status and no way to sign in.
    EXPECT_EQ(textOf(*window, "configurationStatusText"),
              "Client ID OAuth \"Desktop app\" manquant");
    EXPECT_EQ(textOf(*window, "configureButton"), "Configurer");
    EXPECT_FALSE(visibleItem(*window, "signInButton")->isEnabled());
    settleAndShoot(*window, "subscriptions_signed_out_wide");

    // The dialog: the secret masked until the eye reveals it; saving stores both.
    click(*window, visibleItem(*window, "configureButton"));
    ASSERT_TRUE(eventually([&] { return openDialog(*window); }));
    typeInto(*window, "clientIdField", clientId);
    typeInto(*window, "clientSecretField", clientSecret);
    QQuickItem* secretField = visibleItem(*window, "clientSecretField");
    // The displayed text is compared because "text" holds the clear secret even while masked. One
    // bullet, U+2022, stands for each character.
    EXPECT_EQ(secretField->property("displayText").toString(),
              QString(clientSecret.size(), QChar(0x2022)));
    settleAndShoot(*window, "subscriptions_dialog_masked_wide");
    click(*window, visibleItem(*window, "secretVisibilityButton"));
    EXPECT_EQ(secretField->property("displayText").toString(), clientSecret);
    settleAndShoot(*window, "subscriptions_dialog_revealed_wide");
    click(*window, visibleItem(*window, "saveConfigButton"));
    ASSERT_TRUE(eventually([&] {
        return textOf(*window, "configurationStatusText") ==
               "OAuth Google configuré pour cette plateforme.";
    }));
    EXPECT_EQ(textOf(*window, "configureButton"), "Modifier");
    EXPECT_TRUE(eventually([&] { return AppServices::instance().snacks()->visible(); }));
    EXPECT_EQ(AppServices::instance().snacks()->text(), "Configuration OAuth enregistrée.");
    EXPECT_EQ(PreferenceStore::instance().getText(GoogleOauthConfigService::desktopClientIdKey),
              clientId);
    // The two values are kept apart: the client ID goes to the preference database and the secret
    // to the credential store.
    EXPECT_EQ(credentials.read(GoogleOauthConfigService::desktopClientSecretEntry), clientSecret);
    ASSERT_TRUE(eventually([&] { return visibleItem(*window, "signInButton")->isEnabled(); }));
    settleAndShoot(*window, "subscriptions_signed_out_configured_wide");

    // Sign-in through the browser; the list follows by itself, as a grid on a wide body.
    click(*window, visibleItem(*window, "signInButton"));
    ASSERT_TRUE(eventually([&] { return visibleItem(*window, "signedInView"); }));
    // The signed-in view can appear before the channels have arrived, so the total in the title is
    // awaited separately.
    ASSERT_TRUE(eventually([&] {
        return textOf(*window, "subscriptionsTitle") ==
               QStringLiteral("Abonnements (%1)").arg(channelCount);
    }));
    ASSERT_NE(visibleItem(*window, "subscriptionGrid"), nullptr);
    EXPECT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(textOf(*window, "accountLine"), "camille.martin@example.com");
    EXPECT_EQ(
        visibleItem(*window, "subscriptionSearchField")->property("placeholderText").toString(),
        QStringLiteral("Rechercher parmi %1 chaînes").arg(channelCount));
    EXPECT_EQ(visibleItem(*window, "subscriptionGrid")->property("count").toInt(), channelCount);
    EXPECT_NE(visibleItem(*window, "signOutButton"), nullptr);
    EXPECT_EQ(visibleItem(*window, "moreButton"), nullptr);
    // Twelve is a minimum among the 24 channels that have a picture to load.
    ASSERT_TRUE(eventually([&] {
        return visibleItems(window->contentItem(), "avatarPicture").size() >= 12;
    })) << "the channels' pictures load";
    settleAndShoot(*window, "subscriptions_signed_in_wide");

    // The filter keeps the list's order and says when nothing matches.
    typeInto(*window, "subscriptionSearchField", "  CUISINE");
    ASSERT_TRUE(eventually(
        [&] { return visibleItem(*window, "subscriptionGrid")->property("count").toInt() == 5; }));
    // The title keeps the total of 36 while the grid counts the matches.
    EXPECT_EQ(textOf(*window, "subscriptionsTitle"),
              QStringLiteral("Abonnements (%1)").arg(channelCount));
    typeInto(*window, "subscriptionSearchField", "zzz ");
    ASSERT_TRUE(eventually([&] { return visibleItem(*window, "emptyMessage"); }));
    // The message quotes the text as typed, including its trailing space.
    EXPECT_EQ(textOf(*window, "emptyMessage"), "Aucune chaîne ne correspond à \"zzz \".");
    settleAndShoot(*window, "subscriptions_no_match_wide");
    // Channels 1, 9, 17, 25 and 33 share the name, but the number leaves channel 9 alone.
    typeInto(*window, "subscriptionSearchField", "montagne 9");
    ASSERT_TRUE(eventually(
        [&] { return visibleItem(*window, "subscriptionGrid")->property("count").toInt() == 1; }));

    // A channel opens its screen; back returns to the list as it was.
    click(*window, visibleItem(*window, "subscriptionCard"));
    ASSERT_TRUE(stackSettlesAt(*window, 2));
    EXPECT_NE(visibleItem(*window, "channelVideosPage"), nullptr);
    EXPECT_EQ(textOf(*window, "pageTitle"), "Balades en montagne 9");
    click(*window, visibleItem(*window, "backButton"));
    ASSERT_TRUE(stackSettlesAt(*window, 1));
    EXPECT_EQ(textOf(*window, "subscriptionSearchField"), "montagne 9");
    // Typing nothing just selects the old filter; the Backspace that follows deletes the
    // selection.
    typeInto(*window, "subscriptionSearchField", "");
    QTest::keyClick(window, Qt::Key_Backspace);

    // Narrow: rows instead of cards, the settings and sign-out buttons in the "Plus" menu.
    ASSERT_TRUE(resizeTo(*window, 599, 800));
    ASSERT_TRUE(eventually([&] { return visibleItem(*window, "subscriptionList"); }));
    // The full count also proves that the filter was cleared, since "montagne 9" would leave a
    // single row.
    ASSERT_TRUE(eventually([&] {
        return visibleItem(*window, "subscriptionList")->property("count").toInt() == channelCount;
    }));
    EXPECT_NE(visibleItem(*window, "moreButton"), nullptr);
    EXPECT_EQ(visibleItem(*window, "signOutButton"), nullptr);
    EXPECT_EQ(visibleItem(*window, "configurationButton"), nullptr);
    settleAndShoot(*window, "subscriptions_signed_in_narrow");

    click(*window, visibleItem(*window, "moreButton"));
    ASSERT_TRUE(eventually([&] { return visibleItem(*window, "signOutMenuItem"); }));
    settleAndShoot(*window, "subscriptions_menu_narrow");
    click(*window, visibleItem(*window, "configurationMenuItem"));
    ASSERT_TRUE(eventually([&] { return openDialog(*window); }));
    // The dialog opens with what was saved, the secret masked again.
    EXPECT_EQ(textOf(*window, "clientIdField"), clientId);
    EXPECT_EQ(visibleItem(*window, "clientSecretField")->property("displayText").toString(),
              QString(clientSecret.size(), QChar(0x2022)));
    settleAndShoot(*window, "subscriptions_dialog_narrow");
    click(*window, visibleItem(*window, "cancelConfigButton"));
    // The dialog has to be gone before the next click, which could otherwise land on it instead of
    // the menu button.
    ASSERT_TRUE(eventually([&] { return !visibleItem(*window, "clientIdField"); }));

    click(*window, visibleItem(*window, "moreButton"));
    ASSERT_TRUE(eventually([&] { return visibleItem(*window, "signOutMenuItem"); }));
    click(*window, visibleItem(*window, "signOutMenuItem"));
    ASSERT_TRUE(eventually([&] { return visibleItem(*window, "signedOutView"); }));
    EXPECT_EQ(auth->session(), std::nullopt);
    // Signing out on purpose is not reported as an error.
    EXPECT_EQ(textOf(*window, "errorText"), "(not shown)");
    settleAndShoot(*window, "subscriptions_signed_out_narrow");
}

TEST_F(SubscriptionsScreen, ARefusedSignInIsToldInRedAndTheButtonComesBack) {
    QQuickWindow* window = start();
    ASSERT_NE(window, nullptr);
    // Saves the client directly through the service, without the dialog, so that the sign-in
    // button is usable. This needs start() to have created auth.
    ASSERT_FALSE(failureOf(auth->saveWindowsConfiguration(clientId, clientSecret)));
    google.consent = FakeGoogle::Consent::refuse;
    ASSERT_TRUE(resizeTo(*window, 800, 600));
    // At this width the destinations sit in a bar, where the 1280 wide window of the other test
    // has a rail, so the item to click has another name.
    ASSERT_TRUE(eventually([&] { return visibleItem(*window, "barDestination2"); }));
    click(*window, visibleItem(*window, "barDestination2"));
    ASSERT_TRUE(eventually([&] { return visibleItem(*window, "signInButton"); }));

    click(*window, visibleItem(*window, "signInButton"));
    ASSERT_TRUE(eventually([&] { return visibleItem(*window, "errorText"); }));
    // The end of the message is the OAuth error code for a refused consent, passed on as received.
    EXPECT_EQ(textOf(*window, "errorText"), "Connexion Google refusée: access_denied");
    // The button is polled because it may become usable slightly after the error text appears.
    EXPECT_TRUE(eventually([&] { return visibleItem(*window, "signInButton")->isEnabled(); }));
    EXPECT_NE(visibleItem(*window, "signedOutView"), nullptr);
    settleAndShoot(*window, "subscriptions_refused_narrow");
}
