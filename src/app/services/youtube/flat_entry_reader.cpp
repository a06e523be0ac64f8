#include "services/youtube/flat_entry_reader.h"

#include <simdjson.h>

#include <algorithm>

namespace mirelo {
namespace {

constexpr std::string_view keptMembers[] = {
    "id",
    "title",
    "channel",
    "uploader",
    "channel_id",
    "uploader_id",
    "thumbnails",
    "duration",
    "view_count",
    "like_count",
    "comment_count",
    "description",
    "timestamp",
    "release_timestamp",
    "upload_date",
};

Json toJson(simdjson::dom::element element) {
    switch (element.type()) {
    case simdjson::dom::element_type::ARRAY: {
        Json array = Json::array();
        for (simdjson::dom::element item : element.get_array()) {
            array.push_back(toJson(item));
        }
        return array;
    }
    case simdjson::dom::element_type::OBJECT: {
        Json object = Json::object();
        for (const simdjson::dom::key_value_pair member : element.get_object()) {
            object[std::string(member.key)] = toJson(member.value);
        }
        return object;
    }
    case simdjson::dom::element_type::INT64:
        return std::int64_t(element);
    case simdjson::dom::element_type::UINT64:
        return std::uint64_t(element);
    case simdjson::dom::element_type::DOUBLE:
        return double(element);
    case simdjson::dom::element_type::STRING:
        return std::string(std::string_view(element));
    case simdjson::dom::element_type::BOOL:
        return bool(element);
    case simdjson::dom::element_type::NULL_VALUE:
        break;
    }
    return nullptr;
}

} // namespace

struct FlatEntryReader::Parser {
    simdjson::dom::parser parser;
};

FlatEntryReader::FlatEntryReader() : _parser(std::make_unique<Parser>()) {}

FlatEntryReader::~FlatEntryReader() = default;

std::optional<Json> FlatEntryReader::read(QByteArrayView line) {
    simdjson::dom::element document;
    const simdjson::error_code error =
        _parser->parser.parse(line.data(), std::size_t(line.size())).get(document);
    if (error != simdjson::SUCCESS) {
        // Mostly a line that is not JSON, or one nested too deeply, which the slower reader
        // refuses too; but an integer beyond 64 bits is refused as well, and the slower reader
        // takes it as a number.
        std::optional<Json> whole = parseJsonUtf8(line);
        if (!whole || !whole->is_object()) {
            return std::nullopt;
        }
        return whole;
    }
    if (!document.is_object()) {
        return std::nullopt;
    }
    Json entry = Json::object();
    for (const simdjson::dom::key_value_pair member : simdjson::dom::object(document)) {
        // Every occurrence is written, so a repeated member keeps its last value.
        if (std::find(std::begin(keptMembers), std::end(keptMembers), member.key) !=
            std::end(keptMembers)) {
            entry[std::string(member.key)] = toJson(member.value);
        }
    }
    return entry;
}

} // namespace mirelo
