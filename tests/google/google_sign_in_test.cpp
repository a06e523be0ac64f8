// Whole sign-ins: the service, the test browser and the fake Google on 127.0.0.1, with the
// session's real Secret Service holding the client secret.
#include "google/google_harness.h"
#include "support/eventually.h"

#include <QCryptographicHash>
#include <QDir>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace mirelo;
using namespace mirelo::test;

namespace {

QString field(const QUrlQuery& form, const QString& name) {
    return form.queryItemValue(name, QUrl::FullyDecoded);
}

QStringList names(const QUrlQuery& form) {
    QStringList names;
    for (const auto& [name, value] : form.queryItems()) {
        names.append(name);
    }
    return names;
}

// The port of the loopback listener the sign-in announced to Google.
quint16 listenerPort(const FakeGoogle& google) {
    return static_cast<quint16>(
        QUrl(google.lastConsent().queryItemValue("redirect_uri", QUrl::FullyDecoded)).port());
}

bool accepts(quint16 port) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(2000);
}

const QString signedInToken =
    QStringLiteral("ya29.a0Mirelo-test-access-token-3f1c9e7a52b84d06a1e2c7f4b9d0e8a6c3b5f7d1e9a2");
const QString refreshToken =
    QStringLiteral("1//03Mirelo-test-refresh-token-8c2e4a6f0b1d3f5a7c9e2b4d6f8a0c1e3");
const QString refreshedToken =
    QStringLiteral("ya29.a0Mirelo-test-refreshed-access-token-9e8d7c6b5a4f3e2d1c0b9a8f7e6d");

} // namespace

TEST(GoogleSignIn, ExchangesTheCodeWithItsVerifierAndPublishesTheAccount) {
    GoogleHarness harness;
    QSignalSpy sessions(harness.auth.get(), &GoogleAuthService::sessionChanged);

    const Outcome<GoogleSession> outcome = harness.signIn();

    ASSERT_TRUE(outcome.value) << outcome.failure->message().toStdString();
    const GoogleSession expected{
        signedInToken, "Camille Martin", "camille.martin@example.com",
        "https://lh3.googleusercontent.com/a/ACg8ocMireloTestPicture=s96-c"};
    EXPECT_EQ(*outcome.value, expected);
    EXPECT_EQ(harness.auth->session(), expected);
    EXPECT_EQ(sessions.size(), 1);

    // The browser was sent to the consent page and ended on the listener's page.
    ASSERT_EQ(harness.browser.opened.size(), 1);
    const QUrlQuery consent = harness.google.lastConsent();
    const QString redirectUri = field(consent, "redirect_uri");
    EXPECT_TRUE(
        QRegularExpression("^http://127\\.0\\.0\\.1:[0-9]+/$").match(redirectUri).hasMatch());
    ASSERT_TRUE(eventually([&] { return harness.browser.finished; }));
    EXPECT_EQ(harness.browser.finalUrl.toString(QUrl::RemoveQuery), redirectUri);
    EXPECT_EQ(harness.browser.finalStatus, 200);
    EXPECT_TRUE(QString::fromUtf8(harness.browser.finalPage).contains("Connexion terminée"));
    EXPECT_FALSE(accepts(listenerPort(harness.google)));

    // One code exchange, with the fields in order and the verifier of the challenge.
    ASSERT_EQ(harness.google.tokenForms().size(), 1);
    const QUrlQuery form = harness.google.tokenForms().first();
    EXPECT_EQ(names(form), QStringList({"client_id", "code", "code_verifier", "grant_type",
                                        "redirect_uri", "client_secret"}));
    EXPECT_EQ(field(form, "client_id"), testClientId);
    EXPECT_EQ(field(form, "code") + " (used)", harness.google.issuedCodes().last());
    EXPECT_TRUE(field(form, "code").startsWith("4/"));
    EXPECT_EQ(field(form, "grant_type"), "authorization_code");
    EXPECT_EQ(field(form, "redirect_uri"), redirectUri);
    EXPECT_EQ(field(form, "client_secret"), testClientSecret);
    const QString verifier = field(form, "code_verifier");
    EXPECT_EQ(verifier.size(), 96);
    EXPECT_EQ(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                  .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals),
              field(consent, "code_challenge").toLatin1());

    // A fresh token is handed out as it is.
    EXPECT_EQ(harness.accessToken().value, signedInToken);
    EXPECT_EQ(harness.google.tokenForms().size(), 1);
}

TEST(GoogleSignIn, ARefusalOrAForeignRedirectEndsWithoutAnExchange) {
    struct Case {
        FakeGoogle::Consent consent;
        QString message;
    };
    const Case cases[] = {
        {FakeGoogle::Consent::refuse, "Connexion Google refusée: access_denied"},
        {FakeGoogle::Consent::wrongState, "Réponse OAuth Google invalide (state incorrect)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        GoogleHarness harness;
        harness.google.consent = c.consent;
        const Outcome<GoogleSession> outcome = harness.signIn();
        ASSERT_TRUE(outcome.failure);
        EXPECT_EQ(outcome.failure->message(), c.message);
        EXPECT_TRUE(harness.google.tokenForms().isEmpty());
        ASSERT_TRUE(eventually([&] { return harness.browser.finished; }));
        EXPECT_TRUE(QString::fromUtf8(harness.browser.finalPage).contains("Connexion terminée"));
        EXPECT_FALSE(accepts(listenerPort(harness.google)));
    }
}

TEST(GoogleSignIn, ATabClosedWithoutAnAnswerTimesOutAndClosesTheListener) {
    GoogleHarness harness;
    harness.browser.user = TestBrowser::User::closesTheTab;
    harness.rebuild([](GoogleAuthOptions& o) { o.redirectWait = std::chrono::milliseconds(50); });

    const Outcome<GoogleSession> outcome = harness.signIn();

    ASSERT_TRUE(outcome.failure);
    EXPECT_EQ(outcome.failure->message(), "La connexion Google a expiré.");
    ASSERT_EQ(harness.browser.opened.size(), 1);
    const QUrl redirect(QUrlQuery(harness.browser.opened.first())
                            .queryItemValue("redirect_uri", QUrl::FullyDecoded));
    EXPECT_FALSE(accepts(static_cast<quint16>(redirect.port())));
    EXPECT_FALSE(harness.auth->isSignedIn());
}

TEST(GoogleSignIn, AFailedSignInKeepsTheSessionThatWasThere) {
    GoogleHarness harness;
    const Outcome<GoogleSession> first = harness.signIn();
    ASSERT_TRUE(first.value);
    harness.google.consent = FakeGoogle::Consent::refuse;
    ASSERT_TRUE(harness.signIn().failure);
    EXPECT_EQ(harness.auth->session(), first.value);
}

TEST(GoogleSignIn, RenewsTheTokenOnlyWithinTwoMinutesOfItsExpiry) {
    GoogleHarness harness;
    const QDateTime signedInAt = harness.now;
    ASSERT_TRUE(harness.signIn().value);
    QSignalSpy sessions(harness.auth.get(), &GoogleAuthService::sessionChanged);
    const QDateTime expiry = signedInAt.addSecs(3599);

    harness.now = expiry.addSecs(-120);
    EXPECT_EQ(harness.accessToken().value, signedInToken);
    EXPECT_EQ(harness.google.tokenForms().size(), 1);

    harness.now = expiry.addSecs(-119);
    EXPECT_EQ(harness.accessToken().value, refreshedToken);
    ASSERT_EQ(harness.google.tokenForms().size(), 2);
    const QUrlQuery form = harness.google.tokenForms().last();
    EXPECT_EQ(names(form),
              QStringList({"client_id", "refresh_token", "grant_type", "client_secret"}));
    EXPECT_EQ(field(form, "refresh_token"), refreshToken);
    EXPECT_EQ(field(form, "grant_type"), "refresh_token");
    EXPECT_EQ(field(form, "client_secret"), testClientSecret);
    EXPECT_EQ(sessions.size(), 1);
    EXPECT_EQ(harness.auth->session()->displayName, "Camille Martin");

    // The new expiry counts from the renewal; the refresh token stays the one Google gave first.
    EXPECT_EQ(harness.accessToken().value, refreshedToken);
    EXPECT_EQ(harness.google.tokenForms().size(), 2);
    harness.now = harness.now.addSecs(3599 - 119);
    EXPECT_EQ(harness.accessToken().value, refreshedToken);
    ASSERT_EQ(harness.google.tokenForms().size(), 3);
    EXPECT_EQ(field(harness.google.tokenForms().last(), "refresh_token"), refreshToken);
}

TEST(GoogleSignIn, ARefreshTokenGoogleReplacesIsTheOneUsedNext) {
    GoogleHarness harness;
    ASSERT_TRUE(harness.signIn().value);
    harness.google.refreshAnswer = "token_refresh_rotated.json";
    harness.now = harness.now.addSecs(3599);
    ASSERT_TRUE(harness.accessToken().value);
    harness.now = harness.now.addSecs(3599);
    ASSERT_TRUE(harness.accessToken().value);
    ASSERT_EQ(harness.google.tokenForms().size(), 3);
    EXPECT_EQ(field(harness.google.tokenForms().last(), "refresh_token"),
              "1//03Mirelo-test-rotated-refresh-token-1b3d5f7a9c0e2a4c6e8b0d2f4a6");
}

TEST(GoogleSignIn, WithoutRefreshTokenOrExpiryTheHeldTokenIsHandedOut) {
    struct Case {
        QString answer;
        QString token;
    };
    const Case cases[] = {
        {"token_code_without_refresh_token.json",
         "ya29.a0Mirelo-test-access-token-without-refresh-7b3d5f9a1c2e4f6a8b0d"},
        {"token_code_without_expiry.json",
         "ya29.a0Mirelo-test-access-token-without-expiry-2a4c6e8f0b1d3e5f7a9c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        GoogleHarness harness;
        harness.google.codeAnswer = c.answer;
        ASSERT_TRUE(harness.signIn().value);
        harness.now = harness.now.addDays(2);
        EXPECT_EQ(harness.accessToken().value, c.token);
        EXPECT_EQ(harness.google.tokenForms().size(), 1);
    }
}

TEST(GoogleSignIn, WithoutASavedSecretNoClientSecretIsSentAndGooglesWordsAreShown) {
    // A client Google issued without a secret: neither token request carries one.
    {
        GoogleHarness harness(std::nullopt);
        ASSERT_TRUE(harness.signIn().value);
        harness.now = harness.now.addSecs(3599);
        ASSERT_TRUE(harness.accessToken().value);
        ASSERT_EQ(harness.google.tokenForms().size(), 2);
        for (const QUrlQuery& form : harness.google.tokenForms()) {
            EXPECT_FALSE(form.hasQueryItem("client_secret"));
        }
    }
    // A "Desktop app" client whose secret was not saved: Google refuses and says why.
    GoogleHarness harness(std::nullopt);
    harness.google.clientSecret = testClientSecret;
    const Outcome<GoogleSession> outcome = harness.signIn();
    ASSERT_TRUE(outcome.failure);
    EXPECT_EQ(outcome.failure->message(),
              "Échange OAuth Google impossible (400): " +
                  QString::fromUtf8(harness.google.body("token_client_secret_missing.json")));
    EXPECT_FALSE(harness.google.tokenForms().first().hasQueryItem("client_secret"));
}

TEST(GoogleSignIn, AfterARestartTheSavedSecretIsReadFromTheCredentialStoreAtSignIn) {
    GoogleHarness harness;
    GoogleOauthConfigService restarted(*harness.store, *harness.credentials,
                                       GoogleOauthBuildDefaults{});
    ASSERT_FALSE(failureOf(restarted.initialize()));
    // Start-up reads only the ids: the credential store waits until the secret is needed.
    EXPECT_EQ(restarted.effectiveClientId(), testClientId);
    EXPECT_FALSE(restarted.isSecretLoaded());
    EXPECT_EQ(restarted.effectiveClientSecret(), "");
    GoogleAuthService auth(restarted, harness.options());

    const Outcome<GoogleSession> outcome = runToEnd(auth.signIn());

    ASSERT_TRUE(outcome.value) << outcome.failure->message().toStdString();
    EXPECT_TRUE(restarted.isSecretLoaded());
    ASSERT_EQ(harness.google.tokenForms().size(), 1);
    EXPECT_EQ(field(harness.google.tokenForms().first(), "client_secret"), testClientSecret);
}

TEST(GoogleSignIn, TheProfileNamesTheAccountAsWellAsItCan) {
    struct Case {
        std::function<void(FakeGoogle&)> arrange;
        QString displayName;
        std::optional<QString> email;
        std::optional<QString> photoUrl;
    };
    const Case cases[] = {
        {[](FakeGoogle& g) { g.userInfoAnswer = "userinfo_email_only.json"; },
         "camille.martin@example.com", "camille.martin@example.com",
         "https://lh3.googleusercontent.com/a-/AOh14GiMireloTestPicture=s96-c"},
        {[](FakeGoogle& g) {
             g.userInfoOverride =
                 FakeAnswer::json(g.body("userinfo_invalid_credentials.json"), 401);
         },
         "Compte Google", std::nullopt, std::nullopt},
        {[](FakeGoogle& g) { g.userInfoOverride = FakeAnswer::json("not json"); }, "Compte Google",
         std::nullopt, std::nullopt},
        {[](FakeGoogle& g) {
             g.userInfoOverride = FakeAnswer::json("{\"name\": 7, \"email\": \"a@b.c\"}");
         },
         "a@b.c", "a@b.c", std::nullopt},
        {[](FakeGoogle& g) {
             FakeAnswer dropped;
             dropped.dropConnection = true;
             g.userInfoOverride = dropped;
         },
         "Compte Google", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.displayName.toStdString());
        GoogleHarness harness;
        c.arrange(harness.google);
        const Outcome<GoogleSession> outcome = harness.signIn();
        ASSERT_TRUE(outcome.value);
        EXPECT_EQ(outcome.value->displayName, c.displayName);
        EXPECT_EQ(outcome.value->email, c.email);
        EXPECT_EQ(outcome.value->photoUrl, c.photoUrl);
    }
}

// Google's real token answers, served byte for byte when the recordings sit beside the project.
TEST(GoogleSignIn, ReadsGooglesRecordedTokenAnswers) {
    const QString recordings = QStringLiteral(MIRELO_GOOGLE_RECORDINGS);
    if (!QDir(recordings).exists("oauth_token_authorization_code.json")) {
        GTEST_SKIP() << "no recordings at " << recordings.toStdString();
    }
    const auto recorded = [&](GoogleHarness& harness) {
        FakeGoogle& google = harness.google;
        google.codeAnswer = "oauth_token_authorization_code.json";
        google.refreshAnswer = "oauth_token_refresh.json";
        google.badRefreshTokenAnswer = "oauth_token_invalid_grant_expired.json";
        google.clientSecretMissingAnswer = "oauth_token_invalid_request_client_secret_missing.json";
        google.userInfoOverride =
            FakeAnswer::json(google.body("userinfo_401_invalid_credentials.json"), 401);
    };
    const auto tokenOf = [&](GoogleHarness& harness, const QString& file) {
        return qs(Json::parse(harness.google.body(file).toStdString())["access_token"]);
    };
    {
        GoogleHarness harness(testClientSecret, recordings);
        recorded(harness);
        const Outcome<GoogleSession> session = harness.signIn();
        ASSERT_TRUE(session.value);
        EXPECT_EQ(session.value->accessToken,
                  tokenOf(harness, "oauth_token_authorization_code.json"));
        EXPECT_EQ(session.value->displayName, "Compte Google");
        harness.now = harness.now.addSecs(3599 - 119);
        EXPECT_EQ(harness.accessToken().value, tokenOf(harness, "oauth_token_refresh.json"));
        // Google revoked the refresh token meanwhile.
        harness.google.tokenOverride =
            FakeAnswer::json(harness.google.body("oauth_token_invalid_grant_expired.json"), 400);
        harness.now = harness.now.addSecs(3599);
        const Outcome<QString> refused = harness.accessToken();
        ASSERT_TRUE(refused.failure);
        EXPECT_EQ(refused.failure->message(), "Impossible de renouveler la session Google.");
    }
    GoogleHarness harness(std::nullopt, recordings);
    recorded(harness);
    harness.google.clientSecret = testClientSecret;
    const Outcome<GoogleSession> outcome = harness.signIn();
    ASSERT_TRUE(outcome.failure);
    EXPECT_EQ(outcome.failure->message(),
              "Échange OAuth Google impossible (400): " +
                  QString::fromUtf8(harness.google.body(
                      "oauth_token_invalid_request_client_secret_missing.json")));
}
