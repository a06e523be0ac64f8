#include "services/youtube/youtube_web_client/youtube_answer_checks.h"

#include "core/failure.h"
#include "services/youtube/youtube_web_client/youtube_refusals.h"
#include "services/youtube/youtube_web_client/youtube_text_readers.h"

#include <algorithm>
#include <optional>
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
        "searchHeaderRenderer",
        "searchVideoResultEntityKey",
        "secondaryResults",
        "storyboards",
        "thumbnailOverlayLoadingPreviewRenderer",
        "thumbnailOverlayNowPlayingRenderer",
        "thumbnailOverlayToggleButtonRenderer",
        "topbar",
        "trackingParams",
    };
    return keys.contains(key);
}

namespace ondemand = simdjson::ondemand;

simdjson::error_code readObject(ondemand::object object, Json& tree, std::size_t depth,
                                bool* empty = nullptr);

// A number as the tree keeps it: an integer that fits in 64 signed bits, a larger one as
// unsigned, anything else as a double.
simdjson::error_code readNumber(ondemand::value value, Json& tree) {
    ondemand::number_type type{};
    if (const auto error = value.get_number_type().get(type)) {
        return error;
    }
    switch (type) {
    case ondemand::number_type::signed_integer: {
        std::int64_t number = 0;
        const auto error = value.get_int64().get(number);
        tree = number;
        return error;
    }
    case ondemand::number_type::unsigned_integer: {
        std::uint64_t number = 0;
        const auto error = value.get_uint64().get(number);
        tree = number;
        return error;
    }
    case ondemand::number_type::floating_point_number: {
        double number = 0;
        const auto error = value.get_double().get(number);
        tree = number;
        return error;
    }
    }
    return simdjson::NUMBER_ERROR;
}

// `value`, an array or object at `depth` when it is one, as a tree without the members no
// reader looks at. The on-demand reader walks the text once and steps over a left-out member's
// value without reading it into anything.
simdjson::error_code readValue(ondemand::value value, Json& tree, std::size_t depth) {
    ondemand::json_type type{};
    if (const auto error = value.type().get(type)) {
        return error;
    }
    switch (type) {
    case ondemand::json_type::array: {
        ondemand::array children;
        if (const auto error = value.get_array().get(children)) {
            return error;
        }
        if (depth > maxJsonDepth) {
            return simdjson::DEPTH_ERROR;
        }
        tree = Json::array();
        for (auto item : children) {
            ondemand::value child;
            if (const auto error = std::move(item).get(child)) {
                return error;
            }
            Json childTree;
            if (const auto error = readValue(child, childTree, depth + 1)) {
                return error;
            }
            tree.push_back(std::move(childTree));
        }
        return simdjson::SUCCESS;
    }
    case ondemand::json_type::object: {
        ondemand::object fields;
        if (const auto error = value.get_object().get(fields)) {
            return error;
        }
        return readObject(fields, tree, depth);
    }
    case ondemand::json_type::number:
        return readNumber(value, tree);
    case ondemand::json_type::string: {
        std::string_view text;
        if (const auto error = value.get_string().get(text)) {
            return error;
        }
        tree = std::string(text);
        return simdjson::SUCCESS;
    }
    case ondemand::json_type::boolean: {
        bool flag = false;
        if (const auto error = value.get_bool().get(flag)) {
            return error;
        }
        tree = flag;
        return simdjson::SUCCESS;
    }
    case ondemand::json_type::null:
        tree = nullptr;
        return value.is_null() ? simdjson::SUCCESS : simdjson::INCORRECT_TYPE;
    }
    return simdjson::INCORRECT_TYPE;
}

simdjson::error_code readObject(ondemand::object object, Json& tree, std::size_t depth,
                                bool* empty) {
    if (depth > maxJsonDepth) {
        return simdjson::DEPTH_ERROR;
    }
    tree = Json::object();
    Json::object_t& members = tree.get_ref<Json::object_t&>();
    if (empty) {
        *empty = true;
    }
    for (auto item : object) {
        ondemand::field field;
        if (const auto error = std::move(item).get(field)) {
            return error;
        }
        if (empty) {
            *empty = false;
        }
        std::string_view key;
        if (const auto error = field.unescaped_key().get(key)) {
            return error;
        }
        if (isNeverRead(key)) {
            continue; // the next turn steps over the value
        }
        std::string name(key);
        Json value;
        if (const auto error = readValue(field.value(), value, depth + 1)) {
            return error;
        }
        // A member given twice keeps its last value, as JSON readers do.
        members.insert_or_assign(std::move(name), std::move(value));
    }
    return simdjson::SUCCESS;
}

struct ParsedAnswer {
    Json tree;
    bool emptyObject = false; // "{}" as sent, before any member was left out
};

// The answer as a tree without the members no reader looks at; nothing when it is not a JSON
// object. simdjson reads the text several times faster than building the tree directly would.
std::optional<ParsedAnswer> parseKeepingWhatIsRead(const QByteArray& body) {
    thread_local ondemand::parser parser;
    // The HTTP client leaves the padding simdjson needs after the body; a body from elsewhere
    // is copied.
    static_assert(HttpResponse::bodyPadding >= simdjson::SIMDJSON_PADDING);
    const auto size = static_cast<size_t>(body.size());
    std::optional<simdjson::padded_string> copy;
    simdjson::padded_string_view text(body.constData(), size, size);
    if (body.capacity() - body.size() >= HttpResponse::bodyPadding &&
        std::all_of(body.constEnd(), body.constEnd() + HttpResponse::bodyPadding,
                    [](char byte) { return byte == '\0'; })) {
        text =
            simdjson::padded_string_view(body.constData(), size, size + HttpResponse::bodyPadding);
    } else {
        copy.emplace(body.constData(), size);
        text = *copy;
    }
    ondemand::document document;
    ondemand::object root;
    if (parser.iterate(text).get(document) || document.get_object().get(root)) {
        return std::nullopt;
    }
    ParsedAnswer parsed;
    if (readObject(root, parsed.tree, 1, &parsed.emptyObject)) {
        return std::nullopt;
    }
    // Anything after the object makes the answer unreadable, as a whole-document parse does.
    const char* rest = nullptr;
    if (document.current_location().get(rest) != simdjson::OUT_OF_BOUNDS) {
        return std::nullopt;
    }
    return parsed;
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
