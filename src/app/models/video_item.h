#pragma once

#include "core/json_fwd.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>
#include <chrono>
#include <optional>

namespace mirelo {

// The one description of a video, identified everywhere by its YouTube video id. QML reads it
// as the value type `videoItem`: a value that is missing reads as undefined there.
struct VideoItem {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString author MEMBER author CONSTANT)
    Q_PROPERTY(QString thumbnailUrl MEMBER thumbnailUrl CONSTANT)
    Q_PROPERTY(QVariant durationSeconds READ durationSecondsValue CONSTANT)
    Q_PROPERTY(QString durationLabel READ durationLabel CONSTANT)
    Q_PROPERTY(QVariant channelId READ channelIdValue CONSTANT)
    Q_PROPERTY(QVariant viewCount READ viewCountValue CONSTANT)
    Q_PROPERTY(QVariant likeCount READ likeCountValue CONSTANT)
    Q_PROPERTY(QVariant commentCount READ commentCountValue CONSTANT)
    Q_PROPERTY(QString description MEMBER description CONSTANT)
    Q_PROPERTY(QVariant uploadDate READ uploadDateValue CONSTANT)
    Q_PROPERTY(bool wasLive MEMBER wasLive CONSTANT)

public:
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
    // Shown as a live stream, now over: `uploadDate` is when it was streamed.
    bool wasLive = false;

    // "" without a duration, else "4:05" or "1:02:03".
    QString durationLabel() const;

    OrderedJson toJson() const;
    // Nothing when "id", "title", "author" or "thumbnailUrl" is missing or not a text.
    static std::optional<VideoItem> fromJson(const Json& object);

    bool operator==(const VideoItem&) const = default;

private:
    // The optional fields as QML reads them: an invalid QVariant (undefined) when missing.
    QVariant durationSecondsValue() const;
    QVariant channelIdValue() const;
    QVariant viewCountValue() const;
    QVariant likeCountValue() const;
    QVariant commentCountValue() const;
    QVariant uploadDateValue() const;
};

} // namespace mirelo
