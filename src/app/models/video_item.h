#pragma once

#include "core/json.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>
#include <chrono>
#include <optional>

namespace mirelo {

// The one description of a video, identified everywhere by its YouTube video id.
struct VideoItem {
    QString id;
    QString title;
    QString author;
    QString thumbnailUrl;
    std::optional<std::chrono::milliseconds> duration;
    std::optional<QString> channelId;
    std::optional<qint64> viewCount;
    std::optional<qint64> likeCount;
    std::optional<qint64> commentCount;
    QString description;
    std::optional<QDateTime> uploadDate;

    // "" without a duration, else "4:05" or "1:02:03".
    QString durationLabel() const;

    OrderedJson toJson() const;
    // Nothing when "id", "title", "author" or "thumbnailUrl" is missing or not a text.
    static std::optional<VideoItem> fromJson(const Json& object);

    // The JSON form plus "durationLabel", as screens pass a video to the screen they open.
    QVariantMap toVariantMap() const;
    static std::optional<VideoItem> fromVariantMap(const QVariantMap& record);

    bool operator==(const VideoItem&) const = default;
};

} // namespace mirelo
