#pragma once

#include "core/json_fwd.h"
#include "models/video_item.h"

#include <QString>
#include <optional>

namespace mirelo {

// What the user said about one video, filed under one interest category.
struct InterestFeedbackEntry {
    VideoItem video;
    QString category;
    int rating = 0; // 1..5 stars; 0 only for damaged stored entries
    bool badQuality = false;
    bool notInterested = false;
    qint64 updatedAt = 0; // ms since the Unix epoch (UTC)

    OrderedJson toJson() const;
    // Nothing when "video" is not a readable video object; every other field has a fallback.
    static std::optional<InterestFeedbackEntry> fromJson(const Json& object);

    bool operator==(const InterestFeedbackEntry&) const = default;
};

} // namespace mirelo
