#include "services/youtube/youtube_web_client/youtube_client_identity.h"

#include <cstring>

namespace mirelo::youtube {

Json ClientIdentity::context() const {
    Json client = {{"clientName", name},    {"clientVersion", version}, {"platform", platform},
                   {"hl", requestLanguage}, {"gl", requestRegion},      {"utcOffsetMinutes", 0}};
    if (std::strcmp(name, "ANDROID") == 0) {
        client["clientScreen"] = "WATCH";
        client["osName"] = "Android";
        client["osVersion"] = "15";
        client["androidSdkVersion"] = 35;
    }
    return {{"client", client},
            {"request", {{"internalExperimentFlags", Json::array()}, {"useSsl", true}}},
            {"user", {{"lockedSafetyMode", false}}}};
}

const ClientIdentity& webClient() {
    static const ClientIdentity identity{
        "WEB", "1", "2.20260519.10.00",
        "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
        "Chrome/136.0.0.0 Safari/537.36",
        "DESKTOP"};
    return identity;
}

const ClientIdentity& androidClient() {
    static const ClientIdentity identity{
        "ANDROID", "3", "21.03.36",
        "com.google.android.youtube/21.03.36 (Linux; U; Android 15; US) gzip", "MOBILE"};
    return identity;
}

} // namespace mirelo::youtube
