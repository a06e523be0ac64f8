#pragma once

#include <QObject>
#include <QString>

namespace mirelo {

// A channel as a name and a picture. QML reads it as the value type `subscriptionChannel`.
struct SubscriptionChannel {
    Q_GADGET
    Q_PROPERTY(QString channelId MEMBER channelId CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString thumbnailUrl MEMBER thumbnailUrl CONSTANT)
    Q_PROPERTY(QString description MEMBER description CONSTANT)

public:
    QString channelId;
    QString title;
    QString thumbnailUrl;
    QString description;

    bool operator==(const SubscriptionChannel&) const = default;
};

} // namespace mirelo
