#include "player/libmpv.h"

#include "core/log.h"

#include <QLibrary>

namespace mirelo {
namespace {

QString libraryName() {
#ifdef Q_OS_WIN
    return QStringLiteral("libmpv-2");
#else
    return QStringLiteral("mpv");
#endif
}

template <typename Function> bool resolve(QLibrary& library, Function& target, const char* name) {
    target = reinterpret_cast<Function>(library.resolve(name));
    if (!target) {
        Log::line(QStringLiteral("[MPV] missing function %1 in %2").arg(name, library.fileName()));
    }
    return target != nullptr;
}

std::optional<Libmpv> loadFunctions() {
    QLibrary library(libraryName(), 2);
    if (!library.load()) {
        Log::line(QStringLiteral("[MPV] cannot load libmpv: ") + library.errorString());
        return std::nullopt;
    }
    Libmpv api;
    const bool complete =
        resolve(library, api.create, "mpv_create") &&
        resolve(library, api.initialize, "mpv_initialize") &&
        resolve(library, api.terminate_destroy, "mpv_terminate_destroy") &&
        resolve(library, api.set_option_string, "mpv_set_option_string") &&
        resolve(library, api.request_log_messages, "mpv_request_log_messages") &&
        resolve(library, api.observe_property, "mpv_observe_property") &&
        resolve(library, api.set_wakeup_callback, "mpv_set_wakeup_callback") &&
        resolve(library, api.wait_event, "mpv_wait_event") &&
        resolve(library, api.command_async, "mpv_command_async") &&
        resolve(library, api.set_property_async, "mpv_set_property_async") &&
        resolve(library, api.error_string, "mpv_error_string") &&
        resolve(library, api.render_context_create, "mpv_render_context_create") &&
        resolve(library, api.render_context_free, "mpv_render_context_free") &&
        resolve(library, api.render_context_render, "mpv_render_context_render") &&
        resolve(library, api.render_context_get_info, "mpv_render_context_get_info") &&
        resolve(library, api.render_context_set_update_callback,
                "mpv_render_context_set_update_callback");
    if (!complete) {
        return std::nullopt;
    }
    return api;
}

} // namespace

const Libmpv* loadLibmpv() {
    static const std::optional<Libmpv> loaded = loadFunctions();
    return loaded ? &*loaded : nullptr;
}

const Libmpv& libmpv() {
    return *loadLibmpv();
}

} // namespace mirelo
