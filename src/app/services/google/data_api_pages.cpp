#include "services/google/data_api_pages.h"

#include "core/iso_date_time.h"
#include "core/json.h"
#include "services/google/youtube_account_service.h"

#include <charconv>
#include <simdjson.h>
#include <string_view>

namespace mirelo {
namespace {

using Element = simdjson::dom::element;

// The parser keeps its buffers from one answer to the next; every value is copied out of the
// parsed document before the reader returns.
simdjson::dom::parser& parser() {
    thread_local simdjson::dom::parser parser;
    return parser;
}

// The root of `utf8` when it is a JSON object.
std::optional<Element> rootObject(QByteArrayView utf8) {
    Element root;
    if (parser().parse(utf8.data(), static_cast<size_t>(utf8.size())).get(root) ||
        !root.is_object()) {
        return std::nullopt;
    }
    return root;
}

// Member `key` of `value` when `value` is an object holding it.
std::optional<Element> field(const std::optional<Element>& value, std::string_view key) {
    simdjson::dom::object object;
    Element found;
    if (!value || value->get_object().get(object) || object.at_key(key).get(found)) {
        return std::nullopt;
    }
    return found;
}

bool isObject(const std::optional<Element>& value) {
    return value && value->is_object();
}

std::optional<QString> text(const std::optional<Element>& value) {
    std::string_view string;
    if (!value || value->get_string().get(string)) {
        return std::nullopt;
    }
    return QString::fromUtf8(string.data(), static_cast<qsizetype>(string.size()));
}

std::optional<QString> nonEmptyText(const std::optional<Element>& value) {
    std::optional<QString> read = text(value);
    return read && !read->isEmpty() ? read : std::nullopt;
}

std::optional<QDateTime> dateTime(const std::optional<QString>& value) {
    if (!value) {
        return std::nullopt;
    }
    const QDateTime parsed = readIsoDateTime(*value);
    return parsed.isValid() ? std::optional<QDateTime>(parsed) : std::nullopt;
}

// A count as the lenient integer reader takes it (the API sends counts as texts).
std::optional<qint64> count(const std::optional<Element>& value) {
    if (!value) {
        return std::nullopt;
    }
    int64_t integer = 0;
    uint64_t unsignedInteger = 0;
    double real = 0;
    std::string_view string;
    if (!value->get_int64().get(integer)) {
        return readLenientInt(Json(integer));
    }
    if (!value->get_uint64().get(unsignedInteger)) {
        return readLenientInt(Json(unsignedInteger));
    }
    if (value->is_double() && !value->get_double().get(real)) {
        return readLenientInt(Json(real));
    }
    if (!value->get_string().get(string)) {
        // The usual count, plain digits, read without going through a JSON value and a QString.
        qint64 plain = 0;
        const auto [end, error] =
            std::from_chars(string.data(), string.data() + string.size(), plain);
        if (error == std::errc() && end == string.data() + string.size()) {
            return plain;
        }
        return readLenientInt(Json(std::string(string)));
    }
    return std::nullopt;
}

QString bestThumbnailUrl(const std::optional<Element>& thumbnails) {
    for (const char* size : thumbnailSizesBestFirst) {
        if (const std::optional<QString> url = text(field(field(thumbnails, size), "url"))) {
            return *url;
        }
    }
    return QString();
}

// The items of an answer, each with the reader's verdict; nothing when `items` is no list.
template <typename Read> void forEachItem(Element root, Read read) {
    simdjson::dom::array items;
    if (root["items"].get_array().get(items)) {
        return;
    }
    for (Element item : items) {
        read(std::optional<Element>(item));
    }
}

} // namespace

std::optional<UploadsPage> readUploadsPage(QByteArrayView utf8) {
    const std::optional<Element> root = rootObject(utf8);
    if (!root) {
        return std::nullopt;
    }
    UploadsPage page;
    forEachItem(*root, [&page](const std::optional<Element>& item) {
        const std::optional<Element> details = field(item, "contentDetails");
        const std::optional<Element> snippet = field(item, "snippet");
        const std::optional<QString> videoId = nonEmptyText(field(details, "videoId"));
        const std::optional<QString> title = nonEmptyText(field(snippet, "title"));
        if (!isObject(details) || !isObject(snippet) || !videoId || !title ||
            *title == QLatin1String("Private video") || *title == QLatin1String("Deleted video")) {
            return;
        }
        page.entries.append(
            {*videoId, *title,
             text(field(snippet, "videoOwnerChannelTitle"))
                 .value_or(text(field(snippet, "channelTitle")).value_or(QString())),
             bestThumbnailUrl(field(snippet, "thumbnails")),
             text(field(snippet, "description")).value_or(QString()),
             dateTime(text(field(snippet, "publishedAt")))});
    });
    page.nextPageToken = nonEmptyText(field(root, "nextPageToken"));
    return page;
}

std::optional<QHash<QString, VideoFacts>> readVideosPage(QByteArrayView utf8) {
    const std::optional<Element> root = rootObject(utf8);
    if (!root) {
        return std::nullopt;
    }
    QHash<QString, VideoFacts> videos;
    forEachItem(*root, [&videos](const std::optional<Element>& item) {
        const std::optional<QString> id = nonEmptyText(field(item, "id"));
        if (!id) {
            return;
        }
        const std::optional<Element> statistics = field(item, "statistics");
        const std::optional<QString> publishedAt =
            text(field(field(item, "snippet"), "publishedAt"));
        VideoFacts facts;
        facts.isPrivate =
            text(field(field(item, "status"), "privacyStatus")) == QLatin1String("private");
        if (const auto duration = text(field(field(item, "contentDetails"), "duration"))) {
            facts.duration = YoutubeAccountService::_parseIso8601Duration(*duration);
        }
        facts.viewCount = count(field(statistics, "viewCount"));
        facts.likeCount = count(field(statistics, "likeCount"));
        facts.commentCount = count(field(statistics, "commentCount"));
        facts.hasPublishedAt = publishedAt.has_value();
        facts.publishedAt = dateTime(publishedAt);
        videos.insert(*id, facts);
    });
    return videos;
}

} // namespace mirelo
