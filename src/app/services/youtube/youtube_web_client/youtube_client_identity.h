#pragma once

#include "core/json.h"

#include <QByteArray>

namespace mirelo::youtube {

// How the client presents itself to YouTube. YouTube retires client versions every few months;
// this is the one place to update them.
struct ClientIdentity {
    const char* name;       // clientName of the request context
    const char* nameNumber; // X-YouTube-Client-Name
    const char* version;    // clientVersion
    const char* userAgent;
    const char* platform;

    // The "context" member of a request body.
    Json context() const;
};

// The desktop web site's client: search, browse, next and video metadata.
const ClientIdentity& webClient();

// The Android app's client: its reel player route answers with direct stream addresses.
const ClientIdentity& androidClient();

// Language and region asked for, so that counts come as English text ("1.2M subscribers").
inline constexpr const char* requestLanguage = "en";
inline constexpr const char* requestRegion = "US";

} // namespace mirelo::youtube
