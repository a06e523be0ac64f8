// mirelo-cli account: the real program signs in against the fake Google while a test browser
// opens the address it prints, as a person would.
#include "core/json.h"
#include "core/preference_store.h"
#include "fakes/fake_google.h"
#include "google/test_browser.h"
#include "services/google/google_oauth_config_service.h"
#include "support/eventually.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mirelo;
using namespace mirelo::test;

namespace {

const QString clientId = QStringLiteral("123456789012-mirelocli.apps.googleusercontent.com");
const QString clientSecret = QStringLiteral("GOCSPX-Mirelo-cli-secret-0c7e");

struct CliRun {
    int exitCode = -1;
    QStringList lines;
    QString errors;
};

class AccountCliTest : public ::testing::Test {
protected:
    AccountCliTest() {
        google.clientId = clientId;
        google.clientSecret = clientSecret;
        environment.insert("XDG_DATA_HOME", folder.filePath("data"));
        environment.insert("MIRELO_GOOGLE_CLIENT_SECRET", clientSecret);
    }

    // mirelo-cli account ARGUMENTS --endpoints FILE --no-browser, the browser visiting the
    // address it prints.
    CliRun cli(QStringList arguments) {
        const QString file = folder.filePath("endpoints.json");
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        const Endpoints hosts = google.endpoints();
        out.write(QByteArray::fromStdString(Json{
            {"googleOauth", stdString(hosts.googleOauth)},
            {"googleAccounts", stdString(hosts.googleAccounts)},
            {"googleApis",
             stdString(hosts.googleApis)}}.dump()));
        out.close();
        arguments.prepend("account");
        arguments << "--endpoints" << file << "--no-browser";
        QProcess process;
        process.setProcessEnvironment(environment);
        QString errors;
        QObject::connect(&process, &QProcess::readyReadStandardError, [&] {
            errors += QString::fromUtf8(process.readAllStandardError());
            const qsizetype start = errors.indexOf("http://");
            if (start >= 0 && browser.opened.isEmpty()) {
                const qsizetype end = errors.indexOf('\n', start);
                if (end > start) {
                    const QUrl address(errors.mid(start, end - start));
                    browser.opened.append(address);
                    browser.visit(address);
                }
            }
        });
        process.start(QStringLiteral(MIRELO_CLI), arguments);
        EXPECT_TRUE(eventually([&] { return process.state() == QProcess::NotRunning; },
                               std::chrono::seconds(60)));
        CliRun run;
        run.exitCode = process.exitCode();
        run.lines =
            QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        run.errors = errors + QString::fromUtf8(process.readAllStandardError());
        return run;
    }

    QTemporaryDir folder;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    FakeGoogle google{QStringLiteral(MIRELO_FIXTURES_DIR "/google")};
    TestBrowser browser;
};

} // namespace

TEST_F(AccountCliTest, SubscriptionsSignInThenPrintOneChannelPerLine) {
    google.subscriptions = {FakeGoogle::subscriptionItem("UCa", "Atelier bois", "Des meubles"),
                            FakeGoogle::subscriptionItem("UCb", "Bricolage", "")};

    const CliRun run = cli({"subscriptions", "--client-id", clientId});

    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    ASSERT_EQ(run.lines.size(), 2);
    EXPECT_EQ(run.lines[0],
              R"({"channelId":"UCa","title":"Atelier bois","thumbnailUrl":)"
              R"("https://yt3.ggpht.com/UCa/hqdefault.jpg","description":"Des meubles"})");
    EXPECT_TRUE(run.errors.contains(google.endpoints().googleAccounts + "/o/oauth2/v2/auth?"));
    ASSERT_EQ(google.tokenForms().size(), 1);
    EXPECT_EQ(google.tokenForms()[0].queryItemValue("client_secret"), clientSecret);
    EXPECT_TRUE(QString::fromUtf8(browser.finalPage).contains("Connexion terminée"));
    for (const QString& secret : google.issuedTokens() + QStringList{clientSecret}) {
        EXPECT_FALSE(run.errors.contains(secret) || run.lines.join('\n').contains(secret));
    }
}

TEST_F(AccountCliTest, UploadsAndChannelReadTheChannel) {
    google.channels.insert("UCmirelo", FakeGoogle::channelItem("UCmirelo", "Mirelo", "UUmirelo"));
    google.playlistItems.insert("UUmirelo", {FakeGoogle::playlistItem("vid1", "Un", "Mirelo"),
                                             FakeGoogle::playlistItem("vid2", "Deux", "Mirelo")});
    google.videos.insert("vid1", FakeGoogle::videoItem("vid1", "PT4M5S", 1200));
    google.videos.insert("vid2", FakeGoogle::videoItem("vid2", "PT1H", 5));

    const CliRun uploads = cli({"uploads", "UCmirelo", "--client-id", clientId});
    ASSERT_EQ(uploads.exitCode, 0) << uploads.errors.toStdString();
    ASSERT_EQ(uploads.lines.size(), 2);
    const Json first = Json::parse(uploads.lines[0].toStdString());
    EXPECT_EQ(first["id"], "vid1");
    EXPECT_EQ(first["viewCount"], 1200);
    EXPECT_EQ(first["channelId"], "UCmirelo");

    browser.opened.clear();
    const CliRun channel = cli({"channel", "UCmirelo", "--client-id", clientId});
    ASSERT_EQ(channel.exitCode, 0) << channel.errors.toStdString();
    ASSERT_EQ(channel.lines.size(), 1);
    const Json details = Json::parse(channel.lines[0].toStdString());
    EXPECT_EQ(details["subscriberCount"], 2290000);
    EXPECT_EQ(details["country"], "FR");

    browser.opened.clear();
    const CliRun unknown = cli({"channel", "UCnobody", "--client-id", clientId});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_TRUE(unknown.lines.isEmpty());
    EXPECT_TRUE(unknown.errors.contains("Aucune chaîne ne porte l’identifiant UCnobody."));
}

TEST_F(AccountCliTest, UsesTheConfiguredClientWithoutAClientId) {
    const CliRun unconfigured = cli({"subscriptions"});
    EXPECT_EQ(unconfigured.exitCode, 1);
    EXPECT_TRUE(unconfigured.errors.contains("Client ID OAuth \"Desktop app\" manquant"))
        << unconfigured.errors.toStdString();
    EXPECT_TRUE(google.tokenForms().isEmpty());

    QDir().mkpath(folder.filePath("data/Mirelo"));
    {
        PreferenceStore store(folder.filePath("data/Mirelo/preferences.sqlite"));
        store.setText(GoogleOauthConfigService::desktopClientIdKey, "configured-client-id");
    }
    google.clientId = "configured-client-id";
    google.clientSecret.reset();
    google.subscriptions = {FakeGoogle::subscriptionItem("UCa", "Atelier bois")};

    const CliRun configured = cli({"subscriptions"});

    ASSERT_EQ(configured.exitCode, 0) << configured.errors.toStdString();
    EXPECT_EQ(configured.lines.size(), 1);
    // The environment's secret goes only with --client-id.
    EXPECT_FALSE(google.tokenForms().last().hasQueryItem("client_secret"));
}

TEST_F(AccountCliTest, ARefusalOrAWrongCommandLineIsTold) {
    google.consent = FakeGoogle::Consent::refuse;
    const CliRun refused = cli({"subscriptions", "--client-id", clientId});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.errors.contains("Connexion Google refusée: access_denied"));

    const CliRun secretOnTheCommandLine =
        cli({"channel", "UCa", "--client-id", clientId, "--client-secret", clientSecret});
    EXPECT_EQ(secretOnTheCommandLine.exitCode, 2);
    EXPECT_TRUE(secretOnTheCommandLine.errors.contains("Option inconnue : --client-secret"));
    const CliRun missingChannel = cli({"uploads", "--client-id", clientId});
    EXPECT_EQ(missingChannel.exitCode, 2);
    EXPECT_TRUE(missingChannel.errors.contains("Indique l’identifiant de la chaîne."));
}
