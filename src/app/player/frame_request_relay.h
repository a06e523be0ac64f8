#pragma once

#include <mutex>

namespace mirelo {

class MpvVideoItem;

// Passes the engine's "a new frame is ready" calls, made on its own threads, and the renderer's
// "a new frame was drawn" news to an item that may be destroyed at any time: the item
// unregisters itself before it goes.
class FrameRequestRelay {
public:
    explicit FrameRequestRelay(MpvVideoItem* item) : _item(item) {}

    void requestFrame();
    void frameDrawn();
    void forgetItem();

    // The shape libmpv calls back with.
    static void requestFrameOf(void* relay) {
        static_cast<FrameRequestRelay*>(relay)->requestFrame();
    }

private:
    std::mutex _lock;
    MpvVideoItem* _item;
};

} // namespace mirelo
