#pragma once

#include <QString>

namespace mirelo {

// The OAuth client the user created in their own Google Cloud project; each field is "" when
// nothing is stored. Only the desktop pair is used to sign in; the web client id is carried along.
struct GoogleOauthConfig {
    QString webClientId;
    QString desktopClientId;
    QString desktopClientSecret;

    GoogleOauthConfig copyWith(QString clientId, QString clientSecret) const {
        return {webClientId, std::move(clientId), std::move(clientSecret)};
    }

    bool operator==(const GoogleOauthConfig&) const = default;
};

} // namespace mirelo
