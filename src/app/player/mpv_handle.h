#pragma once

#include <atomic>
#include <memory>
#include <mutex>

struct mpv_handle;

namespace mirelo {

// One libmpv core, shared by the player and the renderer of its video view: the render context
// must be freed before the core is destroyed, and it lives on the render thread, so the last of
// the two owners ends the core.
class MpvHandle {
public:
    // Nothing when libmpv cannot create a core (for example under a non-C numeric locale).
    static std::shared_ptr<MpvHandle> create();
    ~MpvHandle();

    MpvHandle(const MpvHandle&) = delete;
    MpvHandle& operator=(const MpvHandle&) = delete;

    mpv_handle* get() const { return _handle; }

    // Whether a video view has a render context on this core right now (set on the render thread).
    bool hasRenderContext() const { return _renderContext.load(); }
    void setRenderContext(bool active);

    // The loaded media's video, its track off, is to be shown as soon as a render context exists:
    // the render thread then sets the output and selects the track itself, as it makes the
    // context. The first frame of a window keeps the GUI thread waiting until it is drawn, and
    // the video output starts while it is.
    void showVideoWithRenderContext();
    // Drops that wish; gives whether the render thread already showed the video.
    bool takeVideoShownWithRenderContext();

private:
    explicit MpvHandle(mpv_handle* handle) : _handle(handle) {}

    void _showVideo();

    mpv_handle* _handle;
    std::atomic<bool> _renderContext{false};
    std::mutex _videoLock;
    bool _videoWanted = false;
    bool _videoShown = false;
};

} // namespace mirelo
