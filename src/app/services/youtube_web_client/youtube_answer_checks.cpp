#include "services/youtube_web_client/youtube_answer_checks.h"

#include "core/failure.h"
#include "services/youtube_web_client/youtube_text_readers.h"

namespace mirelo::youtube {
namespace {

bool looksLikeHtml(const HttpResponse& response) {
    if (response.contentType.toLower().contains("text/html")) {
        return true;
    }
    const QByteArray start = response.body.left(256).trimmed().toLower();
    return start.startsWith("<!doctype") || start.startsWith("<html");
}

void checkAlerts(const Json& answer) {
    const Json& alerts = member(answer, "alerts");
    if (!alerts.is_array()) {
        return;
    }
    for (const Json& alert : alerts) {
        const Json& renderer = member(alert, "alertRenderer");
        const Json& type = member(renderer, "type");
        if (type.is_string() && type.get<std::string>() == "ERROR") {
            const QString text = readText(member(renderer, "text")).trimmed();
            throw Failure(FailureKind::other,
                          QStringLiteral("YouTube a refusé la demande : %1")
                              .arg(text.isEmpty() ? QStringLiteral("erreur sans détail") : text));
        }
    }
}

} // namespace

Json readAnswer(const HttpResponse& response) {
    if (response.status == 429 || (response.isSuccess() && looksLikeHtml(response))) {
        throw Failure(FailureKind::requestLimit,
                      QStringLiteral("YouTube limite temporairement les requêtes."));
    }
    if (response.status >= 500) {
        throw Failure(FailureKind::transient,
                      QStringLiteral("YouTube rencontre un problème temporaire (HTTP %1).")
                          .arg(response.status));
    }
    if (!response.isSuccess()) {
        throw Failure(
            FailureKind::other,
            QStringLiteral("YouTube a refusé la demande (HTTP %1).").arg(response.status));
    }
    Json answer = Json::parse(response.body.constData(),
                              response.body.constData() + response.body.size(), nullptr, false);
    if (answer.is_discarded() || !answer.is_object()) {
        throw Failure(FailureKind::fatal, QStringLiteral("La réponse de YouTube est illisible."));
    }
    if (answer.empty()) {
        throw Failure(FailureKind::transient,
                      QStringLiteral("YouTube a renvoyé une réponse vide."));
    }
    checkAlerts(answer);
    return answer;
}

void checkPlayability(const Json& playabilityStatus) {
    const Json& status = member(playabilityStatus, "status");
    if (!status.is_string() || status.get<std::string>() == "OK") {
        return;
    }
    QString reason = readText(member(playabilityStatus, "reason")).trimmed();
    if (reason.isEmpty()) {
        reason = qs(status.get<std::string>());
    }
    if (reason.contains(QLatin1String("not a bot"), Qt::CaseInsensitive)) {
        throw Failure(FailureKind::requestLimit,
                      QStringLiteral("YouTube demande de prouver que ce n’est pas un robot."));
    }
    throw Failure(FailureKind::other, QStringLiteral("Vidéo indisponible : %1").arg(reason));
}

void checkSameVideo(const QString& asked, const QString& answered) {
    if (!answered.isEmpty() && answered != asked) {
        throw Failure(FailureKind::transient,
                      QStringLiteral("YouTube a répondu pour une autre vidéo (%1 au lieu de %2).")
                          .arg(answered, asked));
    }
}

} // namespace mirelo::youtube
