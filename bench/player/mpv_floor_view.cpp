#include "mpv_floor_view.h"

#include <mpv/client.h>
#include <mpv/render_gl.h>

#include <QMetaObject>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QQuickOpenGLUtils>

namespace bench {

namespace {

void* openGlFunction(void*, const char* name) {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void*>(context->getProcAddress(name)) : nullptr;
}

class FloorRenderer : public QQuickFramebufferObject::Renderer {
public:
    FloorRenderer(std::shared_ptr<mpv_handle> engine, std::shared_ptr<FloorRelay> relay)
        : _engine(std::move(engine)), _relay(std::move(relay)) {}

    ~FloorRenderer() override {
        if (_context) {
            mpv_render_context_free(_context);
        }
    }

    void render() override {
        if (!_context && !create()) {
            return;
        }
        QOpenGLFramebufferObject* target = framebufferObject();
        mpv_opengl_fbo fbo{static_cast<int>(target->handle()), target->width(), target->height(),
                           0};
        int flipY = 0;
        int waitForFrameTime = 0;
        mpv_render_param parameters[] = {
            {MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
            {MPV_RENDER_PARAM_FLIP_Y, &flipY},
            {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &waitForFrameTime},
            {MPV_RENDER_PARAM_INVALID, nullptr}};
        mpv_render_frame_info next{};
        mpv_render_context_get_info(_context, {MPV_RENDER_PARAM_NEXT_FRAME_INFO, &next});
        const bool newPicture =
            (next.flags & MPV_RENDER_FRAME_INFO_PRESENT) &&
            !(next.flags & (MPV_RENDER_FRAME_INFO_REDRAW | MPV_RENDER_FRAME_INFO_REPEAT));
        mpv_render_context_render(_context, parameters);
        QQuickOpenGLUtils::resetOpenGLState();
        if (newPicture) {
            _relay->post("frameRendered");
        }
    }

private:
    bool create() {
        mpv_opengl_init_params openGl{&openGlFunction, nullptr};
        char api[] = MPV_RENDER_API_TYPE_OPENGL;
        mpv_render_param parameters[] = {{MPV_RENDER_PARAM_API_TYPE, api},
                                         {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &openGl},
                                         {MPV_RENDER_PARAM_INVALID, nullptr}};
        if (mpv_render_context_create(&_context, _engine.get(), parameters) < 0) {
            _context = nullptr;
            return false;
        }
        mpv_render_context_set_update_callback(
            _context, [](void* relay) { static_cast<FloorRelay*>(relay)->post("update"); },
            _relay.get());
        _relay->post("renderContextReady");
        return true;
    }

    std::shared_ptr<mpv_handle> _engine;
    std::shared_ptr<FloorRelay> _relay;
    mpv_render_context* _context = nullptr;
};

} // namespace

void FloorRelay::post(const char* method) {
    const std::lock_guard guard(_lock);
    if (_view) {
        QMetaObject::invokeMethod(_view, method, Qt::QueuedConnection);
    }
}

void FloorRelay::forgetView() {
    const std::lock_guard guard(_lock);
    _view = nullptr;
}

MpvFloorView::MpvFloorView(QQuickItem* parent)
    : QQuickFramebufferObject(parent), _engine(mpv_create(), &mpv_terminate_destroy),
      _relay(std::make_shared<FloorRelay>(this)) {
    // The options that shape playback are the application player's; vo=libmpv from the start.
    for (const auto& [name, value] : {std::pair{"config", "no"},
                                      {"terminal", "no"},
                                      {"idle", "yes"},
                                      {"keep-open", "yes"},
                                      {"ytdl", "no"},
                                      {"load-scripts", "no"},
                                      {"load-stats-overlay", "no"},
                                      {"load-osd-console", "no"},
                                      {"load-auto-profiles", "no"},
                                      {"osc", "no"},
                                      {"vo", "libmpv"},
                                      {"ao", "null"}}) {
        mpv_set_option_string(_engine.get(), name, value);
    }
    mpv_initialize(_engine.get());
    mpv_set_wakeup_callback(
        _engine.get(), [](void* relay) { static_cast<FloorRelay*>(relay)->post("drainEvents"); },
        _relay.get());
}

MpvFloorView::~MpvFloorView() {
    _relay->forgetView();
    mpv_set_wakeup_callback(_engine.get(), nullptr, nullptr);
}

void MpvFloorView::open(const QString& address, double startSeconds, const QString& audioFile) {
    const Opening opening{address.toUtf8(), QByteArray::number(startSeconds), audioFile.toUtf8()};
    if (_renderContextReady) {
        issue(opening);
    } else {
        _pending = opening;
        update();
    }
}

void MpvFloorView::issue(const Opening& opening) {
    mpv_set_property_string(_engine.get(), "start", opening.start.constData());
    mpv_set_property_string(_engine.get(), "audio-files", opening.audioFile.constData());
    const char* command[] = {"loadfile", opening.address.constData(), nullptr};
    mpv_command_async(_engine.get(), 0, command);
}

void MpvFloorView::renderContextReady() {
    _renderContextReady = true;
    if (_pending) {
        issue(*std::exchange(_pending, std::nullopt));
    }
}

QQuickFramebufferObject::Renderer* MpvFloorView::createRenderer() const {
    return new FloorRenderer(_engine, _relay);
}

void MpvFloorView::drainEvents() {
    while (mpv_wait_event(_engine.get(), 0)->event_id != MPV_EVENT_NONE) {
    }
}

} // namespace bench
