#pragma once

#include "models/subscription_channel.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

namespace mirelo {

// The subscribed channels a screen shows, each row carrying its channel (the value type
// subscriptionChannel) and the texts its tile draws.
class SubscriptionListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Lists are published by the screens' state objects")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        channelRole = Qt::UserRole + 1,
        titleRole,
        thumbnailUrlRole,
    };

    explicit SubscriptionListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(_channels.size()); }
    const QList<SubscriptionChannel>& channels() const { return _channels; }
    // Replaces every row; nothing happens when the rows are already these.
    void setChannels(const QList<SubscriptionChannel>& channels);

signals:
    void countChanged();

private:
    QList<SubscriptionChannel> _channels;
};

} // namespace mirelo
