#include "player/mpv_handle.h"

#include <mpv/client.h>

namespace mirelo {

std::shared_ptr<MpvHandle> MpvHandle::create() {
    mpv_handle* handle = mpv_create();
    if (!handle) {
        return nullptr;
    }
    return std::shared_ptr<MpvHandle>(new MpvHandle(handle));
}

MpvHandle::~MpvHandle() {
    mpv_terminate_destroy(_handle);
}

} // namespace mirelo
