// YouTube's refusals, written in English in its answers, reach the person in French.
#include "core/failure.h"
#include "core/http_client.h"
#include "core/log.h"
#include "services/youtube/youtube_web_client/youtube_answer_checks.h"
#include "services/youtube/youtube_web_client/youtube_player_parser.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

using namespace mirelo;
using namespace mirelo::youtube;

namespace {

std::optional<Failure> failureOf(const std::function<void()>& run) {
    try {
        run();
    } catch (const Failure& failure) {
        return failure;
    }
    return std::nullopt;
}

HttpResponse answer(const QByteArray& body, int status = 200) {
    return {status, "application/json; charset=UTF-8", body};
}

QByteArray playerRefusal(const char* status, const char* reason) {
    return QByteArray::fromStdString(
        Json{{"playabilityStatus", {{"status", status}, {"reason", reason}}}}.dump());
}

} // namespace

TEST(YoutubeRefusalsTest, EachReasonOfAPlayerAnswerHasItsFrenchMessage) {
    const QString unavailable = "Cette vidéo n’existe pas ou a été supprimée.";
    const struct {
        const char* status;
        const char* reason;
        FailureKind kind;
        QString message;
    } cases[] = {
        {"LOGIN_REQUIRED", "This video is private", FailureKind::unavailable,
         "Cette vidéo est privée."},
        {"ERROR", "Video unavailable", FailureKind::unavailable, unavailable},
        {"ERROR", "This video isn't available anymore", FailureKind::unavailable, unavailable},
        {"ERROR", "", FailureKind::unavailable, unavailable},
        {"UNPLAYABLE", "This video has been removed by the uploader", FailureKind::unavailable,
         unavailable},
        {"UNPLAYABLE",
         "This video is no longer available due to a copyright claim by Studio Example",
         FailureKind::unavailable, "Cette vidéo a été retirée pour atteinte aux droits d’auteur."},
        {"UNPLAYABLE",
         "Video unavailable. This video contains content from Studio Example, who has blocked "
         "it in your country on copyright grounds",
         FailureKind::unavailable, "Cette vidéo n’est pas disponible dans ton pays."},
        {"UNPLAYABLE", "The uploader has not made this video available in your country",
         FailureKind::unavailable, "Cette vidéo n’est pas disponible dans ton pays."},
        {"LOGIN_REQUIRED", "Sign in to confirm your age", FailureKind::unavailable,
         "Cette vidéo est réservée à un public majeur."},
        {"AGE_CHECK_REQUIRED", "", FailureKind::unavailable,
         "Cette vidéo est réservée à un public majeur."},
        {"UNPLAYABLE",
         "Join this channel to get access to members-only content like this video, and other "
         "exclusive perks.",
         FailureKind::unavailable, "Cette vidéo est réservée aux membres de la chaîne."},
        {"LIVE_STREAM_OFFLINE", "This live event will begin in 3 hours.", FailureKind::unavailable,
         "Ce direct n’a pas encore commencé."},
        {"UNPLAYABLE", "Premieres in 2 hours", FailureKind::unavailable,
         "Ce direct n’a pas encore commencé."},
        {"UNPLAYABLE",
         "This video is no longer available because the YouTube account associated with this "
         "video has been terminated.",
         FailureKind::unavailable, "Cette vidéo n’est plus disponible : sa chaîne a été fermée."},
        {"LOGIN_REQUIRED", "Sign in to confirm you’re not a bot", FailureKind::requestLimit,
         "YouTube demande de prouver que ce n’est pas un robot."},
        {"UNPLAYABLE", "The following content is not available on this app.", FailureKind::other,
         "YouTube refuse l’accès à cette vidéo."},
    };
    for (const auto& c : cases) {
        Log::Capture log;
        const auto failure = failureOf([&] {
            parseMuxedStreams(
                readAnswer(answer(playerRefusal(c.status, c.reason)), AnswerAbout::video),
                "vidRefus001");
        });
        ASSERT_TRUE(failure) << c.reason;
        EXPECT_EQ(failure->kind(), c.kind) << c.reason;
        EXPECT_EQ(failure->message(), c.message) << c.reason;
        // The English text is for the log only.
        EXPECT_TRUE(log.contains(QString::fromUtf8(*c.reason ? c.reason : c.status))) << c.reason;
    }
}

TEST(YoutubeRefusalsTest, EmptyAnswersAndErrorsDependOnWhatWasAsked) {
    const struct {
        const char* name;
        HttpResponse response;
        AnswerAbout about;
        FailureKind kind;
        QString message;
    } cases[] = {
        {"{} about a video", answer("{}"), AnswerAbout::video, FailureKind::unavailable,
         "Cette vidéo n’existe pas ou a été supprimée."},
        {"{} about a list", answer("{}"), AnswerAbout::other, FailureKind::transient,
         "YouTube a renvoyé une réponse vide."},
        {"400 about a channel",
         answer(R"({"error":{"code":400,"status":"INVALID_ARGUMENT"}})", 400), AnswerAbout::channel,
         FailureKind::unavailable, "Cette chaîne n’existe pas."},
        {"404 about a channel", answer(R"({"error":{"code":404,"status":"NOT_FOUND"}})", 404),
         AnswerAbout::channel, FailureKind::unavailable, "Cette chaîne n’existe pas."},
        {"400 about a list", answer(R"({"error":{"code":400}})", 400), AnswerAbout::other,
         FailureKind::other, "YouTube a refusé la demande (HTTP 400)."},
        {"terminated channel",
         answer(R"({"alerts":[{"alertRenderer":{"type":"ERROR","text":{"simpleText":
             "This account has been terminated for a violation of YouTube's Terms of Service."}}}]})"),
         AnswerAbout::channel, FailureKind::unavailable, "Cette chaîne a été fermée."},
        {"missing channel", answer(R"({"alerts":[{"alertRenderer":{"type":"ERROR",
             "text":{"runs":[{"text":"This channel does not exist."}]}}}]})"),
         AnswerAbout::channel, FailureKind::unavailable, "Cette chaîne n’existe pas."},
        {"other alert", answer(R"({"alerts":[{"alertRenderer":{"type":"ERROR",
             "text":{"simpleText":"Something went wrong"}}}]})"),
         AnswerAbout::other, FailureKind::other, "YouTube a refusé la demande."},
    };
    for (const auto& c : cases) {
        const auto failure = failureOf([&] { readAnswer(c.response, c.about); });
        ASSERT_TRUE(failure) << c.name;
        EXPECT_EQ(failure->kind(), c.kind) << c.name;
        EXPECT_EQ(failure->message(), c.message) << c.name;
    }
    // A 5xx stays a passing problem and 429 a request limit, whatever was asked.
    EXPECT_EQ(failureOf([] { readAnswer(answer("{}", 503), AnswerAbout::channel); })->kind(),
              FailureKind::transient);
    EXPECT_EQ(failureOf([] { readAnswer(answer("{}", 429), AnswerAbout::video); })->kind(),
              FailureKind::requestLimit);
}
