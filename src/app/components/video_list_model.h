#pragma once

#include "models/video_item.h"

#include <QAbstractListModel>
#include <QList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace mirelo {

// A list of videos as the result cards draw them: each row carries the texts of its card ready
// to show (statistics line, description on one paragraph, duration badge).
class VideoListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Lists are published by the screens' state objects")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        videoIdRole = Qt::UserRole + 1,
        titleRole,
        authorRole,
        thumbnailUrlRole,
        durationLabelRole,
        statisticsLineRole,
        descriptionLineRole,
    };

    explicit VideoListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(_videos.size()); }
    const QList<VideoItem>& videos() const { return _videos; }
    void setVideos(const QList<VideoItem>& videos);

    // The video of a row in its JSON form plus "durationLabel", for the screens a card opens;
    // empty outside the list.
    Q_INVOKABLE QVariantMap videoAt(int row) const;

    // "{views} vues • {likes} likes" with only the counts present; "" without any.
    static QString statisticsLine(const VideoItem& video);
    // The description trimmed, every run of white space made one space.
    static QString descriptionLine(const VideoItem& video);

signals:
    void countChanged();

private:
    QList<VideoItem> _videos;
};

} // namespace mirelo
