#include "core/log.h"
#include "player/media_player.h"
#include "player/mpv_video_item.h"
#include "player/test_media.h"
#include "support/eventually.h"
#include "support/quick_items.h"
#include "support/screenshots.h"

#include <QCoroTask>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSet>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace mirelo;
using namespace std::chrono_literals;
using mirelo::test::eventually;
using mirelo::test::exposed;
using mirelo::test::staysFor;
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

// The window's picture once it shows the test pattern (colour bars, a gradient and a counter;
// an undrawn view is one colour), saved under `name`; a null image when it never does.
QImage drawnPattern(QQuickWindow& window, const char* name) {
    QImage frame;
    const bool drawn = eventually([&] {
        frame = test::takeScreenshot(window, name);
        return distinctColours(frame) > 50;
    });
    EXPECT_TRUE(drawn) << distinctColours(frame) << " colours";
    return frame;
}

} // namespace

TEST(MpvVideoItem, DrawsThePlayersVideoInAWindow) {
    Log::Capture log;
    VideoWindow view;
    ASSERT_TRUE(view.window);
    MediaPlayer player(silentTuning());
    view.video()->setProperty("player", QVariant::fromValue(&player));
    ASSERT_EQ(view.video()->player(), &player);
    view.window->show();
    ASSERT_TRUE(exposed(*view.window));

    player.open(TestMedia::files().videoWithAudio);
    ASSERT_TRUE(waitPlayingPast(player, 1500ms)) << player.lastError().toStdString();
    EXPECT_EQ(player.videoHeight(), 360);

    const QImage frame = drawnPattern(*view.window, "mpv_video_item_playing");
    ASSERT_FALSE(frame.isNull());
    // Upright: the black bar on the left above the colour gradient, which starts green.
    const QColor aboveGradient = frame.pixelColor(20, 60);
    const QColor inGradient = frame.pixelColor(20, 292);
    EXPECT_LT(aboveGradient.lightness(), 40);
    EXPECT_GT(inGradient.green(), 150);

    // The first picture of the process's first video is told once, for timing from outside.
    const auto told = [&] {
        return log.lines().filter(QStringLiteral("[PLAYER] first video frame after ")).size();
    };
    EXPECT_EQ(told(), 1) << log.lines().join('\n').toStdString();
    player.open(TestMedia::files().videoWithAudio);
    ASSERT_TRUE(waitPlayingPast(player, 500ms));
    EXPECT_EQ(told(), 1);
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
    ASSERT_TRUE(exposed(*view.window));
    view.video()->update();
    EXPECT_TRUE(staysFor([&] { return drawn == 0; }, 200ms));

    player.open(TestMedia::files().videoWithAudio);
    ASSERT_TRUE(waitPlayingPast(player, 1000ms)) << player.lastError().toStdString();
    // The media has 25 pictures a second: more than one means every picture, not the first.
    EXPECT_TRUE(eventually([&] { return drawn > 1; })) << drawn;

    player.pause();
    ASSERT_TRUE(QCoro::waitFor(player.waitForState(
        [](MediaPlayer::State state) { return state == MediaPlayer::State::paused; }, 5s)));
    // Pictures decoded before the pause may still come: until none has for a while.
    ASSERT_TRUE(eventually([&] {
        const int before = drawn;
        return staysFor([&] { return drawn == before; }, 200ms);
    }));
    drawn = 0;
    view.video()->update();
    EXPECT_TRUE(staysFor([&] { return drawn == 0; }, 300ms)) << drawn;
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
    ASSERT_TRUE(exposed(*view.window));

    auto player = std::make_unique<MediaPlayer>(silentTuning());
    view.video()->setPlayer(player.get());
    player->open(TestMedia::files().videoWithAudio);
    ASSERT_TRUE(waitPlayingPast(*player, 500ms));
    player.reset();
    EXPECT_EQ(view.video()->player(), nullptr);
    EXPECT_TRUE(eventually([&] {
        return view.window->grabWindow().pixelColor(320, 180) == QColor(Qt::black);
    })) << "the view without a player draws black";

    MediaPlayer second(silentTuning());
    view.video()->setPlayer(&second);
    second.open(TestMedia::files().videoWithAudio);
    ASSERT_TRUE(waitPlayingPast(second, 500ms));
    view.window.reset();
    const auto reached = second.position();
    EXPECT_TRUE(waitPlayingPast(second, reached + 500ms));
}

// A player opened ahead of its view (the start of `mirelo --play`) reads the media and waits,
// paused at the start. The page's own opening of the same media keeps that opening while the
// view bound meanwhile cannot draw yet; once it can, the video plays from its start and is drawn,
// without the media being opened again.
TEST(MpvVideoItem, OpeningMadeAheadOfTheViewIsKeptAndDrawn) {
    Log::Capture log;
    const QString media = TestMedia::files().videoWithAudio;
    MediaPlayer player(silentTuning());
    player.openAhead(MediaOpenRequest{media, {}, 0ms, false});
    ASSERT_TRUE(QCoro::waitFor(player.waitForDuration([](auto d) { return d > 0ms; }, 15s)))
        << player.lastError().toStdString();
    const std::chrono::milliseconds duration = player.duration();
    EXPECT_TRUE(eventually([&] { return player.state() == MediaPlayer::State::paused; }));
    EXPECT_TRUE(staysFor([&] { return player.position() == 0ms; }, 300ms));

    VideoWindow view;
    ASSERT_TRUE(view.window);
    view.video()->setPlayer(&player);
    QSignalSpy durations(&player, &MediaPlayer::durationChanged);
    player.open(MediaOpenRequest{media, {}, 0ms, false});
    EXPECT_EQ(player.duration(), duration) << "opened again instead of kept";
    EXPECT_EQ(player.position(), 0ms) << "played on before the view could draw";
    view.window->show();
    ASSERT_TRUE(exposed(*view.window));
    ASSERT_TRUE(waitPlayingPast(player, 1000ms)) << player.lastError().toStdString();
    drawnPattern(*view.window, "mpv_video_item_head_start");
    EXPECT_EQ(durations.count(), 0) << "opened again on the view's output";
    EXPECT_EQ(player.videoHeight(), 360);
    EXPECT_TRUE(log.lines().filter(QStringLiteral("opening failed")).isEmpty())
        << log.lines().join('\n').toStdString();
}
