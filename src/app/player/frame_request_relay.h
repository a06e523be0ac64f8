#pragma once

#include <mutex>

class QQuickItem;

namespace mirelo {

// Passes the engine's "a new frame is ready" calls, made on its own threads, to an item that
// may be destroyed at any time: the item unregisters itself before it goes.
class FrameRequestRelay {
public:
    explicit FrameRequestRelay(QQuickItem* item) : _item(item) {}

    void requestFrame();
    void forgetItem();

    // The shape libmpv calls back with.
    static void requestFrameOf(void* relay) {
        static_cast<FrameRequestRelay*>(relay)->requestFrame();
    }

private:
    std::mutex _lock;
    QQuickItem* _item;
};

} // namespace mirelo
