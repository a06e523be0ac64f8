#include "radar_rail_model.h"

#include "components/video_list_model.h"
#include "core/text_forms.h"

#include <QVariantMap>
#include <algorithm>

namespace mirelo {
namespace {

QString channelIdOf(const VideoItem& video) {
    return video.channelId.value_or(QString()).trimmed();
}

} // namespace

RadarRailModel::RadarRailModel(QObject* parent) : QAbstractListModel(parent) {}

int RadarRailModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant RadarRailModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count()) {
        return {};
    }
    const RadarRecommendation& recommendation = _recommendations.at(index.row());
    const VideoItem& video = recommendation.video;
    const QString channelId = channelIdOf(video);
    switch (role) {
    case videoRole:
        return QVariant::fromValue(video);
    case scoreRole:
        return recommendation.score;
    case firstReasonRole:
        return recommendation.reasons.value(0);
    case isNewChannelRole:
        return recommendation.isNewChannel;
    case descriptionLineRole:
        return VideoListModel::descriptionLine(video);
    case metadataLineRole:
        return metadataLine(video, _subscribers.value(channelId));
    case metadataLoadingRole:
        return !channelId.isEmpty() && !_subscribers.contains(channelId) && !video.viewCount &&
               !video.likeCount;
    default:
        return {};
    }
}

QHash<int, QByteArray> RadarRailModel::roleNames() const {
    return {{videoRole, "video"},
            {scoreRole, "score"},
            {firstReasonRole, "firstReason"},
            {isNewChannelRole, "isNewChannel"},
            {descriptionLineRole, "descriptionLine"},
            {metadataLineRole, "metadataLine"},
            {metadataLoadingRole, "metadataLoading"}};
}

void RadarRailModel::setRecommendations(const QList<RadarRecommendation>& recommendations) {
    // Rows that stay are changed in place: their cards are refilled, not built again.
    const int before = count();
    const int after = static_cast<int>(recommendations.size());
    if (after < before) {
        beginRemoveRows({}, after, before - 1);
        _recommendations = recommendations;
        endRemoveRows();
    } else if (after > before) {
        beginInsertRows({}, before, after - 1);
        _recommendations = recommendations;
        endInsertRows();
    } else {
        _recommendations = recommendations;
    }
    if (std::min(before, after) > 0) {
        emit dataChanged(index(0), index(std::min(before, after) - 1));
    }
    if (after != before) {
        emit countChanged();
    }
}

QStringList RadarRailModel::reasonsAt(int row) const {
    return row >= 0 && row < count() ? _recommendations.at(row).reasons : QStringList();
}

QVariantList RadarRailModel::scorePartsAt(int row) const {
    QVariantList parts;
    if (row < 0 || row >= count()) {
        return parts;
    }
    for (const auto& [label, value] : _recommendations.at(row).scoreParts) {
        parts.append(
            QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("value"), value}});
    }
    return parts;
}

void RadarRailModel::setSubscriberCount(const QString& channelId, std::optional<qint64> count) {
    _subscribers.insert(channelId, count);
    for (int row = 0; row < this->count(); ++row) {
        if (channelIdOf(_recommendations[row].video) == channelId) {
            const QModelIndex changed = index(row);
            emit dataChanged(changed, changed, {metadataLineRole, metadataLoadingRole});
        }
    }
}

QString RadarRailModel::metadataLine(const VideoItem& video, std::optional<qint64> subscribers) {
    QStringList parts;
    if (subscribers) {
        parts.append(compactCount(*subscribers) + QStringLiteral(" abonnés"));
    }
    const QString statistics = VideoListModel::statisticsLine(video);
    if (!statistics.isEmpty()) {
        parts.append(statistics);
    }
    return parts.join(QStringLiteral(" • "));
}

} // namespace mirelo
