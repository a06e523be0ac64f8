#include "channel_video_grid_model.h"

#include "core/text_forms.h"

namespace mirelo {

ChannelVideoGridModel::ChannelVideoGridModel(const QList<VideoItem>* videos, QObject* parent)
    : QAbstractListModel(parent), _videos(videos) {}

int ChannelVideoGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant ChannelVideoGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count()) {
        return {};
    }
    const VideoItem& video = videoAt(index.row());
    switch (role) {
    case videoRole:
        return QVariant::fromValue(video);
    case rankRole:
        return index.row() + 1;
    case viewsTextRole:
        return viewsText(video);
    case likesTextRole:
        return likesText(video);
    case commentsTextRole:
        return commentsText(video);
    case publishedLineRole:
        return publishedLine(video);
    case descriptionLineRole:
        return video.description.simplified();
    default:
        return {};
    }
}

QHash<int, QByteArray> ChannelVideoGridModel::roleNames() const {
    return {{videoRole, "video"},
            {rankRole, "rank"},
            {viewsTextRole, "viewsText"},
            {likesTextRole, "likesText"},
            {commentsTextRole, "commentsText"},
            {publishedLineRole, "publishedLine"},
            {descriptionLineRole, "descriptionLine"}};
}

QList<VideoItem> ChannelVideoGridModel::videos() const {
    QList<VideoItem> shown;
    shown.reserve(count());
    for (int position : _order) {
        shown.append((*_videos)[position]);
    }
    return shown;
}

void ChannelVideoGridModel::update(std::vector<int> order, qsizetype changedFrom) {
    const int shown = count();
    if (static_cast<int>(order.size()) < shown) {
        replace(std::move(order));
        return;
    }
    // Rows whose video changed, as runs of neighbours.
    int runStart = -1;
    for (int row = 0; row <= shown; ++row) {
        const bool changed =
            row < shown && (order[row] != _order[row] || order[row] >= changedFrom);
        if (changed && runStart < 0) {
            runStart = row;
        } else if (!changed && runStart >= 0) {
            std::copy(order.begin() + runStart, order.begin() + row, _order.begin() + runStart);
            emit dataChanged(index(runStart), index(row - 1));
            runStart = -1;
        }
    }
    if (static_cast<int>(order.size()) > shown) {
        beginInsertRows({}, shown, static_cast<int>(order.size()) - 1);
        _order = std::move(order);
        endInsertRows();
        emit countChanged();
    }
}

void ChannelVideoGridModel::replace(std::vector<int> order) {
    // Rows told they changed keep their delegates: much cheaper than rebuilding the grid.
    if (order.size() == _order.size()) {
        _order = std::move(order);
        if (!_order.empty()) {
            emit dataChanged(index(0), index(count() - 1));
        }
        return;
    }
    const bool countChanges = order.size() != _order.size();
    beginResetModel();
    _order = std::move(order);
    endResetModel();
    if (countChanges) {
        emit countChanged();
    }
}

void ChannelVideoGridModel::showVideos(const QList<VideoItem>* videos, std::vector<int> order) {
    const bool countChanges = order.size() != _order.size();
    beginResetModel();
    _videos = videos;
    _order = std::move(order);
    endResetModel();
    if (countChanges) {
        emit countChanged();
    }
}

QString ChannelVideoGridModel::viewsText(const VideoItem& video) {
    return video.viewCount.value_or(0) > 0
               ? compactCount(*video.viewCount) + QStringLiteral(" vues")
               : QString();
}

QString ChannelVideoGridModel::likesText(const VideoItem& video) {
    return video.likeCount.value_or(0) > 0
               ? compactCount(*video.likeCount) + QStringLiteral(" likes")
               : QString();
}

QString ChannelVideoGridModel::commentsText(const VideoItem& video) {
    return video.commentCount ? compactCount(*video.commentCount) + QStringLiteral(" commentaires")
                              : QString();
}

QString ChannelVideoGridModel::publishedLine(const VideoItem& video) {
    return video.uploadDate ? QStringLiteral("Publiée le ") + shortDateText(*video.uploadDate)
                            : QString();
}

} // namespace mirelo
