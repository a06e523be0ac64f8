#include "player/frame_request_relay.h"

#include <QMetaObject>
#include <QQuickItem>

namespace mirelo {

void FrameRequestRelay::requestFrame() {
    const std::lock_guard guard(_lock);
    if (_item) {
        // Queued: events still pending when the item is destroyed are dropped with it.
        QMetaObject::invokeMethod(_item, &QQuickItem::update, Qt::QueuedConnection);
    }
}

void FrameRequestRelay::forgetItem() {
    const std::lock_guard guard(_lock);
    _item = nullptr;
}

} // namespace mirelo
