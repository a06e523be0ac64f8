#pragma once

#include "core/json_fwd.h"

#include <QByteArrayView>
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

// How deeply arrays and objects read from outside may nest: the limit of simdjson, the fast
// reader. Deeper documents are refused as malformed, so that nothing walking a parsed tree
// (copies, comparisons, dumps) can run out of stack.
constexpr std::size_t maxJsonDepth = 1024;

// Parses `utf8` as JSON nested at most maxJsonDepth deep; nothing when it does not parse, with
// the reason in `error` when given.
std::optional<Json> parseJsonUtf8(QByteArrayView utf8, QString* error = nullptr);
std::optional<Json> parseJson(const QString& text);
// The same, keeping the members of objects in their written order.
std::optional<OrderedJson> parseOrderedJson(const QString& text);

// An integer is taken unchanged, another number is truncated towards zero, a text is parsed
// as a decimal integer; anything else (or a text that does not parse) gives nothing.
std::optional<qint64> readLenientInt(const Json& value);

// Nothing stays nothing; anything else is turned into text and trimmed; "" gives nothing.
std::optional<QString> readTrimmedText(const Json& value);

// Member `key` of `object` when `object` is an object holding it; else a null value.
const Json& member(const Json& object, const char* key);

} // namespace mirelo
