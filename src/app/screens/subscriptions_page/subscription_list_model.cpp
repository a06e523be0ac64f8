#include "subscription_list_model.h"

namespace mirelo {

SubscriptionListModel::SubscriptionListModel(QObject* parent) : QAbstractListModel(parent) {}

int SubscriptionListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant SubscriptionListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const SubscriptionChannel& channel = _channels.at(index.row());
    switch (role) {
    case channelRole:
        return QVariant::fromValue(channel);
    case titleRole:
    case Qt::DisplayRole:
        return channel.title;
    case thumbnailUrlRole:
        return channel.thumbnailUrl;
    default:
        return {};
    }
}

QHash<int, QByteArray> SubscriptionListModel::roleNames() const {
    return {{channelRole, "channel"}, {titleRole, "title"}, {thumbnailUrlRole, "thumbnailUrl"}};
}

void SubscriptionListModel::setChannels(const QList<SubscriptionChannel>& channels) {
    if (channels == _channels) {
        return;
    }
    const bool countChanges = channels.size() != _channels.size();
    beginResetModel();
    _channels = channels;
    endResetModel();
    if (countChanges) {
        emit countChanged();
    }
}

} // namespace mirelo
