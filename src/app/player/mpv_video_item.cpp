#include "player/mpv_video_item.h"

#include "core/log.h"
#include "core/process_clock.h"
#include "player/frame_request_relay.h"
#include "player/libmpv.h"
#include "player/media_player.h"
#include "player/mpv_handle.h"

#include <mpv/render_gl.h>

#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QQuickOpenGLUtils>
#include <QQuickWindow>
#include <atomic>

namespace mirelo {

namespace {

void* openGlFunction(void*, const char* name) {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void*>(context->getProcAddress(name)) : nullptr;
}

// Says once per process, as the window swaps it, when the first picture of a video reached the
// screen; measured from the same start as the first frame, so anyone can time it from outside.
void tellFirstVideoFrameOnSwap(QQuickWindow* window) {
    static std::atomic_bool told = false;
    if (!window || told.exchange(true)) {
        return;
    }
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [] {
            Log::line(QStringLiteral("[PLAYER] first video frame after %1 ms")
                          .arg(sinceProcessStart().count()));
        },
        static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::SingleShotConnection));
}

// Lives on the scene graph's render thread with the OpenGL context current in every call.
class MpvVideoRenderer : public QQuickFramebufferObject::Renderer {
public:
    ~MpvVideoRenderer() override { release(); }

    // Runs while the item's thread is blocked, so reading the item and its player is safe.
    void synchronize(QQuickFramebufferObject* item) override {
        auto* view = static_cast<MpvVideoItem*>(item);
        _window = view->window();
        MediaPlayer* player = view->player();
        std::shared_ptr<MpvHandle> engine = player ? player->engine() : nullptr;
        if (engine == _engine) {
            return;
        }
        release();
        if (engine) {
            create(std::move(engine), *player, view->frameRequests());
        }
    }

    void render() override {
        if (!_context) {
            QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
            gl->glClearColor(0, 0, 0, 1);
            gl->glClear(GL_COLOR_BUFFER_BIT);
            return;
        }
        QOpenGLFramebufferObject* target = framebufferObject();
        mpv_opengl_fbo fbo{static_cast<int>(target->handle()), target->width(), target->height(),
                           0};
        int flipY = 0;
        // With the basic render loop this runs on the UI thread: never wait for a frame's time.
        int waitForFrameTime = 0;
        mpv_render_param parameters[] = {
            {MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
            {MPV_RENDER_PARAM_FLIP_Y, &flipY},
            {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &waitForFrameTime},
            {MPV_RENDER_PARAM_INVALID, nullptr}};
        const bool newPicture = nextFrameIsNew();
        libmpv().render_context_render(_context, parameters);
        QQuickOpenGLUtils::resetOpenGLState();
        if (newPicture) {
            _frameRequests->frameDrawn();
            tellFirstVideoFrameOnSwap(_window);
        }
    }

private:
    void create(std::shared_ptr<MpvHandle> engine, MediaPlayer& player,
                std::shared_ptr<FrameRequestRelay> frameRequests) {
        mpv_opengl_init_params openGl{&openGlFunction, nullptr};
        char api[] = MPV_RENDER_API_TYPE_OPENGL;
        mpv_render_param parameters[] = {{MPV_RENDER_PARAM_API_TYPE, api},
                                         {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &openGl},
                                         {MPV_RENDER_PARAM_INVALID, nullptr}};
        // Kept even on failure, so that the next frames do not try again with the same engine.
        _engine = std::move(engine);
        if (libmpv().render_context_create(&_context, _engine->get(), parameters) < 0) {
            _context = nullptr;
            Log::line(QStringLiteral("[MPV] the video view could not create its render context"));
            return;
        }
        _frameRequests = std::move(frameRequests);
        libmpv().render_context_set_update_callback(_context, &FrameRequestRelay::requestFrameOf,
                                                    _frameRequests.get());
        _engine->setRenderContext(true);
        QMetaObject::invokeMethod(&player, &MediaPlayer::videoOutputReady, Qt::QueuedConnection);
    }

    bool nextFrameIsNew() const {
        mpv_render_frame_info next{};
        const mpv_render_param query{MPV_RENDER_PARAM_NEXT_FRAME_INFO, &next};
        if (libmpv().render_context_get_info(_context, query) < 0) {
            return false;
        }
        return (next.flags & MPV_RENDER_FRAME_INFO_PRESENT) &&
               !(next.flags & (MPV_RENDER_FRAME_INFO_REDRAW | MPV_RENDER_FRAME_INFO_REPEAT));
    }

    // The render context goes before the engine: dropping the engine may end it here when the
    // player is already gone.
    void release() {
        if (_context) {
            libmpv().render_context_free(_context);
            _context = nullptr;
            _engine->setRenderContext(false);
        }
        _engine.reset();
        _frameRequests.reset();
    }

    QQuickWindow* _window = nullptr;
    std::shared_ptr<MpvHandle> _engine;
    std::shared_ptr<FrameRequestRelay> _frameRequests;
    mpv_render_context* _context = nullptr;
};

} // namespace

MpvVideoItem::MpvVideoItem(QQuickItem* parent)
    : QQuickFramebufferObject(parent), _frameRequests(std::make_shared<FrameRequestRelay>(this)) {}

MpvVideoItem::~MpvVideoItem() {
    _frameRequests->forgetItem();
    if (_player) {
        _player->detachVideoOutput();
    }
}

void MpvVideoItem::setPlayer(MediaPlayer* player) {
    if (player == _player) {
        return;
    }
    if (_player) {
        _player->detachVideoOutput();
        disconnect(_player, nullptr, this, nullptr);
    }
    _player = player;
    if (_player) {
        _player->attachVideoOutput();
        // A player destroyed first leaves the renderer to free its render context at once.
        connect(_player, &QObject::destroyed, this, &QQuickItem::update);
    }
    update();
    emit playerChanged();
}

QQuickFramebufferObject::Renderer* MpvVideoItem::createRenderer() const {
    return new MpvVideoRenderer;
}

} // namespace mirelo
