#pragma once

#include <QString>

namespace mirelo {

// A channel as a name and a picture.
struct SubscriptionChannel {
    QString channelId;
    QString title;
    QString thumbnailUrl;
    QString description;

    bool operator==(const SubscriptionChannel&) const = default;
};

} // namespace mirelo
