#include "player/video_head_start.h"

namespace mirelo {
namespace {

struct HeadStart {
    QString videoId;
    std::optional<QString> address;
    std::unique_ptr<MediaPlayer> player;
};

HeadStart& current() {
    static HeadStart headStart;
    return headStart;
}

} // namespace

void VideoHeadStart::offer(QString videoId, QString address, std::unique_ptr<MediaPlayer> player) {
    current() = HeadStart{std::move(videoId), std::move(address), std::move(player)};
}

std::unique_ptr<MediaPlayer> VideoHeadStart::takePlayer() {
    return std::move(current().player);
}

std::optional<QString> VideoHeadStart::takeAddress(const QString& videoId) {
    if (current().videoId != videoId) {
        return std::nullopt;
    }
    return std::exchange(current().address, std::nullopt);
}

void VideoHeadStart::drop() {
    current() = HeadStart{};
}

} // namespace mirelo
