#pragma once

#include "player/media_player.h"

#include <QString>
#include <memory>
#include <optional>

namespace mirelo {

// A video's start made before its player page exists (`mirelo --play` makes it beside the
// window's start-up): its 360p address, and a player already opening that address paused. The
// next page made takes the player (its own opening of the same address then keeps the one under
// way, and any other replaces it); the page of that video takes the address instead of asking
// for it again. One at a time, on the GUI thread.
class VideoHeadStart {
public:
    void offer(QString videoId, QString address, std::unique_ptr<MediaPlayer> player);
    std::unique_ptr<MediaPlayer> takePlayer();
    std::optional<QString> takeAddress(const QString& videoId);
    // Ends what no page took.
    void drop();

private:
    QString _videoId;
    std::optional<QString> _address;
    std::unique_ptr<MediaPlayer> _player;
};

} // namespace mirelo
