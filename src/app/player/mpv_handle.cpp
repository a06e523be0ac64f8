#include "player/mpv_handle.h"

#include "player/libmpv.h"

#include <utility>

namespace mirelo {

std::shared_ptr<MpvHandle> MpvHandle::create() {
    if (!loadLibmpv()) {
        return nullptr;
    }
    mpv_handle* handle = libmpv().create();
    if (!handle) {
        return nullptr;
    }
    return std::shared_ptr<MpvHandle>(new MpvHandle(handle));
}

MpvHandle::~MpvHandle() {
    libmpv().terminate_destroy(_handle);
}

void MpvHandle::setRenderContext(bool active) {
    _renderContext.store(active);
    const std::lock_guard guard(_videoLock);
    if (active && std::exchange(_videoWanted, false)) {
        _showVideo();
    }
}

void MpvHandle::showVideoWithRenderContext() {
    const std::lock_guard guard(_videoLock);
    _videoShown = false;
    if (_renderContext.load()) {
        _showVideo();
    } else {
        _videoWanted = true;
    }
}

bool MpvHandle::takeVideoShownWithRenderContext() {
    const std::lock_guard guard(_videoLock);
    _videoWanted = false;
    return std::exchange(_videoShown, false);
}

void MpvHandle::_showVideo() {
    // The output first: with no video track there is no output yet, and it is made with the
    // track, on the render context.
    for (const auto& [name, value] : {std::pair{"vo", "libmpv"}, std::pair{"vid", "auto"}}) {
        const char* data = value;
        libmpv().set_property_async(_handle, 0, name, MPV_FORMAT_STRING, &data);
    }
    _videoShown = true;
}

} // namespace mirelo
