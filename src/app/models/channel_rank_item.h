#pragma once

#include "models/subscription_channel.h"

#include <optional>

namespace mirelo {

// A channel ranked by the user's own viewing.
struct ChannelRankItem {
    SubscriptionChannel channel;
    qint64 myViews = 0;
    qint64 distinctVideos = 0;
    qint64 topVideoViews = 0;
    std::optional<QString> topVideoTitle;

    bool operator==(const ChannelRankItem&) const = default;
};

} // namespace mirelo
