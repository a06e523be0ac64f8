#include "models/video_item.h"

#include "core/json.h"
#include "core/text_forms.h"

#include <cmath>

namespace mirelo {
namespace {

std::optional<QString> requiredText(const Json& object, const char* key) {
    const Json& value = member(object, key);
    if (!value.is_string()) {
        return std::nullopt;
    }
    return qs(value.get<std::string>());
}

qint64 wholeSeconds(std::chrono::milliseconds duration) {
    return std::chrono::duration_cast<std::chrono::seconds>(duration).count();
}

template <typename T> QVariant orUndefined(const std::optional<T>& value) {
    return value ? QVariant::fromValue(*value) : QVariant();
}

std::optional<qint64> truncatedNumber(const Json& value) {
    if (!value.is_number()) {
        return std::nullopt;
    }
    return readLenientInt(value);
}

} // namespace

QString VideoItem::durationLabel() const {
    return duration ? durationText(*duration) : QString();
}

OrderedJson VideoItem::toJson() const {
    OrderedJson json;
    json["id"] = stdString(id);
    json["title"] = stdString(title);
    json["author"] = stdString(author);
    json["thumbnailUrl"] = stdString(thumbnailUrl);
    json["durationSeconds"] =
        duration ? OrderedJson(wholeSeconds(*duration)) : OrderedJson(nullptr);
    if (channelId) {
        json["channelId"] = stdString(*channelId);
    }
    if (viewCount) {
        json["viewCount"] = *viewCount;
    }
    if (likeCount) {
        json["likeCount"] = *likeCount;
    }
    if (commentCount) {
        json["commentCount"] = *commentCount;
    }
    if (!description.isEmpty()) {
        json["description"] = stdString(description);
    }
    if (uploadDate) {
        json["uploadDate"] = stdString(uploadDate->toString(Qt::ISODateWithMs));
    }
    if (wasLive) {
        json["wasLive"] = true;
    }
    return json;
}

std::optional<VideoItem> VideoItem::fromJson(const Json& object) {
    VideoItem video;
    auto id = requiredText(object, "id");
    auto title = requiredText(object, "title");
    auto author = requiredText(object, "author");
    auto thumbnailUrl = requiredText(object, "thumbnailUrl");
    if (!id || !title || !author || !thumbnailUrl) {
        return std::nullopt;
    }
    video.id = *id;
    video.title = *title;
    video.author = *author;
    video.thumbnailUrl = *thumbnailUrl;
    if (auto seconds = truncatedNumber(member(object, "durationSeconds"))) {
        video.duration = std::chrono::seconds(*seconds);
    }
    if (auto channelId = requiredText(object, "channelId")) {
        video.channelId = *channelId;
    }
    video.viewCount = truncatedNumber(member(object, "viewCount"));
    video.likeCount = truncatedNumber(member(object, "likeCount"));
    video.commentCount = truncatedNumber(member(object, "commentCount"));
    video.description = requiredText(object, "description").value_or(QString());
    if (auto uploadDate = requiredText(object, "uploadDate")) {
        const QDateTime parsed = QDateTime::fromString(*uploadDate, Qt::ISODateWithMs);
        if (parsed.isValid()) {
            video.uploadDate = parsed;
        }
    }
    // Records written before the flag existed have no key: not a live.
    const Json& wasLive = member(object, "wasLive");
    video.wasLive = wasLive.is_boolean() && wasLive.get<bool>();
    return video;
}

QVariant VideoItem::durationSecondsValue() const {
    return orUndefined(duration ? std::optional<qint64>(wholeSeconds(*duration)) : std::nullopt);
}

QVariant VideoItem::channelIdValue() const {
    return orUndefined(channelId);
}

QVariant VideoItem::viewCountValue() const {
    return orUndefined(viewCount);
}

QVariant VideoItem::likeCountValue() const {
    return orUndefined(likeCount);
}

QVariant VideoItem::commentCountValue() const {
    return orUndefined(commentCount);
}

QVariant VideoItem::uploadDateValue() const {
    return orUndefined(uploadDate);
}

} // namespace mirelo
