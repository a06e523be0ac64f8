#include "models/video_catalogue.h"

namespace mirelo {

void VideoCatalogue::insert(VideoItem video) {
    const auto known = _positions.constFind(video.id);
    if (known != _positions.cend()) {
        _videos[*known] = std::move(video);
        return;
    }
    _positions.insert(video.id, _videos.size());
    _videos.append(std::move(video));
}

const VideoItem* VideoCatalogue::find(const QString& id) const {
    const auto known = _positions.constFind(id);
    return known == _positions.cend() ? nullptr : &_videos[*known];
}

} // namespace mirelo
