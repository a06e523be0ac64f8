#include "google/google_harness.h"
#include "services/google/loopback_redirect_listener.h"
#include "services/google/oauth_pkce.h"
#include "support/eventually.h"

#include <QSignalSpy>
#include <QTcpSocket>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace mirelo;
using namespace mirelo::test;

namespace {

const QString alphabet =
    QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~");

bool onlyFromAlphabet(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return alphabet.contains(c); });
}

// Whether something still listens on 127.0.0.1:`port`.
bool accepts(quint16 port) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(2000);
}

// Sends `request` to the listener and gives the whole answer.
QByteArray exchange(quint16 port, const QByteArray& request) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(2000)) {
        return {};
    }
    socket.write(request);
    QByteArray answer;
    eventually([&] {
        answer += socket.readAll();
        return socket.state() == QAbstractSocket::UnconnectedState;
    });
    return answer + socket.readAll();
}

} // namespace

TEST(GoogleAuthPkce, VerifierStateAndChallengeHaveTheirForm) {
    // RFC 7636, appendix B.
    EXPECT_EQ(pkceChallengeS256("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    QSet<QString> drawn;
    QSet<QChar> seen;
    for (int i = 0; i < 200; ++i) {
        const QString verifier = _randomUrlSafeString(96);
        const QString state = _randomUrlSafeString(32);
        ASSERT_EQ(verifier.size(), 96);
        ASSERT_EQ(state.size(), 32);
        ASSERT_TRUE(onlyFromAlphabet(verifier) && onlyFromAlphabet(state));
        ASSERT_FALSE(pkceChallengeS256(verifier).contains(QLatin1Char('=')));
        ASSERT_EQ(pkceChallengeS256(verifier).size(), 43);
        drawn << verifier << state;
        for (QChar c : verifier) {
            seen.insert(c);
        }
    }
    EXPECT_EQ(drawn.size(), 400);
    // 19 200 draws reach every one of the 66 characters, the four signs included.
    EXPECT_EQ(seen.size(), 66);
}

TEST(GoogleAuthService, AuthorizationAddressCarriesItsParametersInOrder) {
    GoogleHarness harness;
    const QUrl url = harness.auth->authorizationUrl(testClientId, "http://127.0.0.1:49152/",
                                                    "challenge-value", "state-value");
    EXPECT_EQ(url.toString(QUrl::RemoveQuery),
              harness.google.endpoints().googleAccounts + QStringLiteral("/o/oauth2/v2/auth"));
    const QList<QPair<QString, QString>> expected = {
        {"client_id", testClientId},
        {"redirect_uri", "http://127.0.0.1:49152/"},
        {"response_type", "code"},
        {"scope", "openid email profile https://www.googleapis.com/auth/youtube.readonly"},
        {"code_challenge", "challenge-value"},
        {"code_challenge_method", "S256"},
        {"state", "state-value"},
        {"access_type", "offline"},
        {"prompt", "consent"},
    };
    EXPECT_EQ(QUrlQuery(url).queryItems(QUrl::FullyDecoded), expected);
    // The real host by default.
    GoogleAuthService real(harness.config, GoogleAuthOptions{});
    EXPECT_TRUE(real.authorizationUrl("id", "r", "c", "s")
                    .toString()
                    .startsWith("https://accounts.google.com/o/oauth2/v2/auth?client_id=id&"));
}

TEST(LoopbackRedirectListener, AnswersTheFirstRequestThenRefusesConnections) {
    LoopbackRedirectListener listener;
    ASSERT_TRUE(listener.listen());
    const quint16 port = listener.port();
    EXPECT_EQ(listener.redirectUri(), QStringLiteral("http://127.0.0.1:%1/").arg(port));
    auto redirect = listener.waitForRedirect(std::chrono::seconds(10));

    // A connection that says nothing (a browser's spare one) does not stop the real request.
    QTcpSocket idle;
    idle.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(idle.waitForConnected(2000));
    const QByteArray answer = exchange(
        port, "GET /?state=a%2Fb+c&code=4%2F0Ax&state=second&flag HTTP/1.1\r\nHost: x\r\n\r\n");
    const auto parameters = QCoro::waitFor(std::move(redirect));

    ASSERT_TRUE(parameters);
    EXPECT_EQ(parameters->value("state"), "a/b c");
    EXPECT_EQ(parameters->value("code"), "4/0Ax");
    EXPECT_TRUE(parameters->contains("flag"));
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 200 OK\r\n"));
    EXPECT_TRUE(answer.contains("Content-Type: text/html; charset=utf-8\r\n"));
    const QString page = QString::fromUtf8(answer.mid(answer.indexOf("\r\n\r\n") + 4));
    EXPECT_TRUE(page.contains("<title>Mirelo</title>"));
    EXPECT_TRUE(page.contains("<h2>Connexion terminée</h2>"));
    EXPECT_TRUE(page.contains("<p>Tu peux fermer cet onglet et revenir dans Mirelo.</p>"));
    EXPECT_TRUE(page.contains("background:#111") && page.contains("padding:40px") &&
                page.contains("'Segoe UI',Arial"));
    EXPECT_TRUE(eventually([&] { return idle.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_FALSE(accepts(port));
}

TEST(LoopbackRedirectListener, ClosesWhenNothingArrivesInTime) {
    LoopbackRedirectListener listener;
    ASSERT_TRUE(listener.listen());
    QTcpSocket silent;
    silent.connectToHost(QHostAddress::LocalHost, listener.port());
    ASSERT_TRUE(silent.waitForConnected(2000));

    EXPECT_FALSE(QCoro::waitFor(listener.waitForRedirect(std::chrono::milliseconds(50))));
    EXPECT_TRUE(eventually([&] { return silent.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_FALSE(accepts(listener.port()));
}

TEST(LoopbackRedirectListener, AnyRequestCountsAndOversizedOnesAreDropped) {
    LoopbackRedirectListener listener;
    ASSERT_TRUE(listener.listen());
    auto redirect = listener.waitForRedirect(std::chrono::seconds(10));
    // Past the header limit without an end: dropped, the wait goes on.
    const QByteArray flood =
        exchange(listener.port(), "GET /?" + QByteArray(20000, 'a') + " HTTP/1.1\r\n");
    EXPECT_TRUE(flood.isEmpty());
    // The redirect address typed by hand.
    const QByteArray answer = exchange(listener.port(), "POST /favicon.ico HTTP/1.0\r\n\r\n");
    const auto parameters = QCoro::waitFor(std::move(redirect));
    ASSERT_TRUE(parameters);
    EXPECT_TRUE(parameters->isEmpty());
    EXPECT_TRUE(answer.contains("Connexion termin"));
}

TEST(GoogleAuthService, EveryFailureOfTheFlowHasItsMessage) {
    struct Case {
        const char* name;
        std::function<void(GoogleHarness&)> arrange;
        QString message;
    };
    const auto tokenAnswer = [](QByteArray body, int status) {
        return [body, status](GoogleHarness& h) {
            h.google.tokenOverride = FakeAnswer::json(body, status);
        };
    };
    const Case cases[] = {
        {"not configured", [](GoogleHarness& h) { h.configure("  ", ""); },
         "Client ID OAuth \"Desktop app\" manquant"},
        {"no browser", [](GoogleHarness& h) { h.browser.broken = true; },
         "Impossible d’ouvrir le navigateur pour Google."},
        {"tab closed",
         [](GoogleHarness& h) {
             h.browser.user = TestBrowser::User::closesTheTab;
             h.rebuild(
                 [](GoogleAuthOptions& o) { o.redirectWait = std::chrono::milliseconds(50); });
         },
         "La connexion Google a expiré."},
        {"wrong state",
         [](GoogleHarness& h) { h.google.consent = FakeGoogle::Consent::wrongState; },
         "Réponse OAuth Google invalide (state incorrect)."},
        {"refused", [](GoogleHarness& h) { h.google.consent = FakeGoogle::Consent::refuse; },
         "Connexion Google refusée: access_denied"},
        {"no code", [](GoogleHarness& h) { h.google.consent = FakeGoogle::Consent::noCode; },
         "Google n’a pas renvoyé de code d’autorisation."},
        {"exchange refused",
         tokenAnswer(
             "{\n  \"error\": \"invalid_grant\",\n  \"error_description\": \"Bad Request\"\n}",
             400),
         "Échange OAuth Google impossible (400): {\n  \"error\": \"invalid_grant\",\n  "
         "\"error_description\": \"Bad Request\"\n}"},
        {"answer not an object", tokenAnswer("[\"access_token\"]", 200),
         "Réponse OAuth Google invalide."},
        {"answer not JSON", tokenAnswer("<html>maintenance</html>", 200),
         "Réponse OAuth Google invalide."},
        {"no access token",
         tokenAnswer("{\"access_token\": \"\", \"token_type\": \"Bearer\"}", 200),
         "Aucun jeton d’accès Google reçu."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GoogleHarness harness;
        c.arrange(harness);
        const Outcome<GoogleSession> outcome = harness.signIn();
        ASSERT_TRUE(outcome.failure);
        EXPECT_EQ(outcome.failure->message(), c.message);
        EXPECT_FALSE(harness.auth->isSignedIn());
        EXPECT_FALSE(harness.auth->isBusy());
    }
}

TEST(GoogleAuthService, PublishesTheSessionAndItsBusyStateForScreens) {
    GoogleHarness harness;
    GoogleAuthService& auth = *harness.auth;
    QSignalSpy sessions(&auth, &GoogleAuthService::sessionChanged);
    QSignalSpy busy(&auth, &GoogleAuthService::busyChanged);
    QSignalSpy configured(&auth, &GoogleAuthService::configuredChanged);
    ASSERT_TRUE(auth.isConfigured());
    EXPECT_FALSE(auth.property("signedIn").toBool());

    auto signIn = auth.signIn();
    EXPECT_TRUE(auth.property("busy").toBool());
    const auto outcome = QCoro::waitFor(caught(std::move(signIn)));
    ASSERT_FALSE(outcome) << outcome->message().toStdString();

    EXPECT_FALSE(auth.property("busy").toBool());
    EXPECT_EQ(busy.size(), 2);
    EXPECT_EQ(sessions.size(), 1);
    EXPECT_TRUE(auth.property("signedIn").toBool());
    EXPECT_EQ(auth.property("displayName").toString(), "Camille Martin");
    EXPECT_EQ(auth.property("email").toString(), "camille.martin@example.com");
    EXPECT_EQ(auth.property("photoUrl").toString(),
              "https://lh3.googleusercontent.com/a/ACg8ocMireloTestPicture=s96-c");
    ASSERT_TRUE(eventually([&] { return harness.browser.finished; }));
    EXPECT_EQ(harness.browser.finalUrl.host(), "127.0.0.1");
    EXPECT_TRUE(QString::fromUtf8(harness.browser.finalPage).contains("Connexion terminée"));

    auth.signOut();
    EXPECT_EQ(sessions.size(), 2);
    EXPECT_FALSE(auth.property("signedIn").toBool());
    EXPECT_EQ(auth.property("displayName").toString(), "");
    const Outcome<QString> token = harness.accessToken();
    ASSERT_TRUE(token.failure);
    EXPECT_EQ(token.failure->message(), "Aucune session Google active.");

    harness.configure("", "");
    EXPECT_FALSE(auth.property("configured").toBool());
    EXPECT_GE(configured.size(), 1);
}

TEST(GoogleAuthService, EveryFailureOfARenewalHasItsMessageAndKeepsTheSession) {
    struct Case {
        const char* name;
        FakeAnswer answer;
        QString message;
    };
    const Case cases[] = {
        {"refused", FakeAnswer::json(FakeGoogle::errorBody(400, "invalid_grant", "x"), 400),
         "Impossible de renouveler la session Google."},
        {"server error", FakeAnswer::json("<html>Error 500</html>", 500),
         "Impossible de renouveler la session Google."},
        {"not an object", FakeAnswer::json("[]"), "Réponse de renouvellement Google invalide."},
        {"not JSON", FakeAnswer::json("<html></html>"),
         "Réponse de renouvellement Google invalide."},
        {"no token", FakeAnswer::json("{\"expires_in\": 3599}"),
         "Réponse de renouvellement Google invalide."},
        {"token not a text", FakeAnswer::json("{\"access_token\": 42}"),
         "Réponse de renouvellement Google invalide."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GoogleHarness harness;
        const Outcome<GoogleSession> session = harness.signIn();
        ASSERT_TRUE(session.value);
        harness.google.tokenOverride = c.answer;
        harness.now = harness.now.addSecs(3599 - 119);

        const Outcome<QString> token = harness.accessToken();

        ASSERT_TRUE(token.failure);
        EXPECT_EQ(token.failure->message(), c.message);
        EXPECT_EQ(harness.auth->session(), session.value);
        // The next call tries again, and succeeds once Google answers.
        harness.google.tokenOverride.reset();
        const Outcome<QString> renewed = harness.accessToken();
        ASSERT_TRUE(renewed.value);
        EXPECT_NE(*renewed.value, session.value->accessToken);
        EXPECT_EQ(harness.auth->session()->accessToken, *renewed.value);
    }
}
