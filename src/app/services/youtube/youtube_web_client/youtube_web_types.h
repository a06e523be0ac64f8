#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

namespace mirelo::youtube {

// What the web client tells of one video.
struct WebVideo {
    QString id;
    QString title;
    QString author;
    QString channelId;
    QString description;
    std::optional<std::chrono::milliseconds> duration;
    std::optional<qint64> viewCount;
    std::optional<qint64> likeCount;
    std::optional<QDateTime> uploadDate;
    // Shown as a live stream, now over ("Streamed 3 hours ago").
    bool wasLive = false;

    bool operator==(const WebVideo&) const = default;
};

struct WebChannel {
    QString id;
    QString title;
    QString logoUrl;
    std::optional<qint64> subscriberCount;

    bool operator==(const WebChannel&) const = default;
};

struct WebChannelAbout {
    QString title;
    QString description;
    std::optional<qint64> viewCount;
    std::optional<QString> country;
    // Smallest first, as YouTube lists them.
    QStringList pictureUrls;
};

// A stream that carries audio and video together, playable from its address as it is.
struct MuxedStream {
    QString url;
    int width = 0;
    int height = 0;
    qint64 bitrate = 0;
};

// One page of search results, with what is needed to ask for the next one.
struct SearchPage {
    QList<WebVideo> videos;
    QString continuationToken; // "" on the last page
};

// What a request was about: the failure an empty or refused answer stands for depends on it.
enum class AnswerAbout { other, video, channel };

enum class UploadSort { newest, popular, oldest };

// One page of a channel's uploads, with what is needed to ask for the next one.
struct UploadsPage {
    QString channelId;
    QString channelTitle;
    QList<WebVideo> videos;
    QString continuationToken; // "" on the last page
};

} // namespace mirelo::youtube
