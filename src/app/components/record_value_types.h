#pragma once

#include "models/subscription_channel.h"
#include "models/video_item.h"

#include <QtQml/qqml.h>

// The shared records as QML value types. The records live in mirelo_core, which knows nothing
// of QML (mirelo-cli links it alone); they are registered here, in the QML module, by name.
namespace mirelo {

struct VideoItemValueType {
    Q_GADGET
    QML_FOREIGN(mirelo::VideoItem)
    QML_VALUE_TYPE(videoItem)
};

struct SubscriptionChannelValueType {
    Q_GADGET
    QML_FOREIGN(mirelo::SubscriptionChannel)
    QML_VALUE_TYPE(subscriptionChannel)
};

} // namespace mirelo
