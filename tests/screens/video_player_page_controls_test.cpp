#include "player/screen_awake_inhibitor.h"
#include "screens/player_page_fixture.h"
#include "support/qt_printers.h"

#include <QDBusConnection>
#include <QSignalSpy>
#include <QThread>
#include <cmath>
#include <gtest/gtest.h>

using namespace mirelo;
using namespace mirelo::test;
using namespace std::chrono_literals;

namespace {

class VideoPlayerPageControlsTest : public ::testing::Test, public PlayerPageFixture {
protected:
    VideoPlayerPageControlsTest() { settings.setDefaultResolution(360); }

    // A loaded page, paused at `at`.
    std::unique_ptr<VideoPlayerPageState> pausedAt(std::chrono::milliseconds at) {
        auto page = openLoaded(video());
        EXPECT_EQ(page->errorMessage(), "");
        page->player()->pause();
        EXPECT_TRUE(eventually([&] { return page->player()->duration() > 0ms; }));
        EXPECT_TRUE(QCoro::waitFor(page->player()->seek(at)));
        return page;
    }

    // The failed form of the page: nothing to play at all.
    std::unique_ptr<VideoPlayerPageState> openFailed() {
        serveMuxedStream(FakeAnswer::json("{}", 500));
        scriptExtraction({{"exitCode", 1}});
        auto page = openLoaded(video());
        EXPECT_FALSE(page->errorMessage().isEmpty());
        return page;
    }

    QStringList keyLines() const { return log.lines().filter("[FULLSCREEN-KEYS]"); }

    Log::Capture log;
};

// The test media lasts ten seconds.
TEST_F(VideoPlayerPageControlsTest, RelativeSeeksStayInsideTheVideoAndCountAsSaved) {
    struct Case {
        std::chrono::milliseconds from;
        int seconds;
        std::chrono::milliseconds expected;
    };
    auto page = pausedAt(0ms);
    const std::chrono::milliseconds end = page->player()->duration();
    ASSERT_GT(end, 9s);
    for (const Case& c :
         {Case{4s, -10, 0ms}, Case{3s, 2, 5s}, Case{end - 5s, 10, end}, Case{6s, -3, 3s}}) {
        SCOPED_TRACE(c.from.count());
        ASSERT_TRUE(QCoro::waitFor(page->player()->seek(c.from)));
        QCoro::waitFor(page->controls()->_seekRelative(c.seconds));
        EXPECT_EQ(page->position(), c.expected);
        EXPECT_EQ(page->lastSavedPosition(), c.expected);
        EXPECT_LE(std::abs((page->player()->position() - c.expected).count()), 300)
            << page->player()->position().count();
    }
}

TEST_F(VideoPlayerPageControlsTest, RestartGoesBackToTheStartAndForgetsTheStoredPosition) {
    auto page = pausedAt(7s);
    library.savePlaybackPosition(video().id, 30s, 60s);
    ASSERT_TRUE(library.getPlaybackPosition(video().id));

    QCoro::waitFor(page->controls()->_restartVideo());

    EXPECT_EQ(page->position(), 0ms);
    EXPECT_EQ(page->lastSavedPosition(), 0ms);
    EXPECT_EQ(library.getPlaybackPosition(video().id), std::nullopt);
    EXPECT_LE(page->player()->position(), 300ms);
    EXPECT_FALSE(page->player()->isPlaying()) << "a paused video stays paused";
}

TEST_F(VideoPlayerPageControlsTest, VolumeStepsAreHeldWithinTheEnginesScale) {
    struct Case {
        double from;
        double delta;
        double expected;
        const char* icon;
    };
    auto page = pausedAt(1s);
    for (const Case& c :
         {Case{98, 5, 100, "volumeUp"}, Case{3, -5, 0, "volumeOff"}, Case{50, -5, 45, "volumeDown"},
          Case{0, 5, 5, "volumeUp"}, Case{100, 5, 100, "volumeUp"}}) {
        SCOPED_TRACE(c.from);
        page->player()->setVolume(c.from);
        ASSERT_TRUE(eventually([&] { return page->player()->volume() == c.from; }));
        QCoro::waitFor(page->controls()->_adjustVolume(c.delta));
        EXPECT_EQ(page->player()->volume(), c.expected);
        EXPECT_EQ(page->controls()->tapFeedbackIcon(), c.icon);
        EXPECT_EQ(keyLines().last(),
                  QStringLiteral("[FULLSCREEN-KEYS] volume=%1%").arg(int(c.expected)));
    }
}

TEST_F(VideoPlayerPageControlsTest, RatesRoundToTheNearestTwentiethWithinHalfAndDouble) {
    struct Case {
        double rate;
        double rounded;
    };
    for (const Case& c : {Case{1.125, 1.15}, Case{0.49, 0.5}, Case{1.0, 1.0}, Case{1.174, 1.15},
                          Case{1.176, 1.2}, Case{0.0, 0.5}, Case{9.0, 2.0}, Case{2.024, 2.0},
                          Case{-3.0, 0.5}, Case{std::nan(""), 1.0}}) {
        SCOPED_TRACE(c.rate);
        EXPECT_DOUBLE_EQ(VideoPlayerControlsState::_roundRate(c.rate), c.rounded);
    }
}

TEST_F(VideoPlayerPageControlsTest, SpeedButtonsStepByAFiftiethAndStopAtTheEnds) {
    auto page = pausedAt(1s);
    QSignalSpy changes(page->controls(), &VideoPlayerControlsState::playbackRateChanged);
    for (int press = 0; press < 7; ++press) {
        QCoro::waitFor(page->controls()->_adjustPlaybackRate(-0.05));
    }
    EXPECT_DOUBLE_EQ(page->controls()->playbackRate(), 0.65);
    EXPECT_DOUBLE_EQ(page->player()->rate(), 0.65);
    EXPECT_EQ(changes.count(), 7);

    QCoro::waitFor(page->controls()->_setPlaybackRate(0.5));
    QCoro::waitFor(page->controls()->_adjustPlaybackRate(-0.05));
    EXPECT_DOUBLE_EQ(page->controls()->playbackRate(), 0.5);
    QCoro::waitFor(page->controls()->_setPlaybackRate(2.0));
    QCoro::waitFor(page->controls()->_adjustPlaybackRate(0.05));
    EXPECT_DOUBLE_EQ(page->controls()->playbackRate(), 2.0);
    EXPECT_DOUBLE_EQ(page->player()->rate(), 2.0);

    // The slider: the value is the page's at once, the engine follows.
    page->controls()->dragPlaybackRate(1.337);
    EXPECT_DOUBLE_EQ(page->controls()->playbackRate(), 1.35);
    EXPECT_TRUE(eventually([&] { return page->player()->rate() == 1.35; }));
}

TEST_F(VideoPlayerPageControlsTest, RatesOutsideTheOfferedRangeAreHeldWithinIt) {
    auto page = pausedAt(1s);
    QCoro::waitFor(page->controls()->_setPlaybackRate(0));
    EXPECT_DOUBLE_EQ(page->controls()->playbackRate(), 0.5);
    QCoro::waitFor(page->controls()->_setPlaybackRate(9));
    EXPECT_DOUBLE_EQ(page->controls()->playbackRate(), 2.0);
    EXPECT_DOUBLE_EQ(page->player()->rate(), 2.0);
}

TEST_F(VideoPlayerPageControlsTest, TheChosenRateIsAppliedAgainAfterEveryOpening) {
    auto page = pausedAt(1s);
    QCoro::waitFor(page->controls()->_setPlaybackRate(1.5));
    QSignalSpy loading(page.get(), &VideoPlayerPageState::isLoadingChanged);
    page->retry();
    ASSERT_TRUE(eventually([&] { return loading.count() >= 2 && !page->isLoading(); }, 15s));
    EXPECT_TRUE(eventually([&] { return page->player()->rate() == 1.5; }));
    EXPECT_DOUBLE_EQ(page->controls()->playbackRate(), 1.5);
}

TEST_F(VideoPlayerPageControlsTest, ANewFeedbackReplacesTheIconAndRestartsItsHalfSecond) {
    auto page = pausedAt(1s);
    QSignalSpy changes(page->controls(), &VideoPlayerControlsState::tapFeedbackIconChanged);
    page->controls()->_showTapFeedback("play");
    // Time passes without the event loop, so that the first half second cannot end meanwhile.
    QThread::msleep(300);
    EXPECT_LT(page->controls()->tapFeedbackTimer().remainingTime(), 250);
    EXPECT_EQ(page->controls()->tapFeedbackIcon(), "play");
    page->controls()->_showTapFeedback("pause");
    EXPECT_EQ(page->controls()->tapFeedbackIcon(), "pause");
    EXPECT_GT(page->controls()->tapFeedbackTimer().remainingTime(), 400)
        << "the 500 ms start again";
    ASSERT_TRUE(eventually([&] { return page->controls()->tapFeedbackIcon().isEmpty(); }, 2s));
    EXPECT_EQ(changes.count(), 3) << "play, pause, then cleared once";
}

TEST_F(VideoPlayerPageControlsTest, PlayAndPauseFlashTheirIconAndKeepTheDisplayAwakeOnlyPlaying) {
    auto page = openLoaded(video());
    ASSERT_TRUE(eventually([&] { return page->player()->isPlaying(); }));
    EXPECT_TRUE(page->controls()->keepsDisplayAwake());

    page->controls()->_togglePlayPause();
    EXPECT_EQ(page->controls()->tapFeedbackIcon(), "pause");
    ASSERT_TRUE(eventually([&] { return !page->player()->isPlaying(); }));
    EXPECT_FALSE(page->controls()->keepsDisplayAwake());

    page->controls()->_togglePlayPause();
    EXPECT_EQ(page->controls()->tapFeedbackIcon(), "play");
    ASSERT_TRUE(eventually([&] { return page->player()->isPlaying(); }));
    EXPECT_TRUE(page->controls()->keepsDisplayAwake());
}

TEST_F(VideoPlayerPageControlsTest, FullScreenKeysActOnlyInFullScreen) {
    auto page = pausedAt(5s);
    EXPECT_FALSE(page->controls()->handleVideoKey(Qt::Key_Right)) << "not in full screen";
    EXPECT_TRUE(keyLines().isEmpty());

    EXPECT_TRUE(page->controls()->handleVideoKey(Qt::Key_F));
    ASSERT_TRUE(page->controls()->isVideoFullscreen());
    EXPECT_TRUE(page->controls()->handleVideoKey(Qt::Key_Right));
    ASSERT_TRUE(eventually([&] { return keyLines().size() == 1; }));
    EXPECT_EQ(page->position(), page->player()->duration()) << "5 s before the end";
    EXPECT_EQ(page->controls()->tapFeedbackIcon(), "forward10");
    EXPECT_TRUE(page->controls()->handleVideoKey(Qt::Key_Left));
    ASSERT_TRUE(eventually([&] { return keyLines().size() == 2; }));
    EXPECT_EQ(page->controls()->tapFeedbackIcon(), "replay10");
    page->player()->setVolume(50);
    ASSERT_TRUE(eventually([&] { return page->player()->volume() == 50; }));
    EXPECT_TRUE(page->controls()->handleVideoKey(Qt::Key_Up));
    ASSERT_TRUE(eventually([&] { return keyLines().size() == 3; }));
    EXPECT_TRUE(page->controls()->handleVideoKey(Qt::Key_Down));
    ASSERT_TRUE(eventually([&] { return keyLines().size() == 4; }));
    EXPECT_EQ(keyLines(),
              (QStringList{"[FULLSCREEN-KEYS] seek +10s", "[FULLSCREEN-KEYS] seek -10s",
                           "[FULLSCREEN-KEYS] volume=55%", "[FULLSCREEN-KEYS] volume=50%"}));

    EXPECT_TRUE(page->controls()->handleVideoKey(Qt::Key_Space));
    EXPECT_TRUE(eventually([&] { return page->player()->isPlaying(); }));
    EXPECT_TRUE(page->controls()->handleVideoKey(Qt::Key_Escape));
    EXPECT_FALSE(page->controls()->isVideoFullscreen());
    EXPECT_FALSE(page->controls()->handleVideoKey(Qt::Key_Escape))
        << "outside full screen it is not ours";
}

TEST_F(VideoPlayerPageControlsTest, SpaceDoesNothingWhileLoadingOrAfterAFailure) {
    auto failed = openFailed();
    failed->controls()->toggleFullscreen();
    failed->controls()->handleVideoKey(Qt::Key_Space);
    EXPECT_EQ(failed->controls()->tapFeedbackIcon(), "");
    EXPECT_EQ(failed->player()->state(), MediaPlayer::State::idle);

    serveMuxedStream();
    failed->retry();
    ASSERT_TRUE(failed->isLoading());
    failed->controls()->handleVideoKey(Qt::Key_Space);
    EXPECT_EQ(failed->controls()->tapFeedbackIcon(), "");
    ASSERT_TRUE(eventually([&] { return !failed->isLoading(); }, 15s));
    EXPECT_TRUE(eventually([&] { return failed->player()->isPlaying(); }))
        << "the press while loading did not pause what the load started";
}

} // namespace

namespace mirelo::test {

// A screen saver of our own on the session bus, answering as the desktop's does.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    QStringList calls;

public slots:
    uint Inhibit(const QString& application, const QString& reason) {
        calls << QStringLiteral("Inhibit %1: %2").arg(application, reason);
        return 41 + uint(calls.size());
    }
    void UnInhibit(uint cookie) { calls << QStringLiteral("UnInhibit %1").arg(cookie); }
};

TEST(ScreenAwakeInhibitorTest, AsksTheScreenSaverAndGivesItsCookieBack) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.isConnected()) << "run under scripts/test-session.sh";
    FakeScreenSaver saver;
    ASSERT_TRUE(bus.registerObject("/org/freedesktop/ScreenSaver", &saver,
                                   QDBusConnection::ExportAllSlots));
    const ScreenSaverAddress address{bus.baseService(), "/org/freedesktop/ScreenSaver",
                                     "org.freedesktop.ScreenSaver"};
    {
        ScreenAwakeInhibitor inhibitor(address);
        QSignalSpy applied(&inhibitor, &ScreenAwakeInhibitor::applied);
        inhibitor.setInhibited(true);
        inhibitor.setInhibited(true);
        ASSERT_TRUE(eventually([&] { return applied.count() == 1; }));
        inhibitor.setInhibited(false);
        ASSERT_TRUE(eventually([&] { return saver.calls.size() == 2; }));
        // Asked and released before the answer came: the cookie is still given back.
        inhibitor.setInhibited(true);
        inhibitor.setInhibited(false);
        ASSERT_TRUE(eventually([&] { return saver.calls.size() == 4; }));
        inhibitor.setInhibited(true);
        ASSERT_TRUE(eventually([&] { return applied.count() == 4; }));
    }
    // Destroyed while inhibiting.
    ASSERT_TRUE(eventually([&] { return saver.calls.size() == 6; }));
    EXPECT_EQ(saver.calls, (QStringList{"Inhibit Mirelo: Lecture d’une vidéo", "UnInhibit 42",
                                        "Inhibit Mirelo: Lecture d’une vidéo", "UnInhibit 44",
                                        "Inhibit Mirelo: Lecture d’une vidéo", "UnInhibit 46"}));
    bus.unregisterObject("/org/freedesktop/ScreenSaver");
}

} // namespace mirelo::test

#include "video_player_page_controls_test.moc"
