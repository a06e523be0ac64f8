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
    case videoRole:
        return QVariant::fromValue(video);
    case statisticsLineRole:
        return statisticsLine(video);
    case descriptionLineRole:
        return descriptionLine(video);
    default:
        return {};
    }
}

QHash<int, QByteArray> VideoListModel::roleNames() const {
    return {{videoRole, "video"},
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

void VideoListModel::appendVideos(const QList<VideoItem>& videos) {
    if (videos.isEmpty()) {
        return;
    }
    beginInsertRows({}, count(), count() + static_cast<int>(videos.size()) - 1);
    _videos.append(videos);
    endInsertRows();
    emit countChanged();
}

void VideoListModel::setLoading(bool loading) {
    if (loading != _isLoading) {
        _isLoading = loading;
        emit isLoadingChanged();
    }
}

void VideoListModel::setErrorText(const QString& text) {
    if (text != _errorText) {
        _errorText = text;
        emit errorTextChanged();
    }
}

QString VideoListModel::statisticsLine(const VideoItem& video, const QDateTime& now) {
    QStringList parts;
    if (video.viewCount) {
        parts.append(compactCount(*video.viewCount) + QStringLiteral(" vues"));
    }
    if (video.likeCount) {
        parts.append(compactCount(*video.likeCount) + QStringLiteral(" likes"));
    }
    if (video.uploadDate) {
        const QString age = relativeAgeText(*video.uploadDate, now);
        parts.append(video.wasLive ? QStringLiteral("diffusé ") + age : age);
    }
    return parts.join(QStringLiteral(" • "));
}

QString VideoListModel::descriptionLine(const VideoItem& video) {
    return video.description.simplified();
}

} // namespace mirelo
