#pragma once

#include <QString>
#include <optional>

namespace mirelo {

// The signed-in account and its current access token, held in memory only.
struct GoogleSession {
    QString accessToken;
    // The account's name; its e-mail address when Google gives no name; else "Compte Google".
    QString displayName;
    std::optional<QString> email;
    std::optional<QString> photoUrl;

    GoogleSession copyWith(QString newAccessToken) const {
        return {std::move(newAccessToken), displayName, email, photoUrl};
    }

    bool operator==(const GoogleSession&) const = default;
};

// What the user-info endpoint told about the account; all absent when it could not be read.
struct _GoogleProfile {
    std::optional<QString> name;
    std::optional<QString> email;
    std::optional<QString> picture;
};

} // namespace mirelo
