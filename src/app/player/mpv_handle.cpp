#include "player/mpv_handle.h"

#include "player/libmpv.h"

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

} // namespace mirelo
