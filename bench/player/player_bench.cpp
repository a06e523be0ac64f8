// The player page against plain libmpv, everything on 127.0.0.1: from opening the page to the
// first picture of the 360p stream drawn, and from "buffer enough" to the first HD picture drawn;
// the floor opens the same two addresses with libmpv's client and render API alone.
#include "app_services.h"
#include "core/log.h"
#include "mpv_floor_view.h"
#include "player/media_player.h"
#include "player/mpv_handle.h"
#include "player/mpv_video_item.h"
#include "screens/player_page_fixture.h"
#include "startup.h"
#include "startup_warm_up.h"

#include <mpv/client.h>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>

using namespace mirelo;
using namespace mirelo::test;

namespace {

QElapsedTimer benchClock;

double nowMs() {
    return benchClock.nsecsElapsed() / 1e6;
}

// When the page wrote the lines that mark its HD upgrade.
struct UpgradeMarks {
    std::optional<double> bufferEnough;
    std::optional<double> switched;
    qint64 switchPositionMs = 0;
    bool confirmed = false;
    bool failed = false;
};
UpgradeMarks marks;

bool verbose() {
    static const bool set = qEnvironmentVariableIsSet("PLAYER_BENCH_VERBOSE");
    return set;
}

void note(const char* what) {
    if (verbose()) {
        std::fprintf(stderr, "%9.1f ms  %s\n", nowMs(), what);
    }
}

void watchLine(const QString& text) {
    const QString tag = QStringLiteral("[HD-WINDOWS][17.19] ");
    if (text.contains(tag + QStringLiteral("buffer suffisant"))) {
        marks.bufferEnough = nowMs();
    } else if (text.contains(tag + QStringLiteral("bascule vers HD bufferisée à "))) {
        marks.switched = nowMs();
        marks.switchPositionMs =
            text.section(QStringLiteral("à "), 1).section(' ', 0, 0).toLongLong();
    } else if (text.contains(tag + QStringLiteral("HD progressive confirmée"))) {
        marks.confirmed = true;
    } else if (text.contains(tag + QStringLiteral("HD progressive échouée"))) {
        marks.failed = true;
    }
    if (verbose()) {
        std::fprintf(stderr, "%9.1f ms  %s\n", nowMs(), qPrintable(text));
    }
}

// The application's log lines, read as they come: on every pass of the event loop and before
// a picture is looked at, so that a line's time is that of the pass that saw it (the page writes
// the lines above just before the steps they name, on this thread).
Log::Capture* logLines = nullptr;
qsizetype linesSeen = 0;

void readLog() {
    for (; logLines && linesSeen < logLines->lines().size(); ++linesSeen) {
        watchLine(logLines->lines().at(linesSeen));
    }
}

struct Timings {
    // From opening to the first 360p picture drawn.
    double firstFrame = 0;
    // From "buffer enough" (the page) or the HD opening (the others) to the first HD picture.
    double hdFrame = 0;
};

// What the page opened for HD, read back from its engine, for the floor to open the same.
struct HdAddresses {
    QString video;
    QString audio;
    double startSeconds = 0;
};

QString engineText(mpv_handle* engine, const QByteArray& property) {
    char* value = mpv_get_property_string(engine, property.constData());
    const QString text = QString::fromUtf8(value);
    mpv_free(value);
    return text;
}

// The height of the pictures the engine's video output is set up for: nothing of the 360p
// stream can be drawn once it says 720, as the output is set up again for the new media before
// its first picture.
int outputHeight(mpv_handle* engine) {
    return engineText(engine, "video-out-params/h").toInt();
}

HdAddresses hdAddressesOf(MediaPlayer& player) {
    mpv_handle* engine = player.engine()->get();
    HdAddresses addresses{engineText(engine, "path"), {}, marks.switchPositionMs / 1000.0};
    const int tracks = engineText(engine, "track-list/count").toInt();
    for (int n = 0; n < tracks; ++n) {
        const QByteArray track = "track-list/" + QByteArray::number(n);
        if (engineText(engine, track + "/type") == QStringLiteral("audio")) {
            const QString file = engineText(engine, track + "/external-filename");
            addresses.audio = file.isEmpty() ? addresses.audio : file;
        }
    }
    return addresses;
}

// Runs the event loop as the application does until `done` or the limit. QTest::qWaitFor sleeps
// 10 ms between its passes over the events, which adds up to 10 ms to every step the page takes
// through the event loop (a request, its answer, a future's result...).
bool waitFor(const std::function<bool()>& done, int limitMs = 60000) {
    const QDeadlineTimer deadline(limitMs);
    QTimer wakeAtDeadline;
    wakeAtDeadline.setSingleShot(true);
    wakeAtDeadline.start(limitMs);
    for (readLog(); !done(); readLog()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Whether the engine plays an external audio file, selected. Asked of the engine itself: only
// while it draws (from the new picture's news), never between two passes of the event loop,
// where a synchronous request can wait on a render thread that waits on this one.
bool playsExternalAudio(mpv_handle* engine) {
    const int tracks = engineText(engine, "track-list/count").toInt();
    for (int n = 0; n < tracks; ++n) {
        const QByteArray track = "track-list/" + QByteArray::number(n);
        if (engineText(engine, track + "/type") == QStringLiteral("audio") &&
            engineText(engine, track + "/external") == QStringLiteral("yes") &&
            engineText(engine, track + "/selected") == QStringLiteral("yes")) {
            return true;
        }
    }
    return false;
}

// The same from the application's player, as it published its track list.
bool playsExternalAudio(const MediaPlayer& player) {
    return std::any_of(
        player.audioTracks().begin(), player.audioTracks().end(),
        [](const MediaAudioTrack& track) { return track.external && track.selected; });
}

// The end of an HD opening: its first HD picture drawn and its audio file attached, whichever
// comes last. The page opens the HD video paused and adds its audio file once the video is
// loaded, while the floor gives both to one `loadfile`: the switch the user waits for is the
// picture with its sound, so neither counts without the other. (A page that was paused stays
// paused and draws no new picture after attaching the audio: the picture drawn before counts
// from the moment the audio is there.)
struct HdArrival {
    std::optional<double> picture;
    std::optional<double> audio;

    void notePicture(mpv_handle* engine) {
        if (!picture && outputHeight(engine) == 720) {
            picture = nowMs();
        }
    }
    void noteAudio(bool attached) {
        if (!audio && attached) {
            audio = nowMs();
        }
    }
    bool complete() const { return picture && audio; }
    double at() const { return std::max(*picture, *audio); }
};

// The page made the way the application makes it, from its video, in the window.
std::optional<Timings> runPage(QQmlEngine& engine, QQuickWindow& window, const VideoItem& video,
                               QRectF& viewArea, HdAddresses& hd,
                               std::unique_ptr<QQuickItem>& page) {
    marks = {};
    QQmlComponent component(&engine);
    component.setData("import Mirelo\nVideoPlayerPage {}", QUrl());
    const double opened = nowMs();
    note("opening the page");
    page.reset(qobject_cast<QQuickItem*>(
        component.createWithInitialProperties({{"video", QVariant::fromValue(video)}})));
    if (!page) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return std::nullopt;
    }
    page->setParentItem(window.contentItem());
    page->setSize(window.size());
    auto* state =
        qobject_cast<VideoPlayerPageState*>(page->property("pageState").value<QObject*>());
    // The view sits in the page's visual tree, not among its QObject children.
    const std::function<MpvVideoItem*(QQuickItem*)> findView = [&](QQuickItem* item) {
        if (auto* found = qobject_cast<MpvVideoItem*>(item)) {
            return found;
        }
        for (QQuickItem* child : item->childItems()) {
            if (MpvVideoItem* found = findView(child)) {
                return found;
            }
        }
        return static_cast<MpvVideoItem*>(nullptr);
    };
    MpvVideoItem* view = findView(page.get());
    MediaPlayer* player = state->player();

    std::optional<double> firstFrame;
    HdArrival hdFrame;
    // The page outlives this function (paused and hidden): what watches it must not.
    QObject watching;
    QObject::connect(view, &MpvVideoItem::frameRendered, &watching, [&] {
        readLog();
        const double now = nowMs();
        if (!firstFrame) {
            note("first picture of the page");
        }
        firstFrame = firstFrame.value_or(now);
        if (marks.switched) {
            hdFrame.notePicture(player->engine()->get());
            hdFrame.noteAudio(playsExternalAudio(*player));
        }
    });
    QObject::connect(player, &MediaPlayer::audioTracksChanged, &watching, [&] {
        if (marks.switched) {
            hdFrame.noteAudio(playsExternalAudio(*player));
        }
    });
    if (!waitFor([&] { return (hdFrame.complete() && marks.confirmed) || marks.failed; }) ||
        !marks.bufferEnough || !hdFrame.complete()) {
        std::fprintf(stderr, "the page did not reach its HD picture with its audio file\n");
        return std::nullopt;
    }
    viewArea = view->mapRectToScene(QRectF(0, 0, view->width(), view->height()));
    hd = hdAddressesOf(*player);
    player->pause();
    page->setVisible(false);
    return Timings{*firstFrame - opened, hdFrame.at() - *marks.bufferEnough};
}

// The same two openings with plain libmpv, in a bare view of the page's video size.
std::optional<Timings> runFloor(QQuickWindow& window, const QString& muxed, const QRectF& viewArea,
                                const HdAddresses& hd) {
    const double opened = nowMs();
    bench::MpvFloorView view(window.contentItem());
    view.setPosition(viewArea.topLeft());
    view.setSize(viewArea.size());
    std::optional<double> firstFrame;
    HdArrival hdFrame;
    std::optional<double> hdOpened;
    QObject::connect(&view, &bench::MpvFloorView::frameRendered, &view, [&] {
        readLog();
        firstFrame = firstFrame.value_or(nowMs());
        if (hdOpened) {
            hdFrame.notePicture(view.engine());
            hdFrame.noteAudio(playsExternalAudio(view.engine()));
        }
    });
    view.open(muxed);
    if (!waitFor([&] { return firstFrame.has_value(); })) {
        std::fprintf(stderr, "the floor drew no 360p picture\n");
        return std::nullopt;
    }
    // Playing a while first, as the page does before its switch.
    QTest::qWait(1000);
    hdOpened = nowMs();
    view.open(hd.video, hd.startSeconds, hd.audio);
    if (!waitFor([&] { return hdFrame.complete(); })) {
        std::fprintf(stderr, "the floor drew no HD picture with the audio file\n");
        return std::nullopt;
    }
    return Timings{*firstFrame - opened, hdFrame.at() - *hdOpened};
}

// The application's player and video view without the page, opening as the page does: tells
// the page's own cost from the player's.
std::optional<Timings> runPlayerAlone(QQuickWindow& window, const QString& muxed,
                                      const QRectF& viewArea, const HdAddresses& hd) {
    const double opened = nowMs();
    MediaPlayerTuning tuning;
    tuning.audioOutput = QStringLiteral("null");
    MediaPlayer player(tuning);
    MpvVideoItem view(window.contentItem());
    view.setPosition(viewArea.topLeft());
    view.setSize(viewArea.size());
    view.setPlayer(&player);
    std::optional<double> firstFrame;
    HdArrival hdFrame;
    std::optional<double> hdOpened;
    QObject::connect(&view, &MpvVideoItem::frameRendered, &view, [&] {
        readLog();
        firstFrame = firstFrame.value_or(nowMs());
        if (hdOpened) {
            hdFrame.notePicture(player.engine()->get());
            hdFrame.noteAudio(playsExternalAudio(player));
        }
    });
    QObject::connect(&player, &MediaPlayer::audioTracksChanged, &view, [&] {
        if (hdOpened) {
            hdFrame.noteAudio(playsExternalAudio(player));
        }
    });
    player.open(muxed);
    if (!waitFor([&] { return firstFrame.has_value(); })) {
        std::fprintf(stderr, "the player alone drew no 360p picture\n");
        return std::nullopt;
    }
    QTest::qWait(1000);
    hdOpened = nowMs();
    player.open(
        MediaOpenRequest{hd.video, {}, std::chrono::milliseconds(marks.switchPositionMs), true});
    player.addExternalAudioTrack(hd.audio, QStringLiteral("audio"));
    player.play();
    if (!waitFor([&] { return hdFrame.complete(); })) {
        std::fprintf(stderr, "the player alone drew no HD picture with the audio file\n");
        return std::nullopt;
    }
    return Timings{*firstFrame - opened, hdFrame.at() - *hdOpened};
}

// Each side starts after this long without another opening: an engine closing or a page
// going away next to an opening slows it down by tens to hundreds of milliseconds.
constexpr int quietMs = 500;

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char* argv[]) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
    prepareProcess();
    QGuiApplication application(argc, argv);
    benchClock.start();
    Log::Capture capture;
    logLines = &capture;

    // As the application starts: the driver and fonts warmed while the services open, then,
    // once the window is on screen, libmpv loaded in the background and the player page's types
    // read ahead. The first video of the run comes a moment later, as a person's first click.
    StartupWarmUp warmUp;
    PlayerPageFixture fixture;
    AppServices::instance().use(fixture.services());
    initializeServices();
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    warmUp.waitForGraphics();
    QQuickWindow window;
    window.resize(1280, 800);
    window.setColor(Qt::black);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        return 1;
    }
    warmUp.loadMediaLibraries();
    const QQmlComponent pageTypes(
        &engine,
        QUrl(QStringLiteral("qrc:/qt/qml/Mirelo/screens/video_player_page/VideoPlayerPage.qml")),
        QQmlComponent::Asynchronous);
    QTest::qWait(quietMs);
    const QString muxed = fixture.media.address("/muxed.mp4");

    const QStringList sides{QStringLiteral("page"), QStringLiteral("player alone"),
                            QStringLiteral("libmpv")};
    QList<QList<Timings>> samples(sides.size());
    // Run 0 is the first video of the process: it pays what a person's first video pays (the
    // page's types made, the engine's shaders built), and counts like the others.
    std::optional<double> firstVideo;
    for (int run = 0; run < runs; ++run) {
        const VideoItem video =
            fixture.video(QStringLiteral("benchRun%1").arg(run, 3, 10, QLatin1Char('0')));
        QRectF viewArea;
        HdAddresses hd;
        std::unique_ptr<QQuickItem> page;
        const std::optional<Timings> ours = runPage(engine, window, video, viewArea, hd, page);
        if (!ours) {
            return 1;
        }
        // The page stays paused and hidden meanwhile: its range server serves the HD video.
        const bool floorFirst = run % 2 == 0;
        std::optional<Timings> floor;
        std::optional<Timings> alone;
        for (int turn = 0; turn < 2; ++turn) {
            QTest::qWait(quietMs);
            if ((turn == 0) == floorFirst) {
                floor = runFloor(window, muxed, viewArea, hd);
            } else {
                alone = runPlayerAlone(window, muxed, viewArea, hd);
            }
        }
        if (!floor || !alone) {
            return 1;
        }
        page.reset();
        QTest::qWait(quietMs);
        const Timings results[] = {*ours, *alone, *floor};
        firstVideo = firstVideo.value_or(ours->firstFrame);
        std::printf("run %2d%s:", run, run == 0 ? " (first video)" : "");
        for (int side = 0; side < sides.size(); ++side) {
            std::printf("  %s %6.1f / %6.1f ms", qPrintable(sides[side]), results[side].firstFrame,
                        results[side].hdFrame);
            samples[side].append(results[side]);
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    const auto medianOf = [&](int side, double Timings::*measure) {
        QList<double> values;
        for (const Timings& timings : samples[side]) {
            values.append(timings.*measure);
        }
        return median(values);
    };
    std::printf("medians of %d runs, the first video included (ratio to libmpv; goal: at most "
                "1.2 x libmpv + 50 ms)\n",
                runs);
    const std::pair<const char*, double Timings::*> measures[] = {
        {"(A) opening to first 360p picture", &Timings::firstFrame},
        {"(B) buffer enough (page) or HD opening to first HD picture", &Timings::hdFrame}};
    for (const auto& [what, measure] : measures) {
        const double floor = medianOf(2, measure);
        std::printf("%s: goal %.1f ms\n", what, 1.2 * floor + 50);
        for (int side = 0; side < sides.size(); ++side) {
            const double value = medianOf(side, measure);
            std::printf("  %-12s %7.1f ms  %5.2f x%s\n", qPrintable(sides[side]), value,
                        value / floor,
                        side == 0 ? (value <= 1.2 * floor + 50 ? "  met" : "  not met") : "");
        }
    }
    const double floor = medianOf(2, &Timings::firstFrame);
    std::printf("the first video of the run: page (A) %.1f ms, %.2f x the libmpv median%s\n",
                *firstVideo, *firstVideo / floor,
                *firstVideo <= 1.2 * floor + 50 ? "  within the goal" : "  over the goal");
    return 0;
}
