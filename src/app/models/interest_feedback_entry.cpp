#include "models/interest_feedback_entry.h"

#include "core/json.h"
#include "models/interest_categories.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mirelo {
namespace {

// A stored number truncated towards zero and held inside the range of the target.
qint64 truncatedNumber(const Json& value, qint64 lowest, qint64 highest) {
    if (value.is_number_unsigned()) {
        const auto number = value.get<quint64>();
        return number > static_cast<quint64>(highest) ? highest : std::max(lowest, qint64(number));
    }
    if (value.is_number_integer()) {
        return std::clamp(value.get<qint64>(), lowest, highest);
    }
    const double truncated = std::trunc(value.get<double>());
    if (truncated <= double(lowest)) {
        return lowest;
    }
    if (truncated >= double(highest)) {
        return highest;
    }
    return static_cast<qint64>(truncated);
}

} // namespace

OrderedJson InterestFeedbackEntry::toJson() const {
    OrderedJson json;
    json["video"] = video.toJson();
    json["category"] = stdString(category);
    json["rating"] = rating;
    json["badQuality"] = badQuality;
    json["notInterested"] = notInterested;
    json["updatedAt"] = updatedAt;
    return json;
}

std::optional<InterestFeedbackEntry> InterestFeedbackEntry::fromJson(const Json& object) {
    const Json& storedVideo = member(object, "video");
    if (!storedVideo.is_object()) {
        return std::nullopt;
    }
    std::optional<VideoItem> video = VideoItem::fromJson(storedVideo);
    if (!video) {
        return std::nullopt;
    }
    InterestFeedbackEntry entry;
    entry.video = std::move(*video);

    const Json& category = member(object, "category");
    entry.category = category.is_string()
                         ? InterestCategories::migrated(qs(category.get<std::string>()))
                         : InterestCategories::all;

    const Json& rating = member(object, "rating");
    entry.rating = rating.is_number() ? int(truncatedNumber(rating, 0, 5)) : 0;
    entry.badQuality = member(object, "badQuality") == Json(true);
    entry.notInterested = member(object, "notInterested") == Json(true);

    const Json& updatedAt = member(object, "updatedAt");
    entry.updatedAt = updatedAt.is_number()
                          ? truncatedNumber(updatedAt, std::numeric_limits<qint64>::min(),
                                            std::numeric_limits<qint64>::max())
                          : 0;
    return entry;
}

} // namespace mirelo
