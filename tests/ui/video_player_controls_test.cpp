#include "support/screenshots.h"
#include "ui/player_screen_fixture.h"

#include <QScreen>
#include <QStyleHints>
#include <gtest/gtest.h>

using namespace mirelo;
using namespace mirelo::test;
using namespace std::chrono_literals;

namespace {

QRectF sceneRect(QQuickItem* item) {
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

class VideoPlayerControlsScreen : public ::testing::Test, public PlayerScreenFixture {
protected:
    VideoPlayerControlsScreen() { settings.setDefaultResolution(360); }

    VideoPlayerPageState* openPlaying() {
        VideoPlayerPageState* state = openPlayer(video());
        EXPECT_NE(state, nullptr);
        if (state) {
            EXPECT_TRUE(eventually([&] { return state->player()->position() > 1000ms; }, 15000ms));
        }
        return state;
    }

    QString textOf(const QString& name) {
        QQuickItem* item = visibleItem(*window, name);
        return item ? item->property("text").toString() : QString();
    }

    // Scrolls the page until `name` shows, then clicks it.
    void clickInPage(const QString& name) {
        QQuickItem* scroll = visibleItem(*window, "playerScroll");
        QQuickItem* target = visibleItem(*window, name);
        ASSERT_NE(target, nullptr) << name.toStdString();
        const qreal below = sceneRect(target).bottom() - sceneRect(scroll).bottom() + 16;
        if (below > 0) {
            scroll->setProperty("contentY", scroll->property("contentY").toReal() + below);
            framesDrawn(*window);
        }
        click(*window, target);
    }

    void movePointerOver(QQuickItem* item) {
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 3));
        QTest::mouseMove(window, centre.toPoint() + QPoint(1, 1));
        QTest::mouseMove(window, centre.toPoint());
    }

    Log::Capture log;
};

} // namespace

TEST_F(VideoPlayerControlsScreen, TheNormalLayoutShowsTheControlsButtonsAndSpeedInOrder) {
    VideoPlayerPageState* state = openPlaying();
    ASSERT_NE(state, nullptr);
    QQuickItem* surface = visibleItem(*window, "videoSurface");
    movePointerOver(surface);
    ASSERT_TRUE(eventually([&] { return visibleItem(*window, "videoControls"); }));
    ASSERT_TRUE(eventually([&] { return fullyShown(visibleItem(*window, "videoControls")); }));
    takeScreenshot(*window, "player_controls");

    EXPECT_TRUE(textOf("positionText").endsWith(" / 0:10")) << textOf("positionText").toStdString();
    EXPECT_EQ(visibleItem(*window, "seekBarPosition")->property("color").value<QColor>(),
              QColor("#FF0000"));
    for (const char* name : {"previousButton", "playPauseButton", "nextButton", "volumeButton",
                             "volumeSlider", "fullscreenButton", "seekBar"}) {
        EXPECT_NE(visibleItem(*window, name), nullptr) << name;
    }
    // The sections, from the top: video, quick buttons, quality, audio, speed, chips.
    QList<qreal> tops;
    for (const char* name : {"videoSurface", "seekBackButton", "qualityChoice", "audioTrackButton",
                             "speedPanel", "qualityChip"}) {
        QQuickItem* item = visibleItem(*window, name);
        ASSERT_NE(item, nullptr) << name;
        tops << sceneRect(item).top();
    }
    EXPECT_TRUE(std::is_sorted(tops.begin(), tops.end())) << QDebug::toString(tops).toStdString();
    EXPECT_NEAR(surface->height(), surface->width() * 9 / 16, 1);

    // Without pointer movement the controls fade away, and come back with it.
    ASSERT_TRUE(eventually([&] { return !visibleItem(*window, "videoControls"); }, 8000ms));
    movePointerOver(surface);
    EXPECT_TRUE(eventually([&] { return visibleItem(*window, "videoControls"); }, 1000ms));

    QQuickItem* scroll = visibleItem(*window, "playerScroll");
    scroll->setProperty("contentY", scroll->property("contentHeight").toReal() - scroll->height());
    framesDrawn(*window);
    EXPECT_EQ(textOf("rateBadgeText"), "1.00x");
    click(*window, visibleItem(*window, "ratePreset1.50x"));
    ASSERT_TRUE(eventually([&] { return textOf("rateBadgeText") == "1.50x"; }));
    EXPECT_DOUBLE_EQ(state->player()->rate(), 1.5);
    click(*window, visibleItem(*window, "slowerButton"));
    ASSERT_TRUE(eventually([&] { return textOf("rateBadgeText") == "1.45x"; }));
    EXPECT_DOUBLE_EQ(visibleItem(*window, "speedSlider")->property("value").toDouble(), 1.45);
    framesDrawn(*window);
    takeScreenshot(*window, "player_speed_panel");
}

TEST_F(VideoPlayerControlsScreen, WhileLoadingTheButtonsAndSpeedAreDisabled) {
    // The 360p stream, two seconds late.
    const Json late = {{"playerResponse",
                        {{"playabilityStatus", {{"status", "OK"}}},
                         {"streamingData",
                          {{"formats",
                            {{{"itag", 18},
                              {"url", stdString(media.address("/muxed.mp4"))},
                              {"mimeType", "video/mp4; codecs=\"avc1.42001E, mp4a.40.2\""},
                              {"width", 640},
                              {"height", 360}}}}}}}}};
    FakeAnswer answer = FakeAnswer::json(QByteArray::fromStdString(late.dump()));
    answer.delay = 2s;
    serveMuxedStream(answer);
    VideoPlayerPageState* state = openPlayer(video());
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(state->isLoading());
    for (const char* name : {"seekBackButton", "seekForwardButton", "restartButton",
                             "pictureInPictureButton", "speedPanel"}) {
        EXPECT_FALSE(visibleItem(*window, name)->isEnabled()) << name;
    }
    EXPECT_EQ(visibleItem(*window, "videoGestureArea"), nullptr);
    visibleItem(*window, "playerScroll")->setProperty("contentY", 160);
    framesDrawn(*window);
    takeScreenshot(*window, "player_loading");
    ASSERT_TRUE(eventually([&] { return !state->isLoading(); }, 15000ms));
    EXPECT_TRUE(visibleItem(*window, "pictureInPictureButton")->isEnabled());
}

TEST_F(VideoPlayerControlsScreen, AClickTogglesPlaybackAndADoubleClickDoesNothing) {
    VideoPlayerPageState* state = openPlaying();
    ASSERT_NE(state, nullptr);
    QQuickItem* area = visibleItem(*window, "videoGestureArea");
    ASSERT_NE(area, nullptr);

    click(*window, area);
    ASSERT_TRUE(eventually([&] { return visibleItem(*window, "tapFeedback"); }));
    EXPECT_EQ(state->controls()->tapFeedbackIcon(), "pause");
    takeScreenshot(*window, "player_tap_feedback");
    EXPECT_TRUE(eventually([&] { return !state->player()->isPlaying(); }));
    EXPECT_TRUE(eventually([&] { return !visibleItem(*window, "tapFeedback"); }, 2000ms));

    const QPoint centre = sceneRect(area).center().toPoint();
    QTest::mouseDClick(window, Qt::LeftButton, {}, centre);
    const std::chrono::milliseconds doubleClick(
        QGuiApplication::styleHints()->mouseDoubleClickInterval());
    EXPECT_TRUE(staysFor([&] { return !state->player()->isPlaying(); }, doubleClick + 300ms));
    EXPECT_EQ(state->controls()->tapFeedbackIcon(), "");
}

TEST_F(VideoPlayerControlsScreen, FullScreenShowsOnlyTheVideoAndTakesItsKeys) {
    VideoPlayerPageState* state = openPlaying();
    ASSERT_NE(state, nullptr);
    movePointerOver(visibleItem(*window, "videoSurface"));
    ASSERT_TRUE(eventually([&] { return visibleItem(*window, "fullscreenButton"); }));
    click(*window, visibleItem(*window, "fullscreenButton"));
    ASSERT_TRUE(state->controls()->isVideoFullscreen());
    EXPECT_TRUE(eventually([&] { return window->windowStates() & Qt::WindowFullScreen; }));
    QQuickItem* view = visibleItem(*window, "videoView");
    EXPECT_TRUE(eventually([&] {
        return sceneRect(view) == QRectF(0, 0, window->width(), window->height());
    })) << QDebug::toString(sceneRect(view)).toStdString();
    EXPECT_TRUE(visibleItem(*window, "videoLayers")->hasActiveFocus());

    QTest::keyClick(window, Qt::Key_Right);
    ASSERT_TRUE(eventually([&] { return log.contains("[FULLSCREEN-KEYS] seek +10s"); }));
    QTest::keyClick(window, Qt::Key_Down);
    ASSERT_TRUE(eventually([&] { return log.contains("[FULLSCREEN-KEYS] volume=95%"); }));
    framesDrawn(*window);
    takeScreenshot(*window, "player_fullscreen");

    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(state->controls()->isVideoFullscreen());
    EXPECT_TRUE(eventually([&] { return !(window->windowStates() & Qt::WindowFullScreen); }));
    EXPECT_TRUE(eventually([&] {
        return sceneRect(visibleItem(*window, "videoView")) ==
               sceneRect(visibleItem(*window, "videoSurface"));
    })) << "the video is back in its place on the page";
    QTest::keyClick(window, Qt::Key_Left);
    EXPECT_TRUE(staysFor([&] { return !log.contains("[FULLSCREEN-KEYS] seek -10s"); }, 300ms))
        << "no full-screen keys outside it";
}

TEST_F(VideoPlayerControlsScreen, PictureInPictureShrinksTheWindowAndLeavingRestoresIt) {
    VideoPlayerPageState* state = openPlaying();
    ASSERT_NE(state, nullptr);
    const QRect screenArea = window->screen()->availableGeometry();

    for (const bool maximised : {false, true}) {
        SCOPED_TRACE(maximised);
        if (maximised) {
            window->showMaximized();
            ASSERT_TRUE(eventually([&] { return window->windowStates() & Qt::WindowMaximized; }));
        }
        const QRect before = window->geometry();

        clickInPage("pictureInPictureButton");
        ASSERT_TRUE(state->controls()->isPictureInPicture());
        EXPECT_EQ(state->controls()->wasMaximizedBeforePip(), maximised);
        EXPECT_FALSE(window->windowStates() & Qt::WindowMaximized);
        EXPECT_TRUE(window->flags() & Qt::WindowStaysOnTopHint);
        ASSERT_TRUE(eventually([&] { return window->size() == QSize(480, 300); }))
            << window->width() << "x" << window->height();
        EXPECT_TRUE(eventually([&] {
            return window->frameGeometry().bottomRight() == screenArea.bottomRight();
        })) << QDebug::toString(window->frameGeometry()).toStdString();
        QQuickItem* leave = visibleItem(*window, "leavePipButton");
        ASSERT_NE(leave, nullptr);
        EXPECT_TRUE(eventually([&] {
            return sceneRect(visibleItem(*window, "videoView")) == QRectF(0, 0, 480, 300);
        })) << "the video fills the small window once it has been laid out again";
        framesDrawn(*window);
        takeScreenshot(*window, maximised ? "player_pip_from_maximised" : "player_pip");

        click(*window, leave);
        EXPECT_FALSE(state->controls()->isPictureInPicture());
        EXPECT_FALSE(window->flags() & Qt::WindowStaysOnTopHint);
        if (maximised) {
            EXPECT_TRUE(window->windowStates() & Qt::WindowMaximized);
        } else {
            EXPECT_TRUE(eventually([&] { return window->geometry() == before; }))
                << QDebug::toString(window->geometry()).toStdString() << " vs "
                << QDebug::toString(before).toStdString();
        }
        EXPECT_EQ(visibleItem(*window, "leavePipButton"), nullptr);
        EXPECT_NE(visibleItem(*window, "pictureInPictureButton"), nullptr);
    }
    framesDrawn(*window);
    takeScreenshot(*window, "player_after_pip");
}

TEST_F(VideoPlayerControlsScreen, ClosingThePageInPictureInPictureOnlyLiftsAlwaysOnTop) {
    VideoPlayerPageState* state = openPlaying();
    ASSERT_NE(state, nullptr);
    clickInPage("pictureInPictureButton");
    ASSERT_TRUE(eventually([&] { return window->size() == QSize(480, 300); }));

    // The page's own back action, as the title bar under the small window would run it.
    QMetaObject::invokeMethod(visibleItem(*window, "backButton"), "clicked");
    ASSERT_TRUE(stackSettlesAt(*window, 1));
    ASSERT_TRUE(eventually([&] { return !visibleItem(*window, "videoPlayerPage"); }));
    EXPECT_TRUE(eventually([&] { return !(window->flags() & Qt::WindowStaysOnTopHint); }));
    EXPECT_TRUE(staysFor([&] { return window->size() == QSize(480, 300); }, 200ms));
    EXPECT_EQ(visibleItem(*window, "videoWindowCover"), nullptr);
}

TEST_F(VideoPlayerControlsScreen, GoingToTheBackgroundPausesAndComingBackDoesNotResume) {
    VideoPlayerPageState* state = openPlaying();
    ASSERT_NE(state, nullptr);
    ASSERT_TRUE(state->player()->isPlaying());
    EXPECT_TRUE(state->controls()->keepsDisplayAwake());

    emit qGuiApp->applicationStateChanged(Qt::ApplicationHidden);
    ASSERT_TRUE(eventually([&] { return !state->player()->isPlaying(); }));
    EXPECT_FALSE(state->controls()->keepsDisplayAwake());
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(staysFor([&] { return !state->player()->isPlaying(); }, 500ms));
}

TEST_F(VideoPlayerControlsScreen, AfterAFailureInFullScreenSpaceDoesNothingAndEscapeLeaves) {
    VideoPlayerPageState* state = openPlaying();
    ASSERT_NE(state, nullptr);
    movePointerOver(visibleItem(*window, "videoSurface"));
    ASSERT_TRUE(eventually([&] { return visibleItem(*window, "fullscreenButton"); }));
    click(*window, visibleItem(*window, "fullscreenButton"));
    ASSERT_TRUE(state->controls()->isVideoFullscreen());

    serveMuxedStream(FakeAnswer::json("{}", 500));
    scriptExtraction({{"exitCode", 1}});
    state->retry();
    ASSERT_TRUE(eventually([&] { return visibleItem(*window, "failurePanel"); }, 15000ms));
    EXPECT_TRUE(eventually([&] {
        return sceneRect(visibleItem(*window, "failurePanel")).center() ==
               QPointF(window->width() / 2.0, window->height() / 2.0);
    })) << "the failure panel is centred on the whole screen";
    framesDrawn(*window);
    takeScreenshot(*window, "player_fullscreen_failed");

    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_EQ(state->controls()->tapFeedbackIcon(), "");
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(state->controls()->isVideoFullscreen());
    EXPECT_TRUE(eventually([&] { return !(window->windowStates() & Qt::WindowFullScreen); }));
}
