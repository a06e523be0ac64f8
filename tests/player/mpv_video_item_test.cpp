#include "player/media_player.h"
#include "player/mpv_video_item.h"
#include "player/test_media.h"
#include "support/screenshots.h"

#include <QCoroTask>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

using namespace mirelo;
using namespace std::chrono_literals;
using mirelo::test::TestMedia;

namespace {

MediaPlayerTuning silentTuning() {
    MediaPlayerTuning tuning;
    tuning.audioOutput = QStringLiteral("null");
    return tuning;
}

// A window made the way a page declares the view, with the player given from C++.
class VideoWindow {
public:
    VideoWindow() {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
        _engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&_engine);
        component.setData(R"(
            import QtQuick
            import Mirelo
            Window {
                width: 640; height: 360; color: "#202020"
                MpvVideoItem { objectName: "video"; anchors.fill: parent }
            })",
                          QUrl());
        window.reset(qobject_cast<QQuickWindow*>(component.create()));
        EXPECT_TRUE(window) << component.errorString().toStdString();
    }

    MpvVideoItem* video() const { return window->findChild<MpvVideoItem*>("video"); }

    QQmlEngine _engine;
    std::unique_ptr<QQuickWindow> window;
};

bool waitPlayingPast(MediaPlayer& player, std::chrono::milliseconds after) {
    return QCoro::waitFor(player.waitForPosition([after](auto p) { return p > after; }, 15s));
}

int distinctColours(const QImage& image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4) {
            colours.insert(image.pixel(x, y));
        }
    }
    return colours.size();
}

} // namespace

TEST(MpvVideoItem, DrawsThePlayersVideoInAWindow) {
    VideoWindow view;
    ASSERT_TRUE(view.window);
    MediaPlayer player(silentTuning());
    view.video()->setProperty("player", QVariant::fromValue(&player));
    ASSERT_EQ(view.video()->player(), &player);
    view.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.window.get()));

    player.open(TestMedia::files().videoWithAudio);
    ASSERT_TRUE(waitPlayingPast(player, 1500ms)) << player.lastError().toStdString();
    EXPECT_EQ(player.videoHeight(), 360);
    QTest::qWait(200);

    const QImage frame = test::takeScreenshot(*view.window, "mpv_video_item_playing");
    ASSERT_FALSE(frame.isNull());
    // The test pattern has colour bars, a gradient and a counter; an undrawn view is one colour.
    EXPECT_GT(distinctColours(frame), 50);
    // Upright: the black bar on the left above the colour gradient, which starts green.
    const QColor aboveGradient = frame.pixelColor(20, 60);
    const QColor inGradient = frame.pixelColor(20, 292);
    EXPECT_LT(aboveGradient.lightness(), 40);
    EXPECT_GT(inGradient.green(), 150);
}

// Each new picture drawn is reported once; a view with nothing open, or repainting a paused
// picture, reports none.
TEST(MpvVideoItem, ReportsEachNewPictureItDraws) {
    VideoWindow view;
    ASSERT_TRUE(view.window);
    MediaPlayer player(silentTuning());
    view.video()->setPlayer(&player);
    int drawn = 0;
    QObject::connect(view.video(), &MpvVideoItem::frameRendered, [&drawn] { ++drawn; });
    view.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.window.get()));
    view.video()->update();
    QTest::qWait(200);
    EXPECT_EQ(drawn, 0);

    player.open(TestMedia::files().videoWithAudio);
    ASSERT_TRUE(waitPlayingPast(player, 1000ms)) << player.lastError().toStdString();
    QTest::qWait(100);
    // The media has 25 pictures a second: more than one means every picture, not the first.
    EXPECT_GT(drawn, 1);

    player.pause();
    ASSERT_TRUE(QCoro::waitFor(player.waitForState(
        [](MediaPlayer::State state) { return state == MediaPlayer::State::paused; }, 5s)));
    QTest::qWait(200);
    drawn = 0;
    view.video()->update();
    QTest::qWait(300);
    EXPECT_EQ(drawn, 0);
}

// A view that never gets drawn (no window here) must not hold the opening back for good.
TEST(MpvVideoItem, OpeningGoesOnWithoutAViewThatNeverDraws) {
    MediaPlayerTuning tuning = silentTuning();
    tuning.videoOutputWait = 200ms;
    MediaPlayer player(tuning);
    MpvVideoItem detached;
    detached.setPlayer(&player);
    player.open(TestMedia::files().videoWithAudio);
    EXPECT_TRUE(waitPlayingPast(player, 500ms));
    EXPECT_EQ(player.videoHeight(), 360);
}

// Either side may go first: the view without its player draws nothing, the player without its
// view plays on.
TEST(MpvVideoItem, PlayerAndViewOutliveEachOther) {
    VideoWindow view;
    ASSERT_TRUE(view.window);
    view.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.window.get()));

    auto player = std::make_unique<MediaPlayer>(silentTuning());
    view.video()->setPlayer(player.get());
    player->open(TestMedia::files().videoWithAudio);
    ASSERT_TRUE(waitPlayingPast(*player, 500ms));
    player.reset();
    EXPECT_EQ(view.video()->player(), nullptr);
    QTest::qWait(300);

    MediaPlayer second(silentTuning());
    view.video()->setPlayer(&second);
    second.open(TestMedia::files().videoWithAudio);
    ASSERT_TRUE(waitPlayingPast(second, 500ms));
    view.window.reset();
    const auto reached = second.position();
    EXPECT_TRUE(waitPlayingPast(second, reached + 500ms));
}
