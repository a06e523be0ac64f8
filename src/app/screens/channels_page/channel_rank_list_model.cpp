#include "channel_rank_list_model.h"

#include "services/channels/channel_catalogue_figures.h"

namespace mirelo {

ChannelRankListModel::ChannelRankListModel(QObject* parent) : QAbstractListModel(parent) {}

int ChannelRankListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant ChannelRankListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count()) {
        return {};
    }
    const ChannelRankItem& entry = _entries.at(index.row());
    switch (role) {
    case rankRole:
        return index.row() + 1;
    case channelRole:
        return QVariant::fromValue(entry.channel);
    case viewsLineRole:
        return viewsLine(entry);
    case topVideoLineRole:
        return topVideoLine(entry);
    default:
        return {};
    }
}

QHash<int, QByteArray> ChannelRankListModel::roleNames() const {
    return {{rankRole, "rank"},
            {channelRole, "channel"},
            {viewsLineRole, "viewsLine"},
            {topVideoLineRole, "topVideoLine"}};
}

void ChannelRankListModel::setEntries(const QList<ChannelRankItem>& entries) {
    const bool countChanges = entries.size() != _entries.size();
    beginResetModel();
    _entries = entries;
    endResetModel();
    if (countChanges) {
        emit countChanged();
    }
}

QString ChannelRankListModel::viewsLine(const ChannelRankItem& entry) {
    const QString videos = pluralMark(entry.distinctVideos);
    return QStringLiteral("%1 de mes vue%2 • %3 vidéo%4 différente%4")
        .arg(entry.myViews)
        .arg(pluralMark(entry.myViews))
        .arg(entry.distinctVideos)
        .arg(videos);
}

QString ChannelRankListModel::topVideoLine(const ChannelRankItem& entry) {
    if (!entry.topVideoTitle) {
        return QString();
    }
    return QStringLiteral("La plus regardée par moi (%1×) : %2")
        .arg(entry.topVideoViews)
        .arg(*entry.topVideoTitle);
}

} // namespace mirelo
