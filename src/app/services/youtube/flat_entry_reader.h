#pragma once

#include "core/json.h"

#include <QByteArrayView>
#include <memory>
#include <optional>

namespace mirelo {

// Reads the JSON lines of yt-dlp's flat listings quickly (a channel prints tens of thousands),
// keeping only the members a flat entry is converted from.
class FlatEntryReader {
public:
    FlatEntryReader();
    ~FlatEntryReader();
    FlatEntryReader(const FlatEntryReader&) = delete;
    FlatEntryReader& operator=(const FlatEntryReader&) = delete;

    // The line's JSON object, with at least the members "id", "title", "channel", "uploader",
    // "channel_id", "uploader_id", "thumbnails", "duration", "view_count", "like_count",
    // "comment_count", "description", "timestamp", "release_timestamp" and "upload_date" when
    // present; nothing when the line is not a JSON object.
    std::optional<Json> read(QByteArrayView line);

private:
    struct Parser;
    std::unique_ptr<Parser> _parser;
};

} // namespace mirelo
