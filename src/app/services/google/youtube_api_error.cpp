#include "services/google/youtube_api_error.h"

#include "core/json.h"

#include <QHash>

namespace mirelo {

_YoutubeApiError _parseApiError(const QString& body) {
    const std::optional<Json> answer = parseJson(body);
    const Json error = answer ? member(*answer, "error") : Json();
    if (!error.is_object()) {
        return {QStringLiteral("unknown"), body};
    }
    const auto textOf = [](const Json& value) {
        return value.is_string() ? std::optional<QString>(qs(value.get<std::string>()))
                                 : std::nullopt;
    };
    QString message = textOf(member(error, "message")).value_or(QString());
    const Json& errors = member(error, "errors");
    if (errors.is_array() && !errors.empty() && errors.front().is_object()) {
        const Json& first = errors.front();
        const QString reason = textOf(member(first, "reason")).value_or(QStringLiteral("unknown"));
        if (const auto ownMessage = textOf(member(first, "message"))) {
            message = *ownMessage;
        }
        return {reason, message};
    }
    const Json& details = member(error, "details");
    if (details.is_array()) {
        for (const Json& detail : details) {
            const auto reason = textOf(member(detail, "reason"));
            if (detail.is_object() && reason && !reason->isEmpty()) {
                return {*reason, message};
            }
        }
    }
    return {QStringLiteral("unknown"), message};
}

QString _friendlyErrorMessage(int status, const _YoutubeApiError& error) {
    if (status != 403) {
        return QStringLiteral("YouTube Data API %1 (raison: %2): %3")
            .arg(status)
            .arg(error.reason, error.message);
    }
    static const QString closed =
        QStringLiteral("Le compte ou la chaîne YouTube associée est fermé(e).");
    static const QString suspended =
        QStringLiteral("YouTube indique que la chaîne associée au compte est suspendue.");
    static const QString disabled =
        QStringLiteral("YouTube Data API v3 est désactivée pour ce projet Google Cloud.");
    static const QString quota =
        QStringLiteral("Le quota YouTube Data API du projet est temporairement épuisé.");
    static const QHash<QString, QString> byReason = {
        {QStringLiteral("insufficientPermissions"),
         QStringLiteral("Google a accepté la connexion, mais le jeton OAuth ne contient pas la "
                        "permission YouTube nécessaire (youtube.readonly). Ajoute ce scope dans "
                        "Google Auth Platform > Accès aux données, puis déconnecte et reconnecte "
                        "le compte dans l’application.")},
        {QStringLiteral("accessNotConfigured"), disabled},
        {QStringLiteral("serviceDisabled"), disabled},
        {QStringLiteral("apiDisabled"), disabled},
        {QStringLiteral("quotaExceeded"), quota},
        {QStringLiteral("dailyLimitExceeded"), quota},
        // Google documents the account reasons with these longer names.
        {QStringLiteral("accountClosed"), closed},
        {QStringLiteral("authenticatedUserAccountClosed"), closed},
        {QStringLiteral("accountSuspended"), suspended},
        {QStringLiteral("authenticatedUserAccountSuspended"), suspended},
        {QStringLiteral("subscriptionForbidden"),
         QStringLiteral("Google a authentifié le compte, mais YouTube refuse l’accès aux "
                        "abonnements pour ce compte.")},
    };
    const auto known = byReason.constFind(error.reason);
    if (known != byReason.constEnd()) {
        return *known;
    }
    return QStringLiteral("YouTube Data API refuse la requête (403, raison: %1). %2")
        .arg(error.reason, error.message);
}

} // namespace mirelo
