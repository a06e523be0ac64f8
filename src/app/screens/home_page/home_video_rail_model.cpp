#include "home_video_rail_model.h"

#include "core/text_forms.h"

#include <algorithm>

namespace mirelo {

HomeVideoRailModel::HomeVideoRailModel(QObject* parent) : QAbstractListModel(parent) {}

int HomeVideoRailModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant HomeVideoRailModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count()) {
        return {};
    }
    const HomeVideo& video = _videos.at(index.row());
    switch (role) {
    case videoRole:
        return QVariant::fromValue(video.video);
    case progressRole:
        return progress(video);
    case resumeTextRole:
        return video.resumePosition
                   ? QStringLiteral("Reprendre à ") + durationText(*video.resumePosition)
                   : QString();
    default:
        return {};
    }
}

QHash<int, QByteArray> HomeVideoRailModel::roleNames() const {
    return {{videoRole, "video"}, {progressRole, "progress"}, {resumeTextRole, "resumeText"}};
}

void HomeVideoRailModel::setVideos(const QList<HomeVideo>& videos) {
    // Rows that stay are changed in place: their cards are refilled, not built again.
    const int before = count();
    const int after = static_cast<int>(videos.size());
    if (after < before) {
        beginRemoveRows({}, after, before - 1);
        _videos = videos;
        endRemoveRows();
    } else if (after > before) {
        beginInsertRows({}, before, after - 1);
        _videos = videos;
        endInsertRows();
    } else {
        _videos = videos;
    }
    if (std::min(before, after) > 0) {
        emit dataChanged(index(0), index(std::min(before, after) - 1));
    }
    if (after != before) {
        emit countChanged();
    }
}

double HomeVideoRailModel::progress(const HomeVideo& video) {
    const auto& duration = video.video.duration;
    if (!video.resumePosition || !duration || duration->count() <= 0) {
        return -1;
    }
    return std::clamp(static_cast<double>(video.resumePosition->count()) /
                          static_cast<double>(duration->count()),
                      0.0, 1.0);
}

} // namespace mirelo
