#include "channel_video_grid_model.h"

#include "core/text_forms.h"

#include <QVariantMap>

namespace mirelo {

ChannelVideoGridModel::ChannelVideoGridModel(QObject* parent) : QAbstractListModel(parent) {}

int ChannelVideoGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant ChannelVideoGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count()) {
        return {};
    }
    const VideoItem& video = _videos.at(index.row());
    switch (role) {
    case videoRole:
        return QVariant::fromValue(video);
    case rankRole:
        return index.row() + 1;
    case statisticsRole: {
        QVariantList figures;
        for (const auto& [kind, text] : statistics(video)) {
            figures.append(
                QVariantMap{{QStringLiteral("kind"), kind}, {QStringLiteral("text"), text}});
        }
        return figures;
    }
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
            {statisticsRole, "statistics"},
            {publishedLineRole, "publishedLine"},
            {descriptionLineRole, "descriptionLine"}};
}

void ChannelVideoGridModel::update(const QList<VideoItem>& videos) {
    if (videos.size() < _videos.size()) {
        replace(videos);
        return;
    }
    // Rows whose video changed, as runs of neighbours.
    qsizetype runStart = -1;
    const qsizetype shown = _videos.size();
    for (qsizetype row = 0; row <= shown; ++row) {
        const bool changed = row < shown && !(videos[row] == _videos[row]);
        if (changed) {
            _videos[row] = videos[row];
            if (runStart < 0) {
                runStart = row;
            }
        } else if (runStart >= 0) {
            emit dataChanged(index(static_cast<int>(runStart)), index(static_cast<int>(row - 1)));
            runStart = -1;
        }
    }
    if (videos.size() > shown) {
        beginInsertRows({}, static_cast<int>(shown), static_cast<int>(videos.size() - 1));
        _videos.append(videos.sliced(shown));
        endInsertRows();
        emit countChanged();
    }
}

void ChannelVideoGridModel::replace(const QList<VideoItem>& videos) {
    const bool countChanges = videos.size() != _videos.size();
    beginResetModel();
    _videos = videos;
    endResetModel();
    if (countChanges) {
        emit countChanged();
    }
}

QList<QPair<QString, QString>> ChannelVideoGridModel::statistics(const VideoItem& video) {
    QList<QPair<QString, QString>> figures;
    if (video.viewCount.value_or(0) > 0) {
        figures.append({QStringLiteral("views"), compactCount(*video.viewCount) + " vues"});
    }
    if (video.likeCount.value_or(0) > 0) {
        figures.append({QStringLiteral("likes"), compactCount(*video.likeCount) + " likes"});
    }
    if (video.commentCount) {
        figures.append(
            {QStringLiteral("comments"), compactCount(*video.commentCount) + " commentaires"});
    }
    return figures;
}

QString ChannelVideoGridModel::publishedLine(const VideoItem& video) {
    return video.uploadDate ? QStringLiteral("Publiée le ") + shortDateText(*video.uploadDate)
                            : QString();
}

} // namespace mirelo
