#pragma once

#include "models/video_item.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <optional>

namespace mirelo {

// A video of the home screen's library rails, with where it was left when it can be resumed.
struct HomeVideo {
    VideoItem video;
    std::optional<std::chrono::milliseconds> resumePosition;
};

// One library rail of the home screen: its videos and, for the rail of videos to resume, the
// part already watched and "Reprendre à {time}".
class HomeVideoRailModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Rails are published by the home page's state")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        videoRole = Qt::UserRole + 1,
        // Position ÷ duration in 0..1; -1 without a position or a known duration.
        progressRole,
        // "Reprendre à 4:05"; "" without a position.
        resumeTextRole,
    };

    explicit HomeVideoRailModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(_videos.size()); }
    const QList<HomeVideo>& videos() const { return _videos; }
    void setVideos(const QList<HomeVideo>& videos);

    static double progress(const HomeVideo& video);

signals:
    void countChanged();

private:
    QList<HomeVideo> _videos;
};

} // namespace mirelo
