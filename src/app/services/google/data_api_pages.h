#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <chrono>
#include <optional>

namespace mirelo {

// One usable entry of an uploads-playlist page, kept until the page's statistics arrive.
struct _RawFullChannelVideo {
    QString videoId;
    QString title;
    QString author;
    QString thumbnailUrl;
    QString description;
    std::optional<QDateTime> publishedAt;
};

// What a page of a channel's uploads playlist gives: its usable entries in order (private and
// deleted videos and malformed items left out) and the next page's token.
struct UploadsPage {
    QList<_RawFullChannelVideo> entries;
    std::optional<QString> nextPageToken;
};

// What one item of a videos answer adds to its playlist entry.
struct VideoFacts {
    bool isPrivate = false;
    std::optional<std::chrono::milliseconds> duration;
    std::optional<qint64> viewCount;
    std::optional<qint64> likeCount;
    std::optional<qint64> commentCount;
    // Set when the item's snippet.publishedAt is a text; then `publishedAt` is what it reads as.
    bool hasPublishedAt = false;
    std::optional<QDateTime> publishedAt;
};

// The two answers a channel's whole upload list is made of, read straight from their UTF-8 text:
// thousands of videos go through here, and building a JSON tree of every answer first took more
// time than the requests. Nothing when the text is not a JSON object.
std::optional<UploadsPage> readUploadsPage(QByteArrayView utf8);
// The items of a videos answer by their id.
std::optional<QHash<QString, VideoFacts>> readVideosPage(QByteArrayView utf8);

// The thumbnail sizes, best first; the first one present with a text `url` is the one shown.
inline constexpr const char* thumbnailSizesBestFirst[] = {"maxres", "standard", "high", "medium",
                                                          "default"};

} // namespace mirelo
