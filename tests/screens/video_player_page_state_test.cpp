#include "head_start_opener.h"
#include "player/video_head_start.h"
#include "screens/player_page_fixture.h"
#include "support/qt_printers.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace mirelo;
using namespace mirelo::test;
using namespace std::chrono_literals;

namespace {

const QString loadFailure = QStringLiteral("Impossible de charger cette vidéo.\nEssaie une autre "
                                           "vidéo ou réessaie dans quelques instants.");

class VideoPlayerPageTest : public ::testing::Test, public PlayerPageFixture {
protected:
    VideoPlayerPageTest() {
        snacksShown = std::make_unique<QSignalSpy>(&snacks, &SnackMessageService::shown);
    }

    static bool playsPast(VideoPlayerPageState& page, std::chrono::milliseconds position) {
        return eventually([&] { return page.player()->position() > position; }, 15s);
    }

    QStringList snackTexts() const {
        QStringList texts;
        for (const QList<QVariant>& shown : *snacksShown) {
            texts << shown.at(0).toString();
        }
        return texts;
    }

    // The position of the last "bascule" line, in milliseconds.
    static std::optional<qint64> switchPosition(const Log::Capture& log) {
        for (const QString& line : log.lines()) {
            static const QString prefix =
                QStringLiteral("[HD-WINDOWS][17.19] bascule vers HD bufferisée à ");
            if (line.startsWith(prefix)) {
                return line.mid(prefix.size()).section(QLatin1Char(' '), 0, 0).toLongLong();
            }
        }
        return std::nullopt;
    }

    std::unique_ptr<QSignalSpy> snacksShown;
    Log::Capture log;
};

} // namespace

TEST_F(VideoPlayerPageTest, StartsOn360pThenSwitchesToHdWhereItWasAndPlaysOn) {
    offerHdPair(720, 1280, Json::array(), Download{60, 20});
    auto page = openLoaded(video());

    EXPECT_FALSE(page->isLoading());
    EXPECT_EQ(page->errorMessage(), "");
    EXPECT_EQ(page->qualityLabel(), "360p");
    EXPECT_TRUE(page->streamModeLabel().startsWith("Lecture"))
        << page->streamModeLabel().toStdString();
    ASSERT_TRUE(eventually([&] { return page->player()->videoHeight() == 360; }));
    EXPECT_EQ(library.watchCounts().value("vidPlayer01"), 1);

    ASSERT_TRUE(eventually([&] { return page->hdActive(); }, 30s))
        << page->streamModeLabel().toStdString();
    EXPECT_EQ(page->qualityLabel(), "720p");
    EXPECT_EQ(page->streamModeLabel(), "1280x720 • streaming progressif • mp4a.40.2");
    EXPECT_EQ(page->player()->videoHeight(), 720);
    EXPECT_TRUE(log.lines().contains(
        "[HD-WINDOWS][17.19] buffer suffisant: video=" +
        QString::number(QFileInfo(TestMedia::files().videoOnly).size()) + "/" +
        QString::number(QFileInfo(TestMedia::files().videoOnly).size()) + " ≈10s audio=true"))
        << log.lines().join('\n').toStdString();
    const std::optional<qint64> leftAt = switchPosition(log);
    ASSERT_TRUE(leftAt);
    EXPECT_LE(std::abs(page->player()->position().count() - *leftAt), 1000)
        << page->player()->position().count() << " vs " << *leftAt;
    const auto afterSwitch = page->player()->position();
    EXPECT_TRUE(playsPast(*page, afterSwitch + 500ms));
    EXPECT_TRUE(page->player()->isPlaying());
    EXPECT_EQ(library.watchCounts().value("vidPlayer01"), 1);
}

TEST_F(VideoPlayerPageTest, TheChosen360pNeverAsksForHd) {
    settings.setDefaultResolution(360);
    auto page = openLoaded(video());

    EXPECT_EQ(page->qualityLabel(), "360p");
    EXPECT_EQ(page->streamModeLabel(), "Qualité choisie");
    EXPECT_TRUE(playsPast(*page, 500ms));
    EXPECT_EQ(extractions(), 0);
    EXPECT_FALSE(page->hdActive());
}

// `mirelo --play` finds the 360p address and opens it in a player before its page exists, both on
// a thread of their own, and hands the player over to the page's thread: the page of that video
// plays in that player without asking for the address again; a page of another video takes the
// player but asks for its own address and plays that.
TEST_F(VideoPlayerPageTest, TakesTheStartMadeAheadOfItOnAnotherThread) {
    settings.setDefaultResolution(360);
    const QString address = media.address("/muxed.mp4");
    const auto reelRequests = [&] {
        return std::count_if(web.requests().cbegin(), web.requests().cend(),
                             [](const FakeRequest& request) { return request.path == reelPath; });
    };
    for (const QString& id : {QStringLiteral("vidPlayer01"), QStringLiteral("autreVideo1")}) {
        SCOPED_TRACE(id.toStdString());
        std::optional<QString> opened;
        std::unique_ptr<MediaPlayer> player;
        std::optional<QString> failure;
        HeadStartOpener opener(
            QStringLiteral("vidPlayer01"), endpointsOf(web), 10s, playerTuning,
            [&](QString at, std::unique_ptr<MediaPlayer> made) {
                EXPECT_EQ(made->thread(), QThread::currentThread());
                opened = std::move(at);
                player = std::move(made);
            },
            [&](const QString& reason) { failure = reason; });
        ASSERT_TRUE(eventually([&] { return opened || failure; }, 15s));
        ASSERT_EQ(opened, address) << failure.value_or(QString()).toStdString();
        const MediaPlayer* ahead = player.get();
        const auto asked = reelRequests();
        VideoHeadStart headStart;
        headStart.offer(QStringLiteral("vidPlayer01"), address, std::move(player));
        AppServiceSet withHeadStart = services();
        withHeadStart.headStart = &headStart;

        auto page = openLoaded(video(id), withHeadStart);
        EXPECT_EQ(page->player(), ahead);
        EXPECT_EQ(page->errorMessage(), "");
        EXPECT_TRUE(playsPast(*page, 500ms));
        EXPECT_EQ(page->player()->videoHeight(), 360);
        EXPECT_EQ(reelRequests() - asked, id == "vidPlayer01" ? 0 : 1);
    }
}

// Without an answer the opener makes no player and says why, and still hands over the
// description it was asked for; destroyed before the answers, it ends its thread and calls
// nothing.
TEST_F(VideoPlayerPageTest, StartMadeAheadWithoutAnAddress) {
    web.on(reelPath,
           FakeAnswer::json(R"({"playerResponse":{"playabilityStatus":{"status":"ERROR"}}})"));
    web.on(QStringLiteral("/youtubei/v1/player"),
           FakeAnswer::json(R"({"videoDetails":{"videoId":"vidPlayer01","title":"Mire décrite",)"
                            R"("author":"Chez Mamie","lengthSeconds":"10"}})"));
    std::optional<QString> failure;
    bool opened = false;
    std::optional<VideoItem> description;
    {
        HeadStartOpener opener(
            QStringLiteral("vidPlayer01"), endpointsOf(web), 10s, playerTuning,
            [&](QString, std::unique_ptr<MediaPlayer>) { opened = true; },
            [&](const QString& reason) { failure = reason; },
            [&](std::optional<VideoItem> video, const QString& why) {
                EXPECT_EQ(why, "");
                description = std::move(video);
            });
        ASSERT_TRUE(eventually([&] { return (opened || failure) && description; }, 15s));
    }
    EXPECT_FALSE(opened);
    EXPECT_FALSE(failure.value_or(QString()).isEmpty());
    EXPECT_EQ(description->title, "Mire décrite");
    EXPECT_EQ(description->author, "Chez Mamie");

    FakeAnswer late = FakeAnswer::json("{}");
    late.delay = 5s;
    web.on(reelPath, late);
    const qsizetype asked = web.requestCount(reelPath);
    {
        HeadStartOpener opener(
            QStringLiteral("vidPlayer01"), endpointsOf(web), 10s, playerTuning,
            [&](QString, std::unique_ptr<MediaPlayer>) { opened = true; },
            [&](const QString&) { opened = true; },
            [&](std::optional<VideoItem>, const QString&) { opened = true; });
        ASSERT_TRUE(eventually([&] { return web.requestCount(reelPath) > asked; }));
    }
    EXPECT_TRUE(staysFor([&] { return !opened; }, 200ms));
}

TEST_F(VideoPlayerPageTest, ResumesAStoredPositionOfFiveSecondsOrMore) {
    struct Case {
        std::chrono::milliseconds stored;
        bool resumes;
    };
    settings.setDefaultResolution(360);
    for (const Case& c : {Case{4s, false}, Case{6s, true}}) {
        SCOPED_TRACE(c.stored.count());
        store->setText("mirelo.positions.v1",
                       QStringLiteral(R"({"vidPlayer01":%1})").arg(c.stored.count()));
        library.initialize();
        snacksShown->clear();
        auto page = openLoaded(video());

        EXPECT_EQ(page->errorMessage(), "");
        const qint64 at = page->player()->position().count();
        if (c.resumes) {
            EXPECT_LE(std::abs(at - c.stored.count()), 2000) << at;
            EXPECT_EQ(snackTexts(), QStringList{"Reprise confirmée à 0:06"});
            EXPECT_EQ(snacksShown->first().at(1).value<std::chrono::milliseconds>(), 2000ms);
        } else {
            EXPECT_LT(at, 2000);
            EXPECT_TRUE(snackTexts().isEmpty());
        }
    }
}

// Positions as the player reports them, on a ten-minute video whose load failed (the player
// then reports none of its own).
TEST_F(VideoPlayerPageTest, PositionsAreSavedEveryFiveSecondsAndOnClosing) {
    serveMuxedStream(FakeAnswer::json("{}", 500));
    scriptExtraction({{"exitCode", 1}});
    VideoItem tenMinutes = video();
    tenMinutes.duration = 10min;
    const auto stored = [this] { return library.getPlaybackPosition("vidPlayer01"); };

    auto page = openLoaded(tenMinutes);
    page->_onPositionChanged(60s);
    EXPECT_EQ(stored(), 60s);
    page->_onPositionChanged(63s);
    EXPECT_EQ(stored(), 60s) << "less than 5 s from the last save";
    page->_onPositionChanged(65s);
    EXPECT_EQ(stored(), 65s);
    page->_onPositionChanged(300s);
    EXPECT_EQ(stored(), 300s) << "a jump is saved as soon as it is reported";
    page->_onPositionChanged(297s);
    EXPECT_EQ(stored(), 300s);

    struct Closing {
        std::chrono::milliseconds at;
        std::optional<std::chrono::milliseconds> stored;
    };
    for (const Closing& c : {Closing{180s, 180s}, Closing{590s, std::nullopt}, Closing{4s, 120s}}) {
        SCOPED_TRACE(c.at.count());
        library.savePlaybackPosition("vidPlayer01", 120s, 10min);
        auto closing = openLoaded(tenMinutes);
        closing->_onPositionChanged(c.at - 2s);
        closing->_onPositionChanged(c.at); // not saved yet: 2 s after the last save
        closing.reset();
        EXPECT_EQ(stored(), c.stored);
    }
}

TEST_F(VideoPlayerPageTest, AResumeTargetTheMediaNeverReachesFailsTheLoad) {
    settings.setDefaultResolution(360);
    timing.mediaReadyLimit = 1s;
    library.savePlaybackPosition("vidPlayer01", 12s, 60s);

    auto page = openLoaded(video());

    EXPECT_EQ(page->errorMessage(), loadFailure);
    EXPECT_FALSE(page->isLoading());
    EXPECT_FALSE(page->isRestoringPosition());
    EXPECT_TRUE(library.history().isEmpty());
    EXPECT_TRUE(
        log.lines().contains("[YT-PLAYER] La durée de la vidéo n’a pas dépassé 0:12 à temps."))
        << log.lines().join('\n').toStdString();
}

TEST_F(VideoPlayerPageTest, ThreeSeeksThatNeverLandFailTheLoad) {
    settings.setDefaultResolution(360);
    timing.seekConfirmLimit = 600ms;
    playerTuning.commandWait = 1s;
    // A stream that cannot be sought and arrives slowly: the resume target is never reached.
    media.trickle("/slow.mp4", TestMedia::files().videoWithAudio, 60 * 1024);
    serveMuxedStream(std::nullopt, media.address("/slow.mp4"));
    library.savePlaybackPosition("vidPlayer01", 8s, 60s);

    auto page = openLoaded(video());

    EXPECT_EQ(page->errorMessage(), loadFailure);
    EXPECT_FALSE(page->isRestoringPosition());
    const QStringList attempts = log.lines().filter("[YT-PLAYER] Resume seek attempt");
    EXPECT_EQ(attempts, (QStringList{"[YT-PLAYER] Resume seek attempt 1 -> 8000 ms",
                                     "[YT-PLAYER] Resume seek attempt 1 not confirmed",
                                     "[YT-PLAYER] Resume seek attempt 2 -> 8000 ms",
                                     "[YT-PLAYER] Resume seek attempt 2 not confirmed",
                                     "[YT-PLAYER] Resume seek attempt 3 -> 8000 ms",
                                     "[YT-PLAYER] Resume seek attempt 3 not confirmed"}));
    EXPECT_TRUE(
        log.lines().contains("[YT-PLAYER] La position de reprise n’a pas pu être appliquée."));
    EXPECT_EQ(library.getPlaybackPosition("vidPlayer01"), 8s);
}

TEST_F(VideoPlayerPageTest, JumpsOverASponsorSegmentAndSavesWhereItLanded) {
    settings.setDefaultResolution(360);
    serveSponsorSegments("vidPlayer01", {{5.0, 7.25}});
    auto page = openLoaded(video());

    ASSERT_TRUE(eventually([&] { return !snackTexts().isEmpty(); }, 10s));
    EXPECT_EQ(snackTexts(), QStringList{"Sponsor ignoré automatiquement • 2s"});
    EXPECT_EQ(snacksShown->first().at(1).value<std::chrono::milliseconds>(), 1400ms);
    EXPECT_EQ(library.getPlaybackPosition("vidPlayer01"), 7330ms);
    EXPECT_TRUE(
        log.lines().contains("[SPONSORBLOCK] 1 segment(s) sponsor trouvé(s) pour vidPlayer01"));
    EXPECT_TRUE(log.lines().contains("[SPONSORBLOCK] skip 5000 -> 7250 ms"));
    EXPECT_TRUE(playsPast(*page, 8000ms));
}

TEST_F(VideoPlayerPageTest, AQualityChangeKeepsThePositionAndCountsNoNewView) {
    settings.setDefaultResolution(360);
    auto page = openLoaded(video());
    ASSERT_TRUE(playsPast(*page, 2500ms));

    QSignalSpy loading(page.get(), &VideoPlayerPageState::isLoadingChanged);
    page->changeQuality(720);
    ASSERT_TRUE(eventually([&] { return loading.count() >= 2 && !page->isLoading(); }, 15s));

    EXPECT_EQ(page->targetHeight(), 720);
    EXPECT_GE(page->player()->position(), 2000ms);
    EXPECT_TRUE(snackTexts().isEmpty());
    EXPECT_EQ(library.watchCounts().value("vidPlayer01"), 1);
    EXPECT_EQ(library.history().size(), 1);
    EXPECT_TRUE(log.lines().contains("[HD] changement qualité -> 720p"));
}

TEST_F(VideoPlayerPageTest, WithoutTheMuxedStreamInTimePlaysFromYtDlpAlone) {
    timing.muxedLimit = 500ms;
    FakeAnswer late = FakeAnswer::json("{}");
    late.delay = 1500ms;
    for (const FakeAnswer& answer : {FakeAnswer::json("{}", 500), late}) {
        SCOPED_TRACE(answer.status);
        serveMuxedStream(answer);
        Log::Capture lines;
        auto page = openLoaded(video());

        EXPECT_EQ(page->errorMessage(), "");
        EXPECT_FALSE(page->isLoading());
        EXPECT_TRUE(page->hdActive());
        EXPECT_EQ(page->qualityLabel(), "720p");
        EXPECT_EQ(page->streamModeLabel(), "1280x720 • yt-dlp progressif • mp4a.40.2");
        EXPECT_FALSE(page->muxedUrl());
        EXPECT_EQ(page->player()->videoHeight(), 720);
        EXPECT_TRUE(playsPast(*page, 500ms));
        EXPECT_EQ(lines.lines().filter("fallback yt-dlp-only").size(), 1);
    }
    EXPECT_EQ(library.watchCounts().value("vidPlayer01"), 2) << "one view per page";
}

// A video YouTube refuses or does not know says why, in French, without the yt-dlp fallback,
// which would only meet the same refusal.
TEST_F(VideoPlayerPageTest, ARefusedOrUnknownVideoSaysWhyWithoutAskingYtDlp) {
    const struct {
        FakeAnswer answer;
        QString message;
    } cases[] = {
        {FakeAnswer::json(readFixture("player_android_private.json")), "Cette vidéo est privée."},
        {FakeAnswer::json("{}"), "Cette vidéo n’existe pas ou a été supprimée."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        serveMuxedStream(c.answer);
        Log::Capture lines;
        auto page = openLoaded(video());

        EXPECT_EQ(page->errorMessage(), c.message);
        EXPECT_FALSE(page->canRetry()) << "trying again would meet the same refusal";
        EXPECT_FALSE(page->isLoading());
        EXPECT_TRUE(lines.contains("[YT-PLAYER] " + c.message));
        EXPECT_TRUE(lines.lines().filter("fallback yt-dlp-only").isEmpty());
    }
    EXPECT_TRUE(tools.calls().empty()) << "yt-dlp never started";
    EXPECT_TRUE(library.history().isEmpty());
}

TEST_F(VideoPlayerPageTest, AYtDlpOnlyDownloadThatDiesFailsThePreBuffer) {
    serveMuxedStream(FakeAnswer::json("{}", 500));
    offerHdPair(720, 1280, Json::array(), Download{10, 20, 4096});
    timing.prebufferLimit = 1s;
    auto page = openLoaded(video());

    EXPECT_EQ(page->errorMessage(), loadFailure);
    EXPECT_TRUE(log.lines().contains("[YT-PLAYER] Prébuffer Windows > 45 s"));
    EXPECT_TRUE(page->streamModeLabel().startsWith("Prébuffer Windows 0% • audio"))
        << page->streamModeLabel().toStdString();
    EXPECT_TRUE(library.history().isEmpty());
}

TEST_F(VideoPlayerPageTest, Choosing360pWhileTheUpgradeBuffersStopsIt) {
    offerHdPair(720, 1280, Json::array(), Download{200, 100});
    auto page = openLoaded(video());
    ASSERT_TRUE(eventually([&] { return page->streamModeLabel().contains("buffer HD"); }, 15s))
        << page->streamModeLabel().toStdString();

    page->changeQuality(360);
    ASSERT_TRUE(eventually([&] { return !page->isLoading(); }, 15s));
    EXPECT_EQ(page->qualityLabel(), "360p");
    EXPECT_EQ(page->streamModeLabel(), "Qualité choisie");
    EXPECT_TRUE(tools.childrenEnded());
    EXPECT_TRUE(staysFor(
        [&] { return !page->hdActive() && log.lines().filter("bascule vers HD").isEmpty(); },
        500ms))
        << "the stopped upgrade does not switch to HD later";
    EXPECT_TRUE(eventually([&] { return page->player()->videoHeight() == 360; }));
}

TEST_F(VideoPlayerPageTest, WithNothingToPlayTheLoadFailsAndARetryStartsAgain) {
    serveMuxedStream(FakeAnswer::json("{}", 500));
    scriptExtraction({{"exitCode", 1}, {"stderr", "ERROR: indisponible"}});
    auto page = openLoaded(video());

    EXPECT_EQ(page->errorMessage(), loadFailure);
    EXPECT_TRUE(page->canRetry());
    EXPECT_TRUE(
        log.lines().contains("[YT-PLAYER] web_embedded ne fournit aucun flux exploitable."));
    EXPECT_TRUE(library.history().isEmpty());

    serveMuxedStream();
    page->retry();
    EXPECT_EQ(page->errorMessage(), "");
    ASSERT_TRUE(eventually([&] { return !page->isLoading(); }, 15s));
    EXPECT_EQ(page->errorMessage(), "");
    EXPECT_TRUE(playsPast(*page, 500ms));
}

TEST_F(VideoPlayerPageTest, AStreamThatNeverShowsItsHeightFallsBackTo360pWhereItWas) {
    offerHdPair(1080, 1920);
    timing.expectedHeightLimit = 1500ms;
    auto page = openLoaded(video());

    ASSERT_TRUE(eventually(
        [&] { return page->streamModeLabel() == "Lecture continue • HD progressive indisponible"; },
        30s))
        << page->streamModeLabel().toStdString();
    EXPECT_EQ(page->qualityLabel(), "360p stable");
    EXPECT_FALSE(page->hdActive());
    EXPECT_FALSE(page->isRestoringPosition());
    EXPECT_TRUE(eventually([&] { return page->player()->videoHeight() == 360; }));
    const auto reopened = page->player()->position();
    EXPECT_TRUE(playsPast(*page, reopened + 500ms));
}

TEST_F(VideoPlayerPageTest, AMissingHeightAbove1080IsShownUnavailableAndNotAskedTwice) {
    settings.setDefaultResolution(360);
    offerHdPair(1080, 1920);
    auto page = openLoaded(video());

    page->changeQuality(1440);
    ASSERT_TRUE(eventually([&] { return !snackTexts().isEmpty(); }));
    EXPECT_EQ(snackTexts().last(), "1440p n’est pas disponible pour cette vidéo. Cette vidéo est "
                                   "disponible ici jusqu’à 1080p.");
    EXPECT_TRUE(page->unavailableHeights().contains(1440));
    EXPECT_EQ(page->targetHeight(), 360);
    EXPECT_EQ(extractions(), 1);

    page->changeQuality(1440);
    ASSERT_TRUE(eventually([&] { return snackTexts().size() == 2; }));
    EXPECT_EQ(snackTexts().last(), "1440p n’est pas disponible pour cette vidéo.");
    EXPECT_EQ(extractions(), 1);
    const QVariantMap choice = page->qualityChoices().at(4).toMap();
    EXPECT_EQ(choice.value("label").toString(), "1440p • indisponible");
    EXPECT_FALSE(choice.value("available").toBool());
}

TEST_F(VideoPlayerPageTest, AVerifiedHeightIsExtractedOnceForTheChange) {
    settings.setDefaultResolution(360);
    offerHdPair(1080, 2560);
    auto page = openLoaded(video());

    page->changeQuality(1440);
    ASSERT_TRUE(
        eventually([&] { return page->targetHeight() == 1440 && !page->isLoading(); }, 15s));
    EXPECT_TRUE(eventually([&] {
        return log.lines().contains(
            "[HD-WINDOWS][17.21] résultat préflight réutilisé pour cible=1440");
    }));
    EXPECT_EQ(extractions(), 1);
}

// Closing the page while it waits on each kind of step ends every child it started, touches
// nothing afterwards and keeps the stored position.
TEST_F(VideoPlayerPageTest, ClosingThePageAtEachWaitLeavesNoChildBehind) {
    struct Case {
        const char* name;
        std::function<void(PlayerPageFixture&)> arrange;
        QString waitFor; // a log line that shows the page is at that step
    };
    const Case cases[] = {
        {"muxed stream",
         [](PlayerPageFixture& f) {
             FakeAnswer slow = FakeAnswer::json("{}");
             slow.delay = 2s;
             f.serveMuxedStream(slow);
         },
         ""},
        {"extraction",
         [](PlayerPageFixture& f) {
             f.scriptExtraction({{"hang", true}});
         },
         "[HD-WINDOWS][17.14] extraction web_embedded cible=1080"},
        {"HD buffer",
         [](PlayerPageFixture& f) {
             f.offerHdPair(720, 1280, Json::array(), Download{200, 100});
         },
         "[HD-WINDOWS][17.19] flux progressif: 1280x720 25fps video=136/avc1.64001f "
         "audio=140/mp4a.40.2"},
        {"yt-dlp-only pre-buffer",
         [](PlayerPageFixture& f) {
             f.serveMuxedStream(FakeAnswer::json("{}", 500));
             f.offerHdPair(720, 1280, Json::array(), Download{200, 100});
         },
         "[HD-WINDOWS][18.7.2] yt-dlp-only start video=vidPlayer01 cible=1080 resume=7000ms"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerPageFixture f;
        f.library.savePlaybackPosition("vidPlayer01", 7s, 60s);
        c.arrange(f);
        Log::Capture lines;
        auto page = f.open(f.video());
        if (!c.waitFor.isEmpty()) {
            ASSERT_TRUE(eventually([&] { return lines.lines().contains(c.waitFor); }, 15s))
                << lines.lines().join('\n').toStdString();
            ASSERT_TRUE(eventually([&] { return f.tools.liveChildren() > 0; }))
                << "closed while yt-dlp runs at that step";
        }
        page.reset();
        EXPECT_TRUE(f.tools.childrenEnded());
        EXPECT_TRUE(staysFor(
            [&] { return f.library.getPlaybackPosition("vidPlayer01").value_or(0ms) >= 7s; },
            300ms))
            << "nothing left running overwrites the saved position";
    }
}
