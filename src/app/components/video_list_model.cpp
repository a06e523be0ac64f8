#include "video_list_model.h"

#include "core/text_forms.h"

namespace mirelo {

VideoListModel::VideoListModel(QObject* parent) : QAbstractListModel(parent) {}

int VideoListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant VideoListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count()) {
        return {};
    }
    const VideoItem& video = _videos.at(index.row());
    switch (role) {
    case videoIdRole:
        return video.id;
    case titleRole:
        return video.title;
    case authorRole:
        return video.author;
    case thumbnailUrlRole:
        return video.thumbnailUrl;
    case durationLabelRole:
        return video.durationLabel();
    case statisticsLineRole:
        return statisticsLine(video);
    case descriptionLineRole:
        return descriptionLine(video);
    default:
        return {};
    }
}

QHash<int, QByteArray> VideoListModel::roleNames() const {
    return {{videoIdRole, "videoId"},
            {titleRole, "title"},
            {authorRole, "author"},
            {thumbnailUrlRole, "thumbnailUrl"},
            {durationLabelRole, "durationLabel"},
            {statisticsLineRole, "statisticsLine"},
            {descriptionLineRole, "descriptionLine"}};
}

void VideoListModel::setVideos(const QList<VideoItem>& videos) {
    const bool countChanges = videos.size() != _videos.size();
    beginResetModel();
    _videos = videos;
    endResetModel();
    if (countChanges) {
        emit countChanged();
    }
}

QVariantMap VideoListModel::videoAt(int row) const {
    if (row < 0 || row >= count()) {
        return {};
    }
    return _videos.at(row).toVariantMap();
}

QString VideoListModel::statisticsLine(const VideoItem& video) {
    QStringList parts;
    if (video.viewCount) {
        parts.append(compactCount(*video.viewCount) + QStringLiteral(" vues"));
    }
    if (video.likeCount) {
        parts.append(compactCount(*video.likeCount) + QStringLiteral(" likes"));
    }
    return parts.join(QStringLiteral(" • "));
}

QString VideoListModel::descriptionLine(const VideoItem& video) {
    return video.description.simplified();
}

} // namespace mirelo
