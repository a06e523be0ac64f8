#pragma once

#include <mpv/client.h>
#include <mpv/render.h>

namespace mirelo {

// The libmpv functions the player uses, resolved when the first player is made. libmpv brings
// a couple of hundred shared libraries with it; linking it directly would load them all at
// start-up, before the first frame, for a user who may not play anything.
struct Libmpv {
    decltype(&::mpv_create) create = nullptr;
    decltype(&::mpv_initialize) initialize = nullptr;
    decltype(&::mpv_terminate_destroy) terminate_destroy = nullptr;
    decltype(&::mpv_set_option_string) set_option_string = nullptr;
    decltype(&::mpv_request_log_messages) request_log_messages = nullptr;
    decltype(&::mpv_observe_property) observe_property = nullptr;
    decltype(&::mpv_set_wakeup_callback) set_wakeup_callback = nullptr;
    decltype(&::mpv_wait_event) wait_event = nullptr;
    decltype(&::mpv_command_async) command_async = nullptr;
    decltype(&::mpv_set_property_async) set_property_async = nullptr;
    decltype(&::mpv_error_string) error_string = nullptr;
    decltype(&::mpv_render_context_create) render_context_create = nullptr;
    decltype(&::mpv_render_context_free) render_context_free = nullptr;
    decltype(&::mpv_render_context_render) render_context_render = nullptr;
    decltype(&::mpv_render_context_get_info) render_context_get_info = nullptr;
    decltype(&::mpv_render_context_set_update_callback) render_context_set_update_callback =
        nullptr;
};

// Loads libmpv once; nothing (and a log line) when it or one of its functions is missing.
const Libmpv* loadLibmpv();

// The loaded functions; only valid once `loadLibmpv()` succeeded (any existing core proves it).
const Libmpv& libmpv();

} // namespace mirelo
