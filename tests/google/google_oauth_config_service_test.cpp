#include "core/log.h"
#include "google/secret_service_session.h"
#include "services/google/google_oauth_config_service.h"
#include "support/qt_printers.h"
#include "support/task_outcome.h"
#include "support/temp_store.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mirelo;
using namespace mirelo::test;

namespace {

const QString idKey = GoogleOauthConfigService::desktopClientIdKey;
const QString webIdKey = GoogleOauthConfigService::webClientIdKey;
const QString legacyKey = GoogleOauthConfigService::legacyDesktopClientSecretKey;
const QString secretEntry = GoogleOauthConfigService::desktopClientSecretEntry;

const QString clientId = QStringLiteral("123456789012-abcdefghijklmnop.apps.googleusercontent.com");
const QString clientSecret = QStringLiteral("GOCSPX-test-secret-4f9c2a7e1b");

void run(QCoro::Task<> task) {
    const auto failure = failureOf(std::move(task));
    ASSERT_FALSE(failure) << failure->message().toStdString();
}

} // namespace

TEST(GoogleOauthConfigService, SavesTheIdInThePreferencesAndTheSecretInTheSecretService) {
    TempStore store;
    ScratchCredentials credentials;
    credentials.willUse(secretEntry);
    store->setText(webIdKey, QStringLiteral("web-id"));
    GoogleOauthConfigService config(*store, *credentials, GoogleOauthBuildDefaults{});
    run(config.initialize());
    QSignalSpy changes(&config, &GoogleOauthConfigService::configChanged);
    Log::Capture log;

    run(config.saveWindows(QStringLiteral("  ") + clientId + QStringLiteral("\n"),
                           QStringLiteral("\t") + clientSecret + QStringLiteral(" ")));

    EXPECT_EQ(config.config(), (GoogleOauthConfig{"web-id", clientId, clientSecret}));
    EXPECT_EQ(changes.size(), 1);
    EXPECT_EQ(config.effectiveClientId(), clientId);
    EXPECT_EQ(config.effectiveClientSecret(), clientSecret);
    EXPECT_EQ(credentials.read(secretEntry), clientSecret);
    EXPECT_EQ(store->getText(idKey), clientId);
    EXPECT_FALSE(store->value(legacyKey));
    EXPECT_FALSE(databaseBytes(store.path()).contains(clientSecret.toUtf8()));

    // A new start reads the ids, and the secret once it is needed; the secret reaches no log
    // line even when one names it.
    GoogleOauthConfigService restarted(store.reopen(), *credentials, GoogleOauthBuildDefaults{});
    run(restarted.initialize());
    EXPECT_EQ(restarted.config(), (GoogleOauthConfig{"web-id", clientId, ""}));
    EXPECT_FALSE(restarted.isSecretLoaded());
    run(restarted.ensureSecretLoaded());
    EXPECT_EQ(restarted.config(), (GoogleOauthConfig{"web-id", clientId, clientSecret}));
    Log::line(QStringLiteral("[TEST] ") + clientSecret);
    EXPECT_FALSE(log.contains(clientSecret));
}

TEST(GoogleOauthConfigService, EmptyValuesRemoveWhatWasStoredAndKeepTheWebId) {
    TempStore store;
    ScratchCredentials credentials;
    credentials.write(secretEntry, clientSecret);
    store->setText(idKey, clientId);
    store->setText(webIdKey, QStringLiteral("web-id"));
    GoogleOauthConfigService config(*store, *credentials, GoogleOauthBuildDefaults{});
    run(config.initialize());
    run(config.ensureSecretLoaded());
    ASSERT_EQ(config.config().desktopClientSecret, clientSecret);

    run(config.saveWindows(QStringLiteral("   "), QString()));

    EXPECT_EQ(config.config(), (GoogleOauthConfig{"web-id", "", ""}));
    EXPECT_TRUE(config.effectiveClientId().isEmpty());
    EXPECT_FALSE(store->value(idKey));
    EXPECT_EQ(store->getText(webIdKey), QStringLiteral("web-id"));
    EXPECT_EQ(credentials.read(secretEntry), std::nullopt);

    // Removing again what is already gone is no failure.
    run(config.saveWindows(QString(), QString()));
}

TEST(GoogleOauthConfigService, MovesASecretLeftInThePreferencesIntoTheSecretService) {
    TempStore store;
    ScratchCredentials credentials;
    credentials.willUse(secretEntry);
    store->setText(idKey, clientId);
    store->setText(legacyKey, clientSecret);

    GoogleOauthConfigService config(store.reopen(), *credentials, GoogleOauthBuildDefaults{});
    run(config.initialize());

    EXPECT_EQ(config.config().desktopClientSecret, clientSecret);
    EXPECT_EQ(credentials.read(secretEntry), clientSecret);
    EXPECT_FALSE(store->value(legacyKey));
    store.reopen();
    EXPECT_FALSE(store->value(legacyKey));
    EXPECT_EQ(store->getText(idKey), clientId);
    EXPECT_FALSE(databaseBytes(store.path()).contains(clientSecret.toUtf8()));
}

TEST(GoogleOauthConfigService, ASecretAlreadyInTheSecretServiceWinsAndTheOldKeyStillGoes) {
    TempStore store;
    ScratchCredentials credentials;
    credentials.write(secretEntry, clientSecret);
    store->setText(legacyKey, QStringLiteral("older-secret"));

    GoogleOauthConfigService config(store.reopen(), *credentials, GoogleOauthBuildDefaults{});
    run(config.initialize());

    EXPECT_EQ(config.config().desktopClientSecret, clientSecret);
    EXPECT_EQ(credentials.read(secretEntry), clientSecret);
    EXPECT_FALSE(store->value(legacyKey));
}

TEST(GoogleOauthConfigService, ASecondInitializeReadsNothing) {
    TempStore store;
    ScratchCredentials credentials;
    credentials.write(secretEntry, clientSecret);
    store->setText(idKey, clientId);
    GoogleOauthConfigService config(store.reopen(), *credentials, GoogleOauthBuildDefaults{});
    run(config.initialize());
    run(config.ensureSecretLoaded());
    QSignalSpy changes(&config, &GoogleOauthConfigService::configChanged);

    store->setText(idKey, QStringLiteral("changed-behind-its-back"));
    credentials.write(secretEntry, QStringLiteral("other-secret"));
    run(config.initialize());
    run(config.ensureSecretLoaded());

    EXPECT_EQ(config.config().desktopClientId, clientId);
    EXPECT_EQ(config.config().desktopClientSecret, clientSecret);
    EXPECT_EQ(changes.size(), 0);
}

TEST(GoogleOauthConfigService, BuildDefaultsWinOverTheSavedClientWhichStaysEditable) {
    struct Case {
        GoogleOauthBuildDefaults defaults;
        QString expectedId;
        QString expectedSecret;
    };
    const Case cases[] = {
        {{"", ""}, clientId, clientSecret},
        {{" built-id ", ""}, "built-id", clientSecret},
        {{"", " built-secret "}, clientId, "built-secret"},
        {{"built-id", "built-secret"}, "built-id", "built-secret"},
        {{"   ", "\t"}, clientId, clientSecret},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expectedId.toStdString() + " " + c.expectedSecret.toStdString());
        TempStore store;
        ScratchCredentials credentials;
        credentials.willUse(secretEntry);
        GoogleOauthConfigService config(*store, *credentials, c.defaults);
        run(config.initialize());
        run(config.saveWindows(clientId, clientSecret));
        EXPECT_EQ(config.effectiveClientId(), c.expectedId);
        EXPECT_EQ(config.effectiveClientSecret(), c.expectedSecret);
        EXPECT_EQ(config.config().desktopClientId, clientId);
    }
}

namespace {

// A D-Bus session bus of our own on which no service can be started: no Secret Service there.
class BareBus {
public:
    BareBus() {
        const QString configPath = _folder.filePath(QStringLiteral("bus.conf"));
        QFile config(configPath);
        config.open(QIODevice::WriteOnly);
        config.write(QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)")
                         .arg(_folder.path())
                         .toUtf8());
        config.close();
        _daemon.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--nofork"), QStringLiteral("--print-address"),
                       QStringLiteral("--config-file=") + configPath});
        if (_daemon.waitForReadyRead(10000)) {
            _address = QString::fromUtf8(_daemon.readLine()).trimmed();
        }
    }
    ~BareBus() {
        _daemon.terminate();
        _daemon.waitForFinished(5000);
    }
    QString address() const { return _address; }

private:
    QTemporaryDir _folder;
    QProcess _daemon;
    QString _address;
};

QJsonObject runProbe(const QString& busAddress, const QString& databasePath) {
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(CREDENTIAL_STORE_PROBE),
                {databasePath, QStringLiteral("Mirelo-probe"), clientId, clientSecret});
    probe.waitForFinished(60000);
    return QJsonDocument::fromJson(probe.readAllStandardOutput()).object();
}

} // namespace

TEST(GoogleOauthConfigService, WithoutASecretServiceTheFailureIsToldAndTheIdIsStillSaved) {
    BareBus bareBus;
    ASSERT_FALSE(bareBus.address().isEmpty());
    QTemporaryDir noBus;
    const QString buses[] = {bareBus.address(),
                             QStringLiteral("unix:path=") + noBus.filePath("no-bus-here")};
    for (const QString& bus : buses) {
        SCOPED_TRACE(bus.toStdString());
        TempStore store;
        store->setText(legacyKey, clientSecret);
        store.reopen();
        const QString databasePath = store.path();

        const QJsonObject result = runProbe(bus, databasePath);

        ASSERT_FALSE(result.isEmpty());
        EXPECT_EQ(result["initializeFailure"].toString(),
                  "Impossible de lire le secret dans le trousseau du système : le trousseau "
                  "sécurisé du système est indisponible.");
        EXPECT_EQ(result["saveFailure"].toString(),
                  "Impossible d’enregistrer le secret dans le trousseau du système : le "
                  "trousseau sécurisé du système est indisponible.");
        EXPECT_EQ(result["desktopClientId"].toString(), clientId);
        EXPECT_EQ(result["desktopClientSecret"].toString(), "");
        store.reopen();
        EXPECT_EQ(store->getText(idKey), clientId);
        // The secret stays where it was until the credential store can take it; nothing is lost.
        EXPECT_EQ(store->getText(legacyKey), clientSecret);

        // Without a secret to move, loading reads only the ids; the store fails when the secret
        // is needed.
        TempStore clean;
        clean->setText(idKey, clientId);
        clean.reopen();
        const QJsonObject lazy = runProbe(bus, clean.path());
        ASSERT_FALSE(lazy.isEmpty());
        EXPECT_TRUE(lazy["initializeFailure"].isNull());
        EXPECT_EQ(lazy["secretFailure"].toString(),
                  "Impossible de lire le secret dans le trousseau du système : le trousseau "
                  "sécurisé du système est indisponible.");
    }
}
