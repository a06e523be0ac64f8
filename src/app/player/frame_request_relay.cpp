#include "player/frame_request_relay.h"

#include "player/media_player.h"
#include "player/mpv_video_item.h"

#include <QMetaObject>

namespace mirelo {

void FrameRequestRelay::requestFrame() {
    const std::lock_guard guard(_lock);
    if (_item) {
        // Queued: events still pending when the item is destroyed are dropped with it.
        QMetaObject::invokeMethod(_item, &QQuickItem::update, Qt::QueuedConnection);
    }
}

void FrameRequestRelay::frameDrawn() {
    const std::lock_guard guard(_lock);
    if (_item) {
        QMetaObject::invokeMethod(_item, &MpvVideoItem::frameRendered, Qt::QueuedConnection);
    }
}

void FrameRequestRelay::forgetItem() {
    const std::lock_guard guard(_lock);
    _item = nullptr;
}

} // namespace mirelo
