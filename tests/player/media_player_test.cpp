#include "fakes/static_media_server.h"
#include "player/media_player.h"
#include "player/test_media.h"
#include "support/eventually.h"

#include <QCoroTask>
#include <QDir>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace mirelo;
using namespace std::chrono_literals;
using mirelo::test::eventually;
using mirelo::test::TestMedia;
using State = MediaPlayer::State;

namespace {

// Functional limits only: generous enough for a loaded machine, never a speed requirement.
constexpr auto startLimit = 10s;

MediaPlayerTuning silentTuning() {
    MediaPlayerTuning tuning;
    tuning.audioOutput = QStringLiteral("null");
    return tuning;
}

class MediaPlayerTest : public ::testing::Test {
protected:
    MediaPlayer player{silentTuning()};

    // Opens and waits until the player really plays and its position has moved past `after`.
    void openAndPlay(const MediaOpenRequest& request, std::chrono::milliseconds after = 300ms) {
        auto moved = player.waitForPosition([after](auto p) { return p > after; }, startLimit);
        player.open(request);
        ASSERT_TRUE(QCoro::waitFor(moved)) << player.lastError().toStdString();
        ASSERT_EQ(player.state(), State::playing);
    }

    bool reachState(State wanted, std::chrono::milliseconds limit = startLimit) {
        if (player.state() == wanted) {
            return true;
        }
        return QCoro::waitFor(
            player.waitForState([wanted](State state) { return state == wanted; }, limit));
    }
};

int threadsOfThisProcess() {
    return static_cast<int>(QDir(QStringLiteral("/proc/self/task"))
                                .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                                .size());
}

MediaOpenRequest request(const QString& address, std::chrono::milliseconds start = 0ms,
                         bool paused = false) {
    return MediaOpenRequest{address, {}, start, paused};
}

} // namespace

TEST_F(MediaPlayerTest, PlaysWithoutViewAndReportsWhatItPlays) {
    openAndPlay(request(TestMedia::files().videoWithAudio), 1s);
    EXPECT_NEAR(player.durationMs(), 10000, 100);
    EXPECT_EQ(player.videoWidth(), 640);
    EXPECT_EQ(player.videoHeight(), 360);
    ASSERT_EQ(player.audioTracks().size(), 1);
    EXPECT_TRUE(player.audioTracks()[0].selected);
    EXPECT_FALSE(player.audioTracks()[0].external);
    EXPECT_DOUBLE_EQ(player.rate(), 1.0);
    EXPECT_TRUE(player.lastError().isEmpty());
}

TEST_F(MediaPlayerTest, StartsAtTheRequestedPositionWithoutPlayingTheBeginning) {
    QList<std::chrono::milliseconds> reported;
    QObject::connect(&player, &MediaPlayer::positionChanged,
                     [&](std::chrono::milliseconds p) { reported.append(p); });
    openAndPlay(request(TestMedia::files().videoWithAudio, 6s), 6300ms);
    for (const auto p : reported) {
        EXPECT_TRUE(p == 0ms || p >= 5900ms) << p.count();
    }
}

TEST_F(MediaPlayerTest, OpenedPausedStaysPausedUntilPlay) {
    auto paused = player.waitForState([](State s) { return s == State::paused; }, startLimit);
    player.open(request(TestMedia::files().videoWithAudio, 2s, true));
    ASSERT_TRUE(QCoro::waitFor(paused));
    EXPECT_FALSE(QCoro::waitFor(player.waitForPosition([](auto p) { return p > 2500ms; }, 1500ms)));
    EXPECT_EQ(player.state(), State::paused);
    EXPECT_NEAR(player.positionMs(), 2000, 100);
    EXPECT_EQ(player.videoHeight(), 360);

    auto moved = player.waitForPosition([](auto p) { return p > 2500ms; }, startLimit);
    player.play();
    EXPECT_TRUE(QCoro::waitFor(moved));
    EXPECT_EQ(player.state(), State::playing);
}

// Play or pause asked right after opening, before the media is loaded, is what counts.
TEST_F(MediaPlayerTest, PlayOrPauseAskedWhileOpeningWins) {
    struct Case {
        bool openPaused;
        bool thenPlay;
        State expected;
    };
    for (const Case& c : {Case{true, true, State::playing}, Case{false, false, State::paused}}) {
        SCOPED_TRACE(c.thenPlay ? "opened paused, then play" : "opened playing, then pause");
        player.open(request(TestMedia::files().videoWithAudio, 1s, c.openPaused));
        c.thenPlay ? player.play() : player.pause();
        ASSERT_TRUE(reachState(c.expected));
        const bool moved = QCoro::waitFor(
            player.waitForPosition([](auto p) { return p > 1600ms; }, c.thenPlay ? 10s : 1500ms));
        EXPECT_EQ(moved, c.thenPlay);
        EXPECT_EQ(player.state(), c.expected);
    }
}

TEST_F(MediaPlayerTest, SeekLandsOnTheTargetPlayingOrPaused) {
    openAndPlay(request(TestMedia::files().videoWithAudio));
    struct Case {
        std::chrono::milliseconds target;
        bool paused;
    };
    for (const Case& c : {Case{7s, false}, Case{3500ms, true}, Case{8200ms, true}}) {
        if (c.paused) {
            player.pause();
            ASSERT_TRUE(reachState(State::paused));
        }
        EXPECT_TRUE(QCoro::waitFor(player.seek(c.target))) << c.target.count();
        EXPECT_NEAR(player.positionMs(), c.target.count(), 500) << c.target.count();
        EXPECT_EQ(player.state(), c.paused ? State::paused : State::playing);
    }
}

TEST_F(MediaPlayerTest, SeekWithNothingOpenGivesFalse) {
    EXPECT_FALSE(QCoro::waitFor(player.seek(2s)));
}

TEST_F(MediaPlayerTest, RateAndVolumeAreAppliedWithinTheirBounds) {
    openAndPlay(request(TestMedia::files().videoWithAudio));
    QSignalSpy rates(&player, &MediaPlayer::rateChanged);
    player.setRate(1.5);
    ASSERT_TRUE(eventually([&] { return rates.count() > 0; }, 5s));
    EXPECT_DOUBLE_EQ(player.rate(), 1.5);

    struct Case {
        double asked;
        double applied;
    };
    for (const Case& c : {Case{35, 35}, Case{250, 100}, Case{-5, 0}, Case{80, 80}}) {
        QSignalSpy volumes(&player, &MediaPlayer::volumeChanged);
        player.setVolume(c.asked);
        ASSERT_TRUE(eventually([&] { return volumes.count() > 0; }, 5s)) << c.asked;
        EXPECT_DOUBLE_EQ(player.volume(), c.applied) << c.asked;
    }
    EXPECT_EQ(player.state(), State::playing);
}

// The player opens the video alone, paused, and adds the separate audio either at once (while
// the file is still loading) or once it is loaded; both must end with that track playing.
TEST_F(MediaPlayerTest, ExternalAudioTrackIsAddedToVideoOnlyMedia) {
    const TestMedia& media = TestMedia::files();
    for (const bool afterLoad : {false, true}) {
        SCOPED_TRACE(afterLoad ? "added after loading" : "added while loading");
        auto loaded = player.waitForState([](State s) { return s == State::paused; }, startLimit);
        player.open(request(media.videoOnly, 1s, true));
        if (afterLoad) {
            ASSERT_TRUE(QCoro::waitFor(loaded));
        }
        EXPECT_TRUE(QCoro::waitFor(
            player.addExternalAudioTrack(media.audioOnly, QStringLiteral("YouTube audio 140"))));
        ASSERT_TRUE(reachState(State::paused));
        ASSERT_EQ(player.audioTracks().size(), 1);
        const MediaAudioTrack track = player.audioTracks()[0];
        EXPECT_EQ(track.title, QStringLiteral("YouTube audio 140"));
        EXPECT_EQ(track.language, QStringLiteral("und"));
        EXPECT_TRUE(track.external);
        EXPECT_TRUE(track.selected);
        EXPECT_EQ(track.externalAddress, media.audioOnly);
        EXPECT_TRUE(player.videoHeight() == 720 ||
                    QCoro::waitFor(player.waitForVideoHeight([](int h) { return h == 720; }, 10s)));

        auto moved = player.waitForPosition([](auto p) { return p > 1500ms; }, startLimit);
        player.play();
        EXPECT_TRUE(QCoro::waitFor(moved));
        EXPECT_EQ(player.state(), State::playing);
    }
}

TEST_F(MediaPlayerTest, ExternalAudioTrackWithNothingOpenOrReplacedGivesFalse) {
    EXPECT_FALSE(QCoro::waitFor(
        player.addExternalAudioTrack(TestMedia::files().audioOnly, QStringLiteral("audio"))));

    player.open(request(TestMedia::files().videoOnly, 0ms, true));
    auto dropped =
        player.addExternalAudioTrack(TestMedia::files().audioOnly, QStringLiteral("audio"));
    player.open(request(TestMedia::files().videoWithAudio, 0ms, true));
    EXPECT_FALSE(QCoro::waitFor(dropped));
    ASSERT_TRUE(reachState(State::paused));
    EXPECT_TRUE(player.videoHeight() == 360 ||
                QCoro::waitFor(player.waitForVideoHeight([](int h) { return h == 360; }, 10s)));
    EXPECT_TRUE(player.audioTracks().isEmpty() || !player.audioTracks()[0].external);
}

TEST_F(MediaPlayerTest, ALaterOpeningReplacesOneStillLoading) {
    QSignalSpy failures(&player, &MediaPlayer::loadFailed);
    player.open(request(TestMedia::files().videoWithAudio));
    openAndPlay(request(TestMedia::files().videoOnly, 2s), 2500ms);
    EXPECT_EQ(player.videoHeight(), 720);
    EXPECT_TRUE(player.audioTracks().isEmpty());
    EXPECT_EQ(failures.count(), 0);
}

// An opening made ahead of its page waits paused at the start; the page's opening keeps it only
// when it asks for the same media from the same start, and replaces it otherwise.
TEST(MediaPlayerAhead, KeptOnlyByAnOpeningOfTheSameMedia) {
    const QString media = TestMedia::files().videoWithAudio;
    const struct {
        const char* name;
        MediaOpenRequest pageOpening;
        bool kept;
        int height;
    } cases[] = {
        {"same media", request(media), true, 360},
        {"same media from elsewhere", request(media, 2s), false, 360},
        {"another media", request(TestMedia::files().videoOnly), false, 720},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MediaPlayer player(silentTuning());
        player.openAhead(request(media));
        ASSERT_TRUE(QCoro::waitFor(player.waitForDuration([](auto d) { return d > 0ms; }, 10s)))
            << player.lastError().toStdString();
        EXPECT_TRUE(
            player.state() == State::paused ||
            QCoro::waitFor(player.waitForState([](State s) { return s == State::paused; }, 5s)));
        EXPECT_EQ(player.position(), 0ms);

        auto moved = player.waitForPosition(
            [start = c.pageOpening.start](auto p) { return p > start + 300ms; }, startLimit);
        player.open(c.pageOpening);
        EXPECT_EQ(player.duration() > 0ms, c.kept);
        ASSERT_TRUE(QCoro::waitFor(moved)) << player.lastError().toStdString();
        EXPECT_EQ(player.state(), State::playing);
        EXPECT_EQ(player.videoHeight(), c.height);
    }
}

// The switch to separate video and audio at the current position, as a page does it: open
// paused, add the audio, set the rate and play at once, then wait for the new height.
TEST_F(MediaPlayerTest, SwitchesToAnotherMediaAtTheSamePosition) {
    const TestMedia& media = TestMedia::files();
    openAndPlay(request(media.videoWithAudio), 1500ms);
    const std::chrono::milliseconds taken = player.position();
    ASSERT_EQ(player.videoHeight(), 360);

    player.open(request(media.videoOnly, taken, true));
    EXPECT_EQ(player.position(), taken);
    EXPECT_EQ(player.durationMs(), 0);
    EXPECT_EQ(player.videoHeight(), 0);
    auto height = player.waitForVideoHeight([](int h) { return h >= 720; }, startLimit);
    auto audio = player.addExternalAudioTrack(media.audioOnly, QStringLiteral("YouTube audio 251"));
    player.setRate(1.25);
    player.play();

    EXPECT_TRUE(QCoro::waitFor(height));
    EXPECT_TRUE(QCoro::waitFor(audio));
    ASSERT_TRUE(reachState(State::playing));
    EXPECT_TRUE(eventually([&] { return player.videoWidth() == 1280; }, 5s));
    EXPECT_GE(player.position(), taken - 100ms);
    EXPECT_LT(player.position(), taken + 3s);
    EXPECT_TRUE(eventually([&] { return player.rate() == 1.25; }, 5s));
    ASSERT_EQ(player.audioTracks().size(), 1);
    EXPECT_TRUE(player.audioTracks()[0].selected);
}

TEST_F(MediaPlayerTest, EndOfMediaIsReported) {
    auto ended = player.waitForState([](State s) { return s == State::ended; }, startLimit);
    player.open(request(TestMedia::files().videoWithAudio, 9s));
    EXPECT_TRUE(QCoro::waitFor(ended));
    EXPECT_GT(player.positionMs(), 9000);
}

// Each wait gives true when its event comes and false at its limit.
TEST_F(MediaPlayerTest, WaitsPassOnTheirEventAndFailAtTheirLimit) {
    using Wait =
        std::function<QCoro::Task<bool>(MediaPlayer&, bool possible, std::chrono::milliseconds)>;
    const std::pair<const char*, Wait> waits[] = {
        {"position",
         [](MediaPlayer& p, bool possible, auto limit) {
             return p.waitForPosition([possible](auto v) { return possible ? v > 200ms : v > 1h; },
                                      limit);
         }},
        {"duration",
         [](MediaPlayer& p, bool possible, auto limit) {
             return p.waitForDuration([possible](auto v) { return possible ? v > 9s : v > 1h; },
                                      limit);
         }},
        {"height",
         [](MediaPlayer& p, bool possible, auto limit) {
             return p.waitForVideoHeight(
                 [possible](int h) { return possible ? h == 360 : h == 4320; }, limit);
         }},
    };
    for (const auto& [name, wait] : waits) {
        SCOPED_TRACE(name);
        MediaPlayer fresh(silentTuning());
        auto passes = wait(fresh, true, startLimit);
        auto fails = wait(fresh, false, 300ms);
        fresh.open(request(TestMedia::files().videoWithAudio));
        EXPECT_TRUE(QCoro::waitFor(passes));
        EXPECT_FALSE(QCoro::waitFor(fails));
    }
}

TEST_F(MediaPlayerTest, DestroyingThePlayerEndsItsWaitsWithFalse) {
    auto player = std::make_unique<MediaPlayer>(silentTuning());
    auto opened = player->waitForPosition([](auto p) { return p > 300ms; }, startLimit);
    player->open(request(TestMedia::files().videoWithAudio));
    ASSERT_TRUE(QCoro::waitFor(opened));

    auto position = player->waitForPosition([](auto p) { return p > 1h; }, 60s);
    auto height = player->waitForVideoHeight([](int h) { return h == 4320; }, 60s);
    auto seek = player->seek(5s);
    auto track = player->addExternalAudioTrack(TestMedia::files().audioOnly, "audio");
    player.reset();
    EXPECT_FALSE(QCoro::waitFor(position));
    EXPECT_FALSE(QCoro::waitFor(height));
    EXPECT_FALSE(QCoro::waitFor(seek));
    EXPECT_FALSE(QCoro::waitFor(track));
}

TEST_F(MediaPlayerTest, DestroyingThePlayerEndsTheEngineThreads) {
    const int before = threadsOfThisProcess();
    {
        MediaPlayer playing(silentTuning());
        auto moved = playing.waitForPosition([](auto p) { return p > 500ms; }, startLimit);
        playing.open(request(TestMedia::files().videoWithAudio));
        ASSERT_TRUE(QCoro::waitFor(moved));
        EXPECT_GT(threadsOfThisProcess(), before);
    }
    EXPECT_TRUE(eventually([&] { return threadsOfThisProcess() <= before; }, 5s))
        << threadsOfThisProcess() << " threads, " << before << " before";
}

TEST_F(MediaPlayerTest, HttpMediaIsOpenedWithTheGivenHeaderFields) {
    test::StaticMediaServer server;
    server.serve("/videoplayback", TestMedia::files().videoWithAudio);
    MediaOpenRequest opening = request(server.address("/videoplayback"));
    opening.headers = {{"User-Agent", "Mozilla/5.0 (Mirelo test)"},
                       {"Referer", "https://www.youtube.com/"},
                       {"X-Split", "a\r\nX-Injected: 1"}};
    openAndPlay(opening);
    ASSERT_FALSE(server.requests().isEmpty());
    for (const auto& seen : server.requests()) {
        EXPECT_EQ(seen.path, "/videoplayback");
        EXPECT_EQ(seen.headers.value("user-agent"), "Mozilla/5.0 (Mirelo test)");
        EXPECT_EQ(seen.headers.value("referer"), "https://www.youtube.com/");
        EXPECT_FALSE(seen.headers.contains("x-split"));
        EXPECT_FALSE(seen.headers.contains("x-injected"));
    }
    EXPECT_EQ(player.videoHeight(), 360);
}

TEST_F(MediaPlayerTest, AddressesThatCannotBePlayedEndIdleWithAnError) {
    test::StaticMediaServer server;
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    const QString refused = QStringLiteral("http://127.0.0.1:%1/v.mp4").arg(closed.serverPort());
    closed.close();
    const std::pair<const char*, QString> addresses[] = {
        {"missing file", QStringLiteral("/nonexistent/folder/video.mp4")},
        {"HTTP 404", server.address("/missing")},
        {"connection refused", refused},
    };
    for (const auto& [name, address] : addresses) {
        SCOPED_TRACE(name);
        QSignalSpy failures(&player, &MediaPlayer::loadFailed);
        player.open(request(address));
        ASSERT_TRUE(eventually([&] { return failures.count() > 0; }, 10s));
        EXPECT_EQ(player.state(), State::idle);
        EXPECT_FALSE(player.lastError().isEmpty());
    }
    // The player is still usable afterwards.
    openAndPlay(request(TestMedia::files().videoWithAudio));
    EXPECT_TRUE(player.lastError().isEmpty());
}
