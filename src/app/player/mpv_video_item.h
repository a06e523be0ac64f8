#pragma once

#include <QPointer>
#include <QQuickFramebufferObject>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace mirelo {

class MediaPlayer;
class FrameRequestRelay;

// Draws the video of a `MediaPlayer` through libmpv's OpenGL render API. The item only refers
// to the player: the player plays on without any item, and either may go first.
class MpvVideoItem : public QQuickFramebufferObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(mirelo::MediaPlayer* player READ player WRITE setPlayer NOTIFY playerChanged)

public:
    explicit MpvVideoItem(QQuickItem* parent = nullptr);
    ~MpvVideoItem() override;

    MediaPlayer* player() const { return _player; }
    void setPlayer(MediaPlayer* player);

    Renderer* createRenderer() const override;

    // Lets the engine ask for a new frame from its own threads for as long as the item lives.
    std::shared_ptr<FrameRequestRelay> frameRequests() const { return _frameRequests; }

signals:
    void playerChanged();
    // A new picture of the video was drawn into the view (not a redraw of the last one), on the
    // item's thread shortly after the render thread drew it.
    void frameRendered();

private:
    QPointer<MediaPlayer> _player;
    std::shared_ptr<FrameRequestRelay> _frameRequests;
};

} // namespace mirelo
