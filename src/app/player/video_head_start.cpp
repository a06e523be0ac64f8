#include "player/video_head_start.h"

namespace mirelo {

void VideoHeadStart::offer(QString videoId, QString address, std::unique_ptr<MediaPlayer> player) {
    _videoId = std::move(videoId);
    _address = std::move(address);
    _player = std::move(player);
}

std::unique_ptr<MediaPlayer> VideoHeadStart::takePlayer() {
    return std::move(_player);
}

std::optional<QString> VideoHeadStart::takeAddress(const QString& videoId) {
    if (_videoId != videoId) {
        return std::nullopt;
    }
    return std::exchange(_address, std::nullopt);
}

void VideoHeadStart::drop() {
    _videoId.clear();
    _address.reset();
    _player.reset();
}

} // namespace mirelo
