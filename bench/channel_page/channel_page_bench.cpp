// A channel of 20 000 videos on its screen, in one process and one 1600 x 1000 window (another
// width with CHANNEL_BENCH_WIDTH: 600 shows one column), every outside service on 127.0.0.1 as in
// the tests: the fake YouTube server (the uploads listing, 30 videos a page, and a thumbnail for
// each video), the fake yt-dlp printing the whole catalogue and the fake Google streaming the same
// channel through the Data API. It measures:
// - signed out, against the first public page's own time and the catalogue load alone, made in
//   the same run: from opening the screen to its first cards drawn, and to the first page drawn
//   completed by yt-dlp's catalogue;
// - signed in: from opening the screen to its first cards drawn and to all 20 000 drawn, a
//   change of order with everything loaded (to the next frame drawn), the frames while the grid
//   scrolls from its top to its bottom, and the resident memory against the idle window.
#include "app_services.h"
#include "fakes/fake_web_server.h"
#include "google/google_harness.h"
#include "screens/channel_videos_page/channel_videos_page_state.h"
#include "services/youtube/windows_channel_video_catalog_service.h"
#include "startup.h"
#include "support/fake_tool_folder.h"
#include "youtube/fake_youtube_channels.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMutex>
#include <QPainter>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>
#include <vector>

using namespace mirelo;
using namespace mirelo::test;

namespace {

constexpr int videoCount = 20000;
constexpr int pageSize = 30;
const QString channelId = QStringLiteral("UCbench0000000000000000");
const SubscriptionChannel channel{channelId, QStringLiteral("Chaîne de mesure"), QString(),
                                  QString()};

double nowMs() {
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.nsecsElapsed() / 1e6;
}

// Runs the event loop as the application does until `done`, at most `limitMs`; `done` is
// checked after each pass over the events.
bool waitFor(const std::function<bool()>& done, double limitMs = 120000) {
    const double end = nowMs() + limitMs;
    QTimer wake;
    wake.start(20);
    while (!done()) {
        if (nowMs() > end) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

qint64 residentKib() {
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').first().toLongLong();
        }
    }
    return 0;
}

QByteArray picture() {
    QImage image(480, 360, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(200, 140, 200));
    QPainter painter(&image);
    painter.setPen(Qt::white);
    painter.drawRect(40, 40, 400, 280);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

// yt-dlp's flat listing of the channel, shaped like bench/catalogue's entries.
QByteArray catalogueLines(const QString& base) {
    QByteArray lines;
    for (int n = 0; n < videoCount; ++n) {
        const std::string id = "v" + std::to_string(n);
        Json thumbnails = Json::array();
        for (const auto& [width, height] :
             {std::pair{168, 94}, {196, 110}, {246, 138}, {480, 360}}) {
            thumbnails.push_back({{"url", stdString(base) + "/vi/" + id +
                                              (width == 480 ? "/hqdefault.jpg" : "/small.jpg")},
                                  {"width", width},
                                  {"height", height}});
        }
        const Json entry = {
            {"_type", "url"},
            {"ie_key", "Youtube"},
            {"id", id},
            {"url", "https://www.youtube.com/watch?v=" + id},
            {"title", "Vidéo numéro " + std::to_string(n) + " : une expérience étonnante"},
            {"description", "Une description de quelques mots pour la carte de la vidéo."},
            {"duration", 600 + n % 3000},
            {"channel_id", stdString(channelId)},
            {"channel", "Chaîne de mesure"},
            {"uploader", "Chaîne de mesure"},
            {"uploader_id", "@mesure"},
            {"thumbnails", thumbnails},
            {"timestamp", 1700000000 - n * 3600},
            {"view_count", 1000 + (n * 7919) % 100000},
            {"like_count", 10 + (n * 104729) % 5000},
            {"comment_count", n % 300},
            {"live_status", nullptr},
            {"availability", nullptr},
            {"playlist_index", n + 1},
            {"epoch", 1700000000},
            {"duration_string", "10:00"}};
        lines += QByteArray::fromStdString(entry.dump()) + '\n';
    }
    return lines;
}

// Frames of the window: each swap's time, and whether the frame synced after `mark` was set.
class FrameClock {
public:
    explicit FrameClock(QQuickWindow& window) {
        QObject::connect(
            &window, &QQuickWindow::beforeSynchronizing, &window,
            [this] {
                // The GUI thread is blocked: what it set is read safely.
                _syncedMark = _mark.load();
            },
            Qt::DirectConnection);
        QObject::connect(
            &window, &QQuickWindow::frameSwapped, &window,
            [this] {
                const double now = nowMs();
                QMutexLocker lock(&_mutex);
                _swaps.push_back(now);
                if (_syncedMark > _seenMark) {
                    _seenMark = _syncedMark;
                    _markSwaps.push_back({_syncedMark, now});
                }
            },
            Qt::DirectConnection);
    }

    // From now on, the next frame synced shows what the GUI thread has set up to here.
    int mark() { return ++_mark; }
    // When the first frame synced after mark `id` was swapped.
    std::optional<double> drawnAfter(int id) {
        QMutexLocker lock(&_mutex);
        for (const auto& [markId, time] : _markSwaps) {
            if (markId >= id) {
                return time;
            }
        }
        return std::nullopt;
    }
    std::vector<double> swapsSince(double start) {
        QMutexLocker lock(&_mutex);
        std::vector<double> since;
        for (double swap : _swaps) {
            if (swap >= start) {
                since.push_back(swap);
            }
        }
        return since;
    }

private:
    std::atomic<int> _mark{0};
    int _syncedMark = 0;
    int _seenMark = 0;
    QMutex _mutex;
    std::vector<double> _swaps;
    std::vector<std::pair<int, double>> _markSwaps;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// A thread that only wakes every millisecond: when it wakes much later, the machine did not run
// this process, whatever its threads had to do.
class StallWatch {
public:
    StallWatch()
        : _thread([this] {
              double last = nowMs();
              while (!_stop) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
                  const double now = nowMs();
                  if (now - last > 8) {
                      QMutexLocker lock(&_mutex);
                      _stalls.push_back({last, now});
                  }
                  last = now;
              }
          }) {}
    ~StallWatch() {
        _stop = true;
        _thread.join();
    }
    // How long the watcher was held within [from, to].
    double heldWithin(double from, double to) {
        QMutexLocker lock(&_mutex);
        double held = 0;
        for (const auto& [start, end] : _stalls) {
            held += std::max(0.0, std::min(end, to) - std::max(start, from));
        }
        return held;
    }

private:
    std::atomic<bool> _stop{false};
    QMutex _mutex;
    std::vector<std::pair<double, double>> _stalls;
    std::thread _thread;
};

// Where each frame's time goes, for the frames over a limit: on the GUI thread, from its
// animation step to the synchronisation (the grid's layout and its delegates made or reused, then
// the wait for the render thread to be done with the previous frame), started before the previous
// frame is swapped; on the render thread, the synchronisation, the rendering and the swap (where
// llvmpipe rasterises).
class StageTrace {
public:
    explicit StageTrace(QQuickWindow& window) {
        const auto stamp = [this](int stage) {
            return [this, stage] {
                const double now = nowMs();
                QMutexLocker lock(&_mutex);
                if (stage == 0) {
                    _frames.push_back({});
                    _frames.back().contentY = _contentY ? _contentY() : 0;
                    _frames.back().at[0] = now;
                    _frames.back().guiCpu = threadCpuMs();
                    return;
                }
                if (stage == 4 && _synced < _frames.size()) {
                    _frames[_synced].renderCpu = threadCpuMs();
                }
                if (stage == 1) {
                    // The GUI thread is blocked on the frame it prepared last.
                    _synced = _frames.size() - 1;
                }
                if (_synced < _frames.size()) {
                    _frames[_synced].at[stage] = now;
                }
            };
        };
        _connections = {QObject::connect(&window, &QQuickWindow::afterAnimating, &window, stamp(0)),
                        QObject::connect(&window, &QQuickWindow::beforeSynchronizing, &window,
                                         stamp(1), Qt::DirectConnection),
                        QObject::connect(&window, &QQuickWindow::afterSynchronizing, &window,
                                         stamp(2), Qt::DirectConnection),
                        QObject::connect(&window, &QQuickWindow::afterRendering, &window, stamp(3),
                                         Qt::DirectConnection),
                        QObject::connect(&window, &QQuickWindow::frameSwapped, &window, stamp(4),
                                         Qt::DirectConnection)};
    }
    void readContentY(std::function<double()> read) { _contentY = std::move(read); }
    void stop() {
        for (const auto& connection : _connections) {
            QObject::disconnect(connection);
        }
    }
    // The slowest frame scrolled to between `from` and `to` px from the top: its time and where.
    std::pair<double, double> slowest(double from = -1e12, double to = 1e12) {
        QMutexLocker lock(&_mutex);
        std::pair<double, double> found{0, 0};
        for (std::size_t i = 1; i < _frames.size(); ++i) {
            const double interval = _frames[i].at[4] - _frames[i - 1].at[4];
            if (_frames[i].at[4] > 0 && _frames[i - 1].at[4] > 0 && interval > found.first &&
                _frames[i].contentY >= from && _frames[i].contentY <= to) {
                found = {interval, _frames[i].contentY};
            }
        }
        return found;
    }
    void printSlow(double limitMs, StallWatch& stalls) {
        QMutexLocker lock(&_mutex);
        std::vector<double> polish, render, guiCpu, renderCpu;
        for (std::size_t i = 1; i < _frames.size(); ++i) {
            const Frame& frame = _frames[i];
            if (frame.at[4] > 0 && _frames[i - 1].at[4] > 0) {
                polish.push_back(frame.at[1] - frame.at[0]);
                render.push_back(frame.at[4] - frame.at[2]);
                guiCpu.push_back(frame.guiCpu - _frames[i - 1].guiCpu);
                renderCpu.push_back(frame.renderCpu - _frames[i - 1].renderCpu);
            }
        }
        std::printf("    median GUI to sync %.1f ms, render and swap %.1f ms; CPU a frame: GUI "
                    "thread %.2f ms, render thread %.2f ms\n",
                    median(polish), median(render), median(guiCpu), median(renderCpu));
        for (std::size_t i = 1; i < _frames.size(); ++i) {
            const Frame& frame = _frames[i];
            const double interval = frame.at[4] - _frames[i - 1].at[4];
            if (frame.at[4] == 0 || interval <= limitMs) {
                continue;
            }
            std::printf("    frame %zu (contentY %.0f): %.1f ms; GUI %.1f from %.1f, "
                        "sync %.1f, render %.1f, swap %.1f; process not run %.1f ms\n",
                        i, frame.contentY, interval, frame.at[1] - frame.at[0],
                        frame.at[0] - _frames[i - 1].at[4], frame.at[2] - frame.at[1],
                        frame.at[3] - frame.at[2], frame.at[4] - frame.at[3],
                        stalls.heldWithin(_frames[i - 1].at[4], frame.at[4]));
        }
    }

private:
    struct Frame {
        double contentY = 0;
        double at[5] = {};
        // The CPU time of the GUI thread when its animation step starts, of the render thread
        // when it has swapped: what each thread worked for a frame, whatever the load.
        double guiCpu = 0;
        double renderCpu = 0;
    };
    static double threadCpuMs() {
        timespec time{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
        return time.tv_sec * 1e3 + time.tv_nsec / 1e6;
    }
    std::function<double()> _contentY;
    QMutex _mutex;
    std::vector<Frame> _frames;
    std::size_t _synced = std::size_t(-1);
    std::vector<QMetaObject::Connection> _connections;
};

struct Page {
    std::unique_ptr<QQuickItem> item;
    ChannelVideosPageState* state = nullptr;
};

QQuickItem* findItem(QQuickItem* item, const QString& name) {
    if (item->objectName() == name) {
        return item;
    }
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = findItem(child, name)) {
            return found;
        }
    }
    return nullptr;
}

// The screen made the way the navigator makes it, from its channel, over the main screen,
// which is then hidden as the navigation stack hides the screens under the top one.
Page openPage(QQmlEngine& engine, QQuickWindow& window) {
    findItem(window.contentItem(), QStringLiteral("navigationStack"))->setVisible(false);
    QQmlComponent component(&engine);
    component.setData("import Mirelo\nChannelVideosPage {}", QUrl());
    Page page;
    page.item.reset(qobject_cast<QQuickItem*>(
        component.createWithInitialProperties({{"channel", QVariant::fromValue(channel)}})));
    if (!page.item) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        std::exit(1);
    }
    page.item->setParentItem(window.contentItem());
    page.item->setSize(window.size());
    page.state =
        qobject_cast<ChannelVideosPageState*>(page.item->property("pageState").value<QObject*>());
    return page;
}

// When the first frame was drawn that shows the screen as `shown` says, checked each time the
// screen changes.
std::optional<double> drawnOnce(FrameClock& frames, ChannelVideosPageState& state,
                                const std::function<bool()>& shown) {
    int mark = shown() ? frames.mark() : 0;
    const auto check = [&] {
        if (mark == 0 && shown()) {
            mark = frames.mark();
        }
    };
    QObject context;
    QObject::connect(&state, &ChannelVideosPageState::stateChanged, &context, check);
    QObject::connect(state.videos(), &ChannelVideoGridModel::countChanged, &context, check);
    waitFor([&] { return mark > 0 && frames.drawnAfter(mark); }, 600000);
    return mark > 0 ? frames.drawnAfter(mark) : std::nullopt;
}

std::optional<double> firstCardsDrawn(FrameClock& frames, ChannelVideosPageState& state) {
    return drawnOnce(frames, state, [&] { return state.videos()->count() > 0; });
}

void printSeries(const char* name, const std::vector<double>& values) {
    std::printf("%-44s median %8.1f ms  (min %.1f, max %.1f, %zu runs)\n", name, median(values),
                *std::min_element(values.begin(), values.end()),
                *std::max_element(values.begin(), values.end()), values.size());
}

} // namespace

int main(int argc, char* argv[]) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
    prepareProcess();
    QGuiApplication application(argc, argv);

    FakeWebServer server;
    // Thousands of requests: the fakes keep none, so that the memory measured is the screen's.
    server.keepRequests = false;
    const QString base = server.baseUrl().toString();
    FakeYoutubeChannels youtube(server);
    youtube.channels.insert(channelId, {channel.title, QString(), QStringLiteral("12K subscribers"),
                                        QStringLiteral("La chaîne des mesures."),
                                        QStringLiteral("FR"), QStringLiteral("12,345,678 views")});
    youtube.uploads = [](const QString&, const QString& continuation) {
        const int number = continuation.isEmpty() ? 1 : continuation.section('-', 1).toInt();
        const int first = (number - 1) * pageSize;
        const int size = std::min(pageSize, videoCount - first);
        const QString next =
            first + size < videoCount ? QStringLiteral("page-%1").arg(number + 1) : QString();
        const Json items = uploadItems(QStringLiteral("v"), first, size, next);
        return FakeAnswer::json(continuation.isEmpty() ? uploadsTab(channelId, items)
                                                       : uploadsContinuation(items));
    };
    FakeAnswer thumbnail;
    thumbnail.contentType = "image/jpeg";
    thumbnail.body = picture();
    for (int n = 0; n < videoCount; ++n) {
        server.on(QStringLiteral("/vi/v%1/hqdefault.jpg").arg(n), thumbnail);
    }

    FakeToolFolder tools;
    const QString listing = tools.write(QStringLiteral("listing.jsonl"), catalogueLines(base));
    tools.script(Json::array({{{"match", "/videos"}, {"stdoutFile", stdString(listing)}}}));

    GoogleHarness google;
    FakeGoogle& api = google.google;
    api.server().keepRequests = false;
    api.channels.insert(channelId, FakeGoogle::channelItem(channelId, channel.title, "UUbench"));
    QList<Json> uploads;
    for (int n = 0; n < videoCount; ++n) {
        const QString id = QStringLiteral("v%1").arg(n);
        Json item = FakeGoogle::playlistItem(id, "Vidéo numéro " + id, channel.title);
        item["snippet"]["thumbnails"] = {
            {"high",
             {{"url", stdString(base + "/vi/" + id + "/hqdefault.jpg")},
              {"width", 480},
              {"height", 360}}}};
        uploads.append(item);
        Json video = FakeGoogle::videoItem(id, "PT10M", 1000 + (n * 7919) % 100000);
        video["snippet"]["publishedAt"] =
            stdString(QDateTime::fromSecsSinceEpoch(1700000000 - qint64(n) * 3600, Qt::UTC)
                          .toString(Qt::ISODate));
        api.videos.insert(id, video);
    }
    api.playlistItems.insert("UUbench", uploads);

    AppServiceSet screens = AppServiceSet::standard();
    screens.youtube = YoutubeServiceOptions();
    for (QString* host :
         {&screens.youtube.endpoints.youtubeWeb, &screens.youtube.endpoints.youtubeApi,
          &screens.youtube.endpoints.youtubeThumbnails}) {
        *host = base;
    }
    screens.youtube.endpoints.googleApis = api.endpoints().googleApis;
    screens.googleAuth = google.auth.get();
    auto catalogue = std::make_unique<WindowsChannelVideoCatalogService>(
        tools.locator(), screens.youtube.endpoints, WindowsChannelVideoCatalogService::Limits{});
    screens.videoCatalogue = catalogue.get();
    AppServices::instance().use(screens);

    initializeServices();
    QQmlApplicationEngine engine;
    QQuickWindow* window = showRootApplication(engine);
    if (!window) {
        return 1;
    }
    window->resize(qEnvironmentVariableIntValue("CHANNEL_BENCH_WIDTH") > 0
                       ? qEnvironmentVariableIntValue("CHANNEL_BENCH_WIDTH")
                       : 1600,
                   1000);
    FrameClock frames(*window);
    waitFor([&] { return window->isExposed(); });
    const double idleFrom = nowMs();
    waitFor([&] { return nowMs() - idleFrom > 2000; });
    const qint64 idleKib = residentKib();

    // What one frame of this window costs when nothing changes: the floor of every frame time.
    const auto stillFrames = [&](const char* name) {
        const double start = nowMs();
        int drawn = 0;
        const auto redraw =
            QObject::connect(window, &QQuickWindow::afterAnimating, window, [&] { ++drawn; });
        const auto again = QObject::connect(
            window, &QQuickWindow::frameSwapped, window, [&] { window->update(); },
            Qt::QueuedConnection);
        window->update();
        waitFor([&] { return drawn >= 120; });
        QObject::disconnect(redraw);
        QObject::disconnect(again);
        const std::vector<double> swaps = frames.swapsSince(start);
        std::vector<double> intervals;
        for (std::size_t i = 1; i < swaps.size(); ++i) {
            intervals.push_back(swaps[i] - swaps[i - 1]);
        }
        std::sort(intervals.begin(), intervals.end());
        std::printf("%-44s median %8.1f ms  (p95 %.1f, max %.1f, %zu frames)\n", name,
                    median(intervals), intervals[intervals.size() * 95 / 100], intervals.back(),
                    intervals.size());
    };
    stillFrames("frame of the idle main screen, redrawn");

    // Signed out: the public listing completed by yt-dlp, against its parts alone.
    // Run 0 warms up (the screen's types compiled, its glyphs and shaders built) and is not
    // counted.
    std::vector<double> firstPageAlone, catalogueAlone, firstCards, firstPageMerged;
    for (int run = 0; run <= runs; ++run) {
        {
            YoutubeService alone(screens.youtube);
            const double start = nowMs();
            const ChannelUploadBatch batch = QCoro::waitFor(
                alone.getChannelUploadsPage(channelId, ChannelUploadSort::newest, true));
            if (run > 0) {
                firstPageAlone.push_back(nowMs() - start);
            }
            if (batch.videos.size() != pageSize) {
                std::fprintf(stderr, "the first page has %lld videos\n",
                             static_cast<long long>(batch.videos.size()));
                return 1;
            }
        }
        {
            WindowsChannelVideoCatalogService alone(tools.locator(), screens.youtube.endpoints, {});
            const double start = nowMs();
            const VideoCatalogue listed = QCoro::waitFor(alone.getMetadata(channelId));
            if (run > 0) {
                catalogueAlone.push_back(nowMs() - start);
            }
            if (listed.size() != videoCount) {
                std::fprintf(stderr, "the catalogue has %lld videos\n",
                             static_cast<long long>(listed.size()));
                return 1;
            }
        }
        // A catalogue service of its own each run: the screen waits for yt-dlp every time.
        catalogue = std::make_unique<WindowsChannelVideoCatalogService>(
            tools.locator(), screens.youtube.endpoints,
            WindowsChannelVideoCatalogService::Limits{});
        screens.videoCatalogue = catalogue.get();
        AppServices::instance().use(screens);

        const double opened = nowMs();
        Page page = openPage(engine, *window);
        if (qEnvironmentVariableIsSet("CHANNEL_BENCH_VERBOSE")) {
            std::printf("  run %d: page made in %.1f ms\n", run, nowMs() - opened);
            QObject::connect(page.state->videos(), &ChannelVideoGridModel::countChanged, page.state,
                             [&, run] {
                                 std::printf("  run %d: %d cards at %.1f ms\n", run,
                                             page.state->videos()->count(), nowMs() - opened);
                             });
        }
        const std::optional<double> cards = firstCardsDrawn(frames, *page.state);
        const std::optional<double> merged = drawnOnce(frames, *page.state, [&] {
            return !page.state->loadingVideos() && page.state->videos()->count() == pageSize &&
                   page.state->videos()->videoAt(0).likeCount.has_value();
        });
        if (!cards || !merged) {
            std::fprintf(stderr, "run %d: the public page was not drawn\n", run);
            return 1;
        }
        if (run > 0) {
            firstCards.push_back(*cards - opened);
            firstPageMerged.push_back(*merged - opened);
        }
        if (qEnvironmentVariableIsSet("CHANNEL_BENCH_VERBOSE")) {
            QString swaps;
            for (double swap : frames.swapsSince(opened)) {
                if (swap > *cards + 1) {
                    break;
                }
                swaps += QString::number(swap - opened, 'f', 0) + QLatin1Char(' ');
            }
            std::printf("  run %d: frames at %s\n", run, qPrintable(swaps));
        }
        page.item.reset();
        findItem(window->contentItem(), QStringLiteral("navigationStack"))->setVisible(true);
        const double closed = nowMs();
        waitFor([&] { return nowMs() - closed > 300; });
    }

    std::printf("Signed out, %d videos, public listing + yt-dlp catalogue:\n", videoCount);
    printSeries("first public page alone (YoutubeService)", firstPageAlone);
    printSeries("catalogue alone (yt-dlp, 20 000 entries)", catalogueAlone);
    printSeries("screen: opening to first cards drawn", firstCards);
    printSeries("screen: opening to first page + catalogue drawn", firstPageMerged);
    const double goal = 1.2 * median(firstPageAlone) + 100;
    std::printf("goal, first cards <= 1.2 x first page alone + 100 ms = %.1f ms: %s\n", goal,
                median(firstCards) <= goal ? "met" : "NOT MET");

    if (qEnvironmentVariableIsSet("CHANNEL_BENCH_PUBLIC_ONLY")) {
        return 0;
    }
    // Signed in: the Data API streams the whole channel.
    if (!google.signIn().value) {
        std::fprintf(stderr, "no Google session\n");
        return 1;
    }
    const double opened = nowMs();
    Page page = openPage(engine, *window);
    const std::optional<double> cards = firstCardsDrawn(frames, *page.state);
    const std::optional<double> whole = drawnOnce(frames, *page.state, [&] {
        return !page.state->loadingVideos() && page.state->videos()->count() == videoCount;
    });
    if (!cards || !whole) {
        std::fprintf(stderr, "the Data API catalogue was not drawn (%d shown)\n",
                     page.state->videos()->count());
        return 1;
    }
    std::printf("\nSigned in, %d videos through the Data API (400 pages of 50):\n", videoCount);
    std::printf("%-44s %8.1f ms\n", "screen: opening to first cards drawn", *cards - opened);
    std::printf("%-44s %8.1f ms\n", "screen: opening to all 20 000 drawn", *whole - opened);

    // Changes of order with everything loaded, each to the next frame drawn.
    std::vector<double> sorts;
    for (int i = 0; i < 2 * runs; ++i) {
        const int order = 1 + i % 3;
        const double start = nowMs();
        page.state->setSortIndex(order == page.state->sortIndex() ? 0 : order);
        if (qEnvironmentVariableIsSet("CHANNEL_BENCH_VERBOSE")) {
            std::printf("  order %d set in %.1f ms\n", page.state->sortIndex(), nowMs() - start);
        }
        const int mark = frames.mark();
        waitFor([&] { return frames.drawnAfter(mark).has_value(); });
        sorts.push_back(*frames.drawnAfter(mark) - start);
        const double settled = nowMs();
        waitFor([&] { return nowMs() - settled > 300; });
    }
    printSeries("change of order, to the next frame drawn", sorts);
    std::printf("goal, under 50 ms: %s\n", median(sorts) < 50 ? "met" : "NOT MET");

    if (qEnvironmentVariable("CHANNEL_BENCH_SCROLL") == QLatin1String("0")) {
        return 0;
    }
    // Scrolling the grid from its top to its bottom: as fast as a fling goes (40 px a frame),
    // over its first 30 000 px; then the whole grid in 600 frames, as by dragging the scroll bar
    // (every frame shows other cards).
    QQuickItem* grid = nullptr;
    const std::function<QQuickItem*(QQuickItem*)> find = [&](QQuickItem* item) -> QQuickItem* {
        if (item->objectName() == QLatin1String("channelVideoGrid")) {
            return item;
        }
        for (QQuickItem* child : item->childItems()) {
            if (QQuickItem* found = find(child)) {
                return found;
            }
        }
        return nullptr;
    };
    grid = find(page.item.get());
    const bool verbose = qEnvironmentVariableIsSet("CHANNEL_BENCH_VERBOSE");
    StallWatch stalls;
    const auto scroll = [&](const char* name, qreal step, qreal distance) {
        const qreal top = grid->property("originY").toReal();
        const qreal bottom = std::min(
            top + distance, top + grid->property("contentHeight").toReal() - grid->height());
        grid->setProperty("contentY", top);
        const double settledAt = nowMs();
        waitFor([&] { return nowMs() - settledAt > 500; });
        const double start = nowMs();
        bool atEnd = false;
        const auto scrolling = QObject::connect(window, &QQuickWindow::afterAnimating, window, [&] {
            const qreal next = std::min(bottom, grid->property("contentY").toReal() + step);
            grid->setProperty("contentY", next);
            atEnd = next >= bottom;
        });
        StageTrace trace(*window);
        trace.readContentY([&] { return grid->property("contentY").toReal() - top; });
        window->update();
        waitFor([&] { return atEnd; }, 900000);
        QObject::disconnect(scrolling);
        trace.stop();
        const std::vector<double> swaps = frames.swapsSince(start);
        std::vector<double> intervals;
        for (std::size_t i = 1; i < swaps.size(); ++i) {
            intervals.push_back(swaps[i] - swaps[i - 1]);
        }
        std::vector<double> sorted = intervals;
        std::sort(sorted.begin(), sorted.end());
        const auto over =
            std::count_if(intervals.begin(), intervals.end(), [](double t) { return t > 32; });
        // Frames still over 32 ms once the time this process was not run is taken out.
        long long overWhenRun = 0;
        for (std::size_t i = 0; i < intervals.size(); ++i) {
            overWhenRun += intervals[i] - stalls.heldWithin(swaps[i], swaps[i + 1]) > 32;
        }
        std::printf("%s (%.0f px a frame): %zu frames in %.1f s, median %.1f ms, p95 %.1f ms, "
                    "p99 %.1f ms, max %.1f ms, %lld over 32 ms (%lld over 32 ms without "
                    "the time the process was not run)\n",
                    name, step, intervals.size(), (swaps.back() - swaps.front()) / 1000,
                    median(intervals), sorted[sorted.size() * 95 / 100],
                    sorted[sorted.size() * 99 / 100], sorted.back(), static_cast<long long>(over),
                    overWhenRun);
        // Qt Quick's renderer does not merge into batches what lies past 1 000 000 px of its
        // batch root (QSG_RENDERER_COORD_LIMIT), and its first frame drawing that makes other
        // pipelines, whose shaders llvmpipe compiles: this bench starts each run with an empty
        // cache folder, so Mesa's shader cache never has them. The grid's cells clip, which makes
        // each a batch root; this frame shows whether the cards stay merged there.
        const auto [slowestMs, slowestAt] = trace.slowest();
        const qreal limit = 1000000;
        const auto [limitMs, limitAt] = trace.slowest(limit - 2 * grid->height(), limit);
        std::printf("  slowest frame %.1f ms at %.0f px from the top", slowestMs, slowestAt);
        if (limitAt > 0) {
            std::printf("; reaching 1 000 000 px, %.1f ms at %.0f px", limitMs, limitAt);
        }
        std::printf("\n");
        if (verbose) {
            trace.printSlow(32, stalls);
        }
    };
    const qreal gridHeight = grid->property("contentHeight").toReal();
    // The same screen at rest, redrawn: what the scrolled frames cost without scrolling.
    grid->setProperty("contentY", grid->property("originY").toReal() + 2000);
    const double restFrom = nowMs();
    waitFor([&] { return nowMs() - restFrom > 1000; });
    stillFrames("frame of the grid at rest, redrawn");
    scroll("scrolling at fling speed", 40, 30000);
    scroll("scrolling top to bottom", gridHeight / 600, gridHeight);

    if (verbose) {
        for (int i = 0; i < 3; ++i) {
            const double gcStart = nowMs();
            engine.collectGarbage();
            std::printf("  a garbage collection of the JS heap: %.1f ms\n", nowMs() - gcStart);
        }
    }
    const double settled = nowMs();
    waitFor([&] { return nowMs() - settled > 2000; });
    const qint64 loadedKib = residentKib();
    std::printf("resident memory: idle window %lld MiB, 20 000 videos loaded and scrolled "
                "%lld MiB (+%lld MiB; goal at most +150 MiB: %s)\n",
                idleKib / 1024, loadedKib / 1024, (loadedKib - idleKib) / 1024,
                loadedKib - idleKib <= 150 * 1024 ? "met" : "NOT MET");
    return 0;
}
