#pragma once

#include "core/json.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace mirelo {

// Readers for the JSON fields yt-dlp prints.

// The trimmed text reader applied to member `key` of `object`.
inline std::optional<QString> readMemberText(const Json& object, const char* key) {
    return readTrimmedText(member(object, key));
}

// A number as a floating-point value, a text parsed as one; anything else gives nothing.
std::optional<double> readNumber(const Json& value);

// "YYYYMMDD" as local midnight of that day; any other text, or a day that does not exist,
// gives nothing.
std::optional<QDateTime> parseUploadDate(const QString& text);

// The `url` (trimmed) of the largest `width` × `height` among the objects of `thumbnails` that
// have one; a missing size counts as 0 and the earlier wins on equal areas.
std::optional<QString> bestThumbnail(const Json& thumbnails);

} // namespace mirelo
