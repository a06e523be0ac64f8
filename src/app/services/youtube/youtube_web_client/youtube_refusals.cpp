#include "services/youtube/youtube_web_client/youtube_refusals.h"

#include "core/log.h"

#include <QStringList>
#include <algorithm>

namespace mirelo::youtube {
namespace {

struct Refusal {
    QStringList clues;    // lower-case fragments of the English text
    QStringList statuses; // playability statuses that tell it whatever the text
    FailureKind kind;
    const char* message;
};

// First match wins: a copyright block in one country is a country block, a video gone with
// its closed account is not told as a plain removal.
const QList<Refusal>& videoRefusals() {
    static const QList<Refusal> refusals = {
        {{"not a bot"},
         {},
         FailureKind::requestLimit,
         "YouTube demande de prouver que ce n’est pas un robot."},
        {{"your country", "in your region"},
         {},
         FailureKind::unavailable,
         "Cette vidéo n’est pas disponible dans ton pays."},
        {{"has been terminated", "account associated with this video"},
         {},
         FailureKind::unavailable,
         "Cette vidéo n’est plus disponible : sa chaîne a été fermée."},
        {{"copyright"},
         {},
         FailureKind::unavailable,
         "Cette vidéo a été retirée pour atteinte aux droits d’auteur."},
        {{"private"}, {}, FailureKind::unavailable, "Cette vidéo est privée."},
        {{"confirm your age", "age-restricted", "age restricted", "inappropriate for some users"},
         {"AGE_CHECK_REQUIRED", "AGE_VERIFICATION_REQUIRED"},
         FailureKind::unavailable,
         "Cette vidéo est réservée à un public majeur."},
        {{"members-only", "members only", "join this channel", "channel's members",
          "channel’s members"},
         {},
         FailureKind::unavailable,
         "Cette vidéo est réservée aux membres de la chaîne."},
        {{"live event will begin", "premieres in", "scheduled for"},
         {"LIVE_STREAM_OFFLINE"},
         FailureKind::unavailable,
         "Ce direct n’a pas encore commencé."},
        {{"video unavailable", "video is unavailable", "video is not available",
          "isn't available anymore", "isn’t available anymore", "is no longer available",
          "has been removed", "does not exist"},
         {"ERROR"},
         FailureKind::unavailable,
         "Cette vidéo n’existe pas ou a été supprimée."},
    };
    return refusals;
}

const QList<Refusal>& channelRefusals() {
    static const QList<Refusal> refusals = {
        {{"terminated"}, {}, FailureKind::unavailable, "Cette chaîne a été fermée."},
        {{"does not exist", "doesn't exist", "doesn’t exist"},
         {},
         FailureKind::unavailable,
         "Cette chaîne n’existe pas."},
        {{"your country"},
         {},
         FailureKind::unavailable,
         "Cette chaîne n’est pas disponible dans ton pays."},
    };
    return refusals;
}

const Refusal* firstMatch(const QList<Refusal>& refusals, const QString& text,
                          const QString& status = QString()) {
    const QString lowered = text.toLower();
    for (const Refusal& refusal : refusals) {
        if (refusal.statuses.contains(status) ||
            std::any_of(refusal.clues.begin(), refusal.clues.end(),
                        [&](const QString& clue) { return lowered.contains(clue); })) {
            return &refusal;
        }
    }
    return nullptr;
}

Failure told(const Refusal* refusal, const QString& english, FailureKind otherKind,
             const QString& otherMessage) {
    const Failure failure = refusal ? Failure(refusal->kind, QString::fromUtf8(refusal->message))
                                    : Failure(otherKind, otherMessage);
    Log::line(QStringLiteral("[YT-WEB] refus de YouTube « %1 » -> %2")
                  .arg(english, failureKindName(failure.kind())));
    return failure;
}

} // namespace

Failure unknownVideo() {
    return Failure(FailureKind::unavailable,
                   QStringLiteral("Cette vidéo n’existe pas ou a été supprimée."));
}

Failure unknownChannel() {
    return Failure(FailureKind::unavailable, QStringLiteral("Cette chaîne n’existe pas."));
}

Failure videoRefusal(const QString& status, const QString& reason) {
    const QString english = reason.isEmpty() ? status : status + QStringLiteral(": ") + reason;
    return told(firstMatch(videoRefusals(), reason, status), english, FailureKind::other,
                QStringLiteral("YouTube refuse l’accès à cette vidéo."));
}

Failure alertRefusal(const QString& text) {
    return told(firstMatch(channelRefusals(), text), text, FailureKind::other,
                QStringLiteral("YouTube a refusé la demande."));
}

} // namespace mirelo::youtube
