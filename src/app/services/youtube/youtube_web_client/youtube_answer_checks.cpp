#include "services/youtube/youtube_web_client/youtube_answer_checks.h"

#include "core/failure.h"
#include "services/youtube/youtube_web_client/youtube_refusals.h"
#include "services/youtube/youtube_web_client/youtube_text_readers.h"

#include <simdjson.h>
#include <string_view>
#include <unordered_set>

namespace mirelo::youtube {
namespace {

// Members no reader looks at. Answers run to hundreds of kilobytes, mostly of these (tracking,
// menus, players' configurations, related videos); the parsed tree leaves them out.
bool isNeverRead(std::string_view key) {
    // Hashed: every member of every answer is looked up here.
    static const std::unordered_set<std::string_view> keys = {
        "accessibility",
        "accessibilityData",
        "adPlacements",
        "adSlots",
        "adaptiveFormats",
        "annotations",
        "attestation",
        "captions",
        "cards",
        "channelThumbnailSupportedRenderers",
        "clickTrackingParams",
        "commandMetadata",
        "engagementPanels",
        "expandableMetadata",
        "frameworkUpdates",
        "heartbeatParams",
        "inlinePlaybackEndpoint",
        "loggingContext",
        "loggingDirectives",
        "menu",
        "ownerBadges",
        "playbackTracking",
        "playerAds",
        "playerConfig",
        "playerOverlays",
        "responseContext",
        "richThumbnail",
        "searchVideoResultEntityKey",
        "secondaryResults",
        "storyboards",
        "topbar",
        "trackingParams",
    };
    return keys.contains(key);
}

Json toTree(simdjson::dom::element element) {
    switch (element.type()) {
    case simdjson::dom::element_type::ARRAY: {
        Json array = Json::array();
        const simdjson::dom::array children = element.get_array().value_unsafe();
        for (simdjson::dom::element child : children) {
            array.push_back(toTree(child));
        }
        return array;
    }
    case simdjson::dom::element_type::OBJECT: {
        Json object = Json::object();
        Json::object_t& members = object.get_ref<Json::object_t&>();
        const simdjson::dom::object fields = element.get_object().value_unsafe();
        for (simdjson::dom::key_value_pair field : fields) {
            if (!isNeverRead(field.key)) {
                // A member given twice keeps its last value, as JSON readers do.
                members.insert_or_assign(std::string(field.key), toTree(field.value));
            }
        }
        return object;
    }
    case simdjson::dom::element_type::INT64:
        return element.get_int64().value_unsafe();
    case simdjson::dom::element_type::UINT64:
        return element.get_uint64().value_unsafe();
    case simdjson::dom::element_type::DOUBLE:
        return element.get_double().value_unsafe();
    case simdjson::dom::element_type::STRING:
        return std::string(element.get_string().value_unsafe());
    case simdjson::dom::element_type::BOOL:
        return element.get_bool().value_unsafe();
    case simdjson::dom::element_type::NULL_VALUE:
        break;
    }
    return nullptr;
}

struct ParsedAnswer {
    Json tree;
    bool emptyObject = false; // "{}" as sent, before any member was left out
};

// The answer as a tree without the members no reader looks at; nothing when it is not JSON.
// simdjson reads the text several times faster than building the tree directly would.
std::optional<ParsedAnswer> parseKeepingWhatIsRead(const QByteArray& body) {
    thread_local simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (parser.parse(body.constData(), static_cast<size_t>(body.size())).get(root)) {
        return std::nullopt;
    }
    const bool emptyObject = root.is_object() && root.get_object().value_unsafe().size() == 0;
    return ParsedAnswer{toTree(root), emptyObject};
}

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
            throw alertRefusal(readText(member(renderer, "text")).trimmed());
        }
    }
}

} // namespace

Json readAnswer(const HttpResponse& response, AnswerAbout about) {
    if (response.status == 429 || (response.isSuccess() && looksLikeHtml(response))) {
        throw Failure(FailureKind::requestLimit,
                      QStringLiteral("YouTube limite temporairement les requêtes."));
    }
    if (response.status >= 500) {
        throw Failure(FailureKind::transient,
                      QStringLiteral("YouTube rencontre un problème temporaire (HTTP %1).")
                          .arg(response.status));
    }
    if (about == AnswerAbout::channel && (response.status == 400 || response.status == 404)) {
        // YouTube's answer to an id that names no channel.
        throw unknownChannel();
    }
    if (!response.isSuccess()) {
        throw Failure(
            FailureKind::other,
            QStringLiteral("YouTube a refusé la demande (HTTP %1).").arg(response.status));
    }
    std::optional<ParsedAnswer> parsed = parseKeepingWhatIsRead(response.body);
    if (!parsed || !parsed->tree.is_object()) {
        throw unreadableAnswer();
    }
    if (parsed->emptyObject) {
        // YouTube's answer to a video id it does not know.
        if (about == AnswerAbout::video) {
            throw unknownVideo();
        }
        throw Failure(FailureKind::transient,
                      QStringLiteral("YouTube a renvoyé une réponse vide."));
    }
    checkAlerts(parsed->tree);
    return std::move(parsed->tree);
}

Failure unreadableAnswer() {
    return Failure(FailureKind::fatal, QStringLiteral("La réponse de YouTube est illisible."));
}

void checkPlayability(const Json& playabilityStatus) {
    const Json& status = member(playabilityStatus, "status");
    if (!status.is_string() || status.get<std::string>() == "OK") {
        return;
    }
    QString reason = readText(member(playabilityStatus, "reason")).trimmed();
    if (reason.isEmpty()) {
        reason = readText(findFirst(member(playabilityStatus, "errorScreen"), "reason")).trimmed();
    }
    throw videoRefusal(qs(status.get<std::string>()), reason);
}

void checkSameVideo(const QString& asked, const QString& answered) {
    if (!answered.isEmpty() && answered != asked) {
        throw Failure(FailureKind::transient,
                      QStringLiteral("YouTube a répondu pour une autre vidéo (%1 au lieu de %2).")
                          .arg(answered, asked));
    }
}

} // namespace mirelo::youtube
