#pragma once

#include "core/json_fwd.h"

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace mirelo {

inline QString qs(const std::string& text) {
    return QString::fromStdString(text);
}
inline std::string stdString(const QString& text) {
    return text.toStdString();
}

// Parses `text` as JSON; nothing when it does not parse.
std::optional<Json> parseJson(const QString& text);

// An integer is taken unchanged, another number is truncated towards zero, a text is parsed
// as a decimal integer; anything else (or a text that does not parse) gives nothing.
std::optional<qint64> readLenientInt(const Json& value);

// Nothing stays nothing; anything else is turned into text and trimmed; "" gives nothing.
std::optional<QString> readTrimmedText(const Json& value);

// Member `key` of `object` when `object` is an object holding it; else a null value.
const Json& member(const Json& object, const char* key);

} // namespace mirelo
