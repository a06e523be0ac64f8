#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace mirelo {

// Public statistics of one channel, held in memory only.
struct ChannelDetails {
    QString id;
    QString title;
    QString description;
    QString thumbnailUrl;
    std::optional<QDateTime> publishedAt;
    std::optional<qint64> viewCount;
    std::optional<qint64> subscriberCount;
    bool hiddenSubscriberCount = true;
    std::optional<qint64> videoCount;
    std::optional<QString> country;

    bool operator==(const ChannelDetails&) const = default;
};

} // namespace mirelo
