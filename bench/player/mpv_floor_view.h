#pragma once

#include <QQuickFramebufferObject>
#include <QString>
#include <memory>
#include <mutex>
#include <optional>

struct mpv_handle;

namespace bench {

// Carries the engine's and the renderer's news, made on their own threads, to a view that may
// be destroyed at any time.
class FloorRelay {
public:
    explicit FloorRelay(QObject* view) : _view(view) {}
    void post(const char* method);
    void forgetView();

private:
    std::mutex _lock;
    QObject* _view;
};

// The floor: one libmpv core drawn by a bare QQuickFramebufferObject through libmpv's client
// and render API, with nothing of the application in between.
class MpvFloorView : public QQuickFramebufferObject {
    Q_OBJECT

public:
    explicit MpvFloorView(QQuickItem* parent = nullptr);
    ~MpvFloorView() override;

    // Replaces what is playing with `address` from `startSeconds`, with `audioFile` as an
    // external audio track when given.
    void open(const QString& address, double startSeconds = 0, const QString& audioFile = {});
    mpv_handle* engine() const { return _engine.get(); }

    Renderer* createRenderer() const override;

signals:
    // A new picture of the video was drawn (not a redraw), posted from the render thread.
    void frameRendered();

private slots:
    void drainEvents();
    void renderContextReady();

private:
    struct Opening {
        QByteArray address;
        QByteArray start;
        QByteArray audioFile;
    };
    void issue(const Opening& opening);

    std::shared_ptr<mpv_handle> _engine;
    std::shared_ptr<FloorRelay> _relay;
    // libmpv's video output needs the render context before a file is loaded.
    bool _renderContextReady = false;
    std::optional<Opening> _pending;
};

} // namespace bench
