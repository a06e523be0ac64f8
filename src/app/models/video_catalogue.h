#pragma once

#include "models/video_item.h"

#include <QHash>
#include <QList>

namespace mirelo {

// Videos keyed by id, in the order they were first added. Copies share their data.
class VideoCatalogue {
public:
    // Adds `video`, or replaces the one with the same id in its first position.
    void insert(VideoItem video);

    const VideoItem* find(const QString& id) const;
    const QList<VideoItem>& videos() const { return _videos; }
    qsizetype size() const { return _videos.size(); }
    bool isEmpty() const { return _videos.isEmpty(); }

private:
    QList<VideoItem> _videos;
    QHash<QString, qsizetype> _positions;
};

} // namespace mirelo
