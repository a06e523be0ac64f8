// The Radar over a library of 500 history entries and 100 favourites, its four searches of 20
// results answered at once by the tests' fake YouTube:
// 1. everything generate() does but the searches (profile, queries, fingerprint, the two
//    correction stores, filtering, scoring, jitter, lanes, groups), timed and its heap
//    allocations counted;
// 2. in the real application, from the last search answered to the first frame that shows the
//    home tab's Radar rails, for the first feed and for ten shuffles.
#include "app_services.h"
#include "core/preference_store.h"
#include "fakes/fake_web_server.h"
#include "fakes/youtube_search_index.h"
#include "screens/home_page/home_page_state.h"
#include "services/recommendations/radar_service.h"
#include "services/store/hidden_channels_service.h"
#include "services/store/library_service.h"
#include "services/youtube/channel_preview_metadata_service.h"
#include "startup.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <functional>
#include <mutex>
#include <pthread.h>
#include <time.h>

// Every heap allocation of the process goes through here while `counting` is set.
namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
} // namespace

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void __libc_free(void* pointer);

void* malloc(size_t size) noexcept {
    if (counting.load(std::memory_order_relaxed)) {
        allocations.fetch_add(1, std::memory_order_relaxed);
    }
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) noexcept {
    if (counting.load(std::memory_order_relaxed)) {
        allocations.fetch_add(1, std::memory_order_relaxed);
    }
    return __libc_calloc(count, size);
}
void* realloc(void* pointer, size_t size) noexcept {
    if (counting.load(std::memory_order_relaxed)) {
        allocations.fetch_add(1, std::memory_order_relaxed);
    }
    return __libc_realloc(pointer, size);
}
void free(void* pointer) noexcept {
    __libc_free(pointer);
}
}

using namespace mirelo;
using namespace mirelo::test;

namespace {

constexpr int historyCount = 500;
constexpr int favoritesCount = 100;
constexpr int resultsPerSearch = 20;
constexpr int repetitions = 200;
constexpr int shuffles = 10;

const QStringList words =
    QStringLiteral("minecraft survie recette tarte volcans islande histoire empire bourse finance "
                   "guitare concert nasa fusée voiture électrique tutoriel python cuisine "
                   "italienne documentaire océan politique élections jeux vidéo test smartphone "
                   "randonnée alpes")
        .split(QLatin1Char(' '));

QString title(QRandomGenerator& random, int number) {
    QStringList picked;
    const int count = random.bounded(3, 9);
    for (int i = 0; i < count; ++i) {
        picked.append(words.at(random.bounded(int(words.size()))));
    }
    return picked.join(QLatin1Char(' ')) + QStringLiteral(" #%1").arg(number);
}

// Thumbnails come from `thumbnails`: the machine running the benchmark may have no way out,
// and a picture that never arrives keeps its card's spinner turning.
VideoItem libraryVideo(QRandomGenerator& random, int number, const QUrl& thumbnails) {
    VideoItem video;
    video.id = QStringLiteral("lib%1").arg(number, 8, 10, QLatin1Char('0'));
    video.title = title(random, number);
    video.author = QStringLiteral("Chaîne %1").arg(random.bounded(1, 121));
    video.thumbnailUrl =
        thumbnails.toString() + QStringLiteral("/vi/%1/hqdefault.jpg").arg(video.id);
    video.duration = std::chrono::seconds(random.bounded(60, 5400));
    video.viewCount = random.bounded(100, 10000000);
    return video;
}

QString listJson(const QList<VideoItem>& videos) {
    OrderedJson array = OrderedJson::array();
    for (const VideoItem& video : videos) {
        array.push_back(video.toJson());
    }
    return qs(array.dump());
}

// Twenty new videos for a query; the same query always gets the same ones.
QList<IndexedVideo> resultsFor(const QString& query) {
    QRandomGenerator random(qHash(query));
    QList<IndexedVideo> results;
    for (int n = 0; n < resultsPerSearch; ++n) {
        const int number = int(random.bounded(1000000));
        results.append(
            {QStringLiteral("res%1").arg(number, 8, 10, QLatin1Char('0')), title(random, number),
             QStringLiteral("Chaîne %1").arg(random.bounded(1, 200)),
             QStringLiteral("UCbench%1").arg(random.bounded(1, 200)).leftJustified(24, '0'),
             int(random.bounded(60, 3600)), random.bounded(100, 5000000),
             QStringLiteral("Une description de quelques mots pour la carte.")});
    }
    return results;
}

VideoItem asVideo(const IndexedVideo& indexed) {
    VideoItem video;
    video.id = indexed.id;
    video.title = indexed.title;
    video.author = indexed.channel;
    video.channelId = indexed.channelId;
    video.duration = std::chrono::seconds(indexed.seconds);
    video.viewCount = indexed.views;
    video.description = indexed.description;
    return video;
}

template <typename T> T median(QList<T> values) {
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// Everything generate() does but its searches.
void scoringAndAssembly(PreferenceStore& store, LibraryService& library,
                        HiddenChannelsService& hidden, YoungAudienceLevel youngAudience) {
    RadarServiceOptions options;
    RadarService radar(store, library, hidden, options);
    const QDateTime now = QDateTime::currentDateTime();
    QList<VideoItem> merged;
    for (const QString& query : RadarService::_buildQueries(
             RadarService::_buildProfile(library.history(), library.favorites()),
             RadarSessionMode::normal, QStringLiteral("Tous"))) {
        for (const IndexedVideo& result : resultsFor(query)) {
            merged.append(asVideo(result));
        }
    }
    QList<double> times;
    QList<long> counts;
    qsizetype shown = 0;
    for (int r = 0; r < repetitions; ++r) {
        QElapsedTimer clock;
        allocations = 0;
        counting = true;
        clock.start();
        RadarService::Inputs inputs;
        inputs.interest = QStringLiteral("Tous");
        inputs.dismissed = radar._readDismissed();
        inputs.reducedAuthors = radar._readReducedAuthors();
        [[maybe_unused]] const QString fingerprint =
            RadarService::_fingerprint(library.history(), library.favorites(), inputs.dismissed,
                                       inputs.reducedAuthors, hidden.revision(), youngAudience);
        inputs.profile = RadarService::_buildProfile(library.history(), library.favorites());
        [[maybe_unused]] const QStringList queries =
            RadarService::_buildQueries(inputs.profile, inputs.mode, inputs.interest);
        inputs.isHidden = [&hidden](const VideoItem& video) { return hidden.isHiddenVideo(video); };
        inputs.youngAudienceLevel = youngAudience;
        inputs.seed = RadarService::_jitterSeed(inputs.mode, now.date(), r);
        const RadarFeed feed = RadarService::_assemble(inputs, merged, now);
        const qint64 elapsed = clock.nsecsElapsed();
        counting = false;
        times.append(elapsed / 1e6);
        counts.append(allocations.load());
        shown = feed.forYou.size() + feed.continueTopic.size() + feed.discovery.size();
    }
    std::printf("scoring and assembly (%lld candidates, %lld in the lanes, young-audience filter "
                "%s): median %.2f ms, min %.2f ms, max %.2f ms; %ld allocations\n",
                static_cast<long long>(merged.size()), static_cast<long long>(shown),
                youngAudience == YoungAudienceLevel::strict ? "strict" : "off", median(times),
                *std::min_element(times.cbegin(), times.cend()),
                *std::max_element(times.cbegin(), times.cend()), median(counts));
}

// Runs the event loop, as the application does, until `done` holds: QTest::qWaitFor sleeps
// 10 ms between its passes, and every step of an answer (the fake's head and body, the
// client's headers, body and end) would wait for one of them.
// The CPU time `clock` has used, in milliseconds: a thread's (pthread_getcpuclockid) or the
// process's. Less sensitive than the elapsed time to what the machine's other work does.
qint64 cpuNanoseconds(clockid_t clock) {
    timespec time{};
    clock_gettime(clock, &time);
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}

bool runUntil(const std::function<bool()>& done, int timeoutMs) {
    if (done()) {
        return true;
    }
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done()) {
            loop.quit();
        }
    });
    check.start(1);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

void runFor(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// With RADAR_BENCH_VERBOSE=1, what happened when until the first feed was drawn.
class Timeline {
public:
    explicit Timeline(const QElapsedTimer& clock)
        : _clock(clock), _on(qEnvironmentVariableIntValue("RADAR_BENCH_VERBOSE") == 1) {}
    bool on() const { return _on; }
    void add(const QString& what) {
        if (!_on) {
            return;
        }
        const std::lock_guard lock(_mutex);
        _events.append({_clock.nsecsElapsed(), what});
    }
    void print(qint64 from) {
        if (!_on) {
            return;
        }
        const std::lock_guard lock(_mutex);
        // On the monotonic clock, where `perf record -k mono` puts its samples.
        std::printf("  times from %.3f s (monotonic)\n",
                    (_clock.msecsSinceReference() + from / 1e6) / 1e3);
        for (const auto& [time, what] : _events) {
            if (time >= from) {
                std::printf("  %8.1f ms  %s\n", (time - from) / 1e6, qPrintable(what));
            }
        }
        _events.clear();
    }

private:
    const QElapsedTimer& _clock;
    const bool _on;
    std::mutex _mutex;
    QList<std::pair<qint64, QString>> _events;
};

int countVisible(QQuickItem* root, const QString& name) {
    if (!root->isVisible()) {
        return 0;
    }
    int count = root->objectName() == name ? 1 : 0;
    for (QQuickItem* child : root->childItems()) {
        count += countVisible(child, name);
    }
    return count;
}

QQuickItem* findVisible(QQuickItem* root, const QString& name) {
    if (!root->isVisible()) {
        return nullptr;
    }
    if (root->objectName() == name) {
        return root;
    }
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = findVisible(child, name)) {
            return found;
        }
    }
    return nullptr;
}

// Whether every Radar rail within the window holds the cards its width shows (the rails are
// built after the first frame, and their cards may come over several frames).
bool radarRailsFilled(QQuickWindow* window) {
    const QRectF shown(0, 0, window->width(), window->height());
    bool anyRail = false;
    for (const QString& name :
         {QStringLiteral("forYouSection"), QStringLiteral("continueTopicSection"),
          QStringLiteral("discoverySection")}) {
        QQuickItem* section = findVisible(window->contentItem(), name);
        QQuickItem* list = section ? findVisible(section, QStringLiteral("railList")) : nullptr;
        if (!list || !list->mapRectToScene(list->boundingRect()).intersects(shown)) {
            continue;
        }
        anyRail = true;
        const int rows = list->property("count").toInt();
        const auto* content = list->property("contentItem").value<QQuickItem*>();
        int cards = 0;
        qreal cardWidth = 0;
        for (const QQuickItem* child : content->childItems()) {
            if (child->objectName() == QStringLiteral("radarCard") && child->isVisible()) {
                ++cards;
                cardWidth = child->width();
            }
        }
        const qreal step = cardWidth + list->property("spacing").toReal();
        const int fitting = step > 0 ? int(std::ceil(list->width() / step)) : 1;
        if (cards < std::min(rows, fitting)) {
            return false;
        }
    }
    return anyRail;
}

} // namespace

int main(int argc, char* argv[]) {
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
    prepareProcess();
    QGuiApplication application(argc, argv);
    // The fake YouTube answers from a thread of its own, as a server elsewhere would: on the GUI
    // thread, its work for the thumbnails and channel pages the cards ask for would be counted.
    QThread serverThread;
    serverThread.start();
    QObject serverHome;
    serverHome.moveToThread(&serverThread);
    std::unique_ptr<FakeWebServer> fake;
    QMetaObject::invokeMethod(
        &serverHome, [&fake] { fake = std::make_unique<FakeWebServer>(); },
        Qt::BlockingQueuedConnection);
    FakeWebServer& server = *fake;
    const auto stopServer = qScopeGuard([&] {
        QMetaObject::invokeMethod(
            &serverHome, [&fake] { fake.reset(); }, Qt::BlockingQueuedConnection);
        serverThread.quit();
        serverThread.wait();
    });
    {
        QRandomGenerator random(7);
        QList<VideoItem> history;
        QList<VideoItem> favorites;
        for (int n = 0; n < historyCount; ++n) {
            history.append(libraryVideo(random, n, server.baseUrl()));
        }
        for (int n = 0; n < favoritesCount; ++n) {
            favorites.append(libraryVideo(random, 100000 + n, server.baseUrl()));
        }
        PreferenceStore seed(
            QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
            QStringLiteral("/preferences.sqlite"));
        seed.setText(QStringLiteral("mirelo.history.v1"), listJson(history));
        seed.setText(QStringLiteral("mirelo.favorites.v1"), listJson(favorites));
    }

    QElapsedTimer clock;
    clock.start();
    Timeline timeline(clock);
    std::atomic<int> searches{0};
    std::atomic<qint64> lastAnswer{0};
    // RADAR_BENCH_FIRST_ANSWERS_DELAY=N holds the first feed's answers back N ms, as a network
    // would: the home tab has then built its rails when they come.
    const int firstAnswersDelay = qEnvironmentVariableIntValue("RADAR_BENCH_FIRST_ANSWERS_DELAY");
    qint64 firstAnswersAt = 0;
    const auto answerSearches = [&] {
        server.on(YoutubeSearchIndex::path, [&](const FakeRequest& request) {
            const QString query =
                qs(Json::parse(request.body.toStdString())["query"].get<std::string>());
            if (searches < 4 && firstAnswersDelay > 0) {
                if (firstAnswersAt == 0) {
                    firstAnswersAt = clock.nsecsElapsed() + firstAnswersDelay * 1000000LL;
                }
                QThread::usleep(std::max<qint64>(0, firstAnswersAt - clock.nsecsElapsed()) / 1000);
            }
            ++searches;
            lastAnswer = clock.nsecsElapsed();
            timeline.add(QStringLiteral("answer %1 written").arg(searches.load()));
            return FakeAnswer::json(webSearchAnswer(resultsFor(query)));
        });
    };
    QMetaObject::invokeMethod(&serverHome, answerSearches, Qt::BlockingQueuedConnection);

    AppServiceSet screens = AppServiceSet::standard();
    RadarServiceOptions options;
    options.youtube.endpoints.youtubeWeb = server.baseUrl().toString();
    options.youtube.endpoints.youtubeThumbnails = server.baseUrl().toString();
    RadarService radar(PreferenceStore::instance(), LibraryService::instance(),
                       HiddenChannelsService::instance(), options);
    ChannelPreviewMetadataService previews(options.youtube);
    screens.radar = &radar;
    screens.channelPreviews = &previews;
    AppServices::instance().use(std::move(screens));
    initializeServices();
    for (const YoungAudienceLevel level : {YoungAudienceLevel::off, YoungAudienceLevel::strict}) {
        scoringAndAssembly(PreferenceStore::instance(), LibraryService::instance(),
                           HiddenChannelsService::instance(), level);
    }

    const qint64 engineStart = clock.nsecsElapsed();
    QQmlApplicationEngine engine;
    QQuickWindow* window = showRootApplication(engine);
    if (!window) {
        return 1;
    }
    window->resize(1280, 800);
    // When the home tab takes the new feed: before it, the searches' answers are read and the
    // feed assembled; after it, the cards are filled and the frame drawn. The rails' frame is
    // the first one synchronized after the feed was taken (the GUI thread waits during a
    // synchronization, so a frame being drawn then is an older one), told as it is swapped.
    std::atomic<qint64> feedShown{0};
    std::atomic<bool> feedWaiting{false};
    std::atomic<bool> feedSynchronized{false};
    std::atomic<qint64> railsSwapped{0};
    // The first feed's CPU time: the GUI thread's from the feed taken to the rails'
    // synchronization, and the other threads' (render thread, llvmpipe's threads) from that
    // synchronization to the swap.
    clockid_t guiCpuClock{};
    pthread_getcpuclockid(pthread_self(), &guiCpuClock);
    std::atomic<bool> firstFeedCounted{false};
    std::atomic<qint64> guiCpuAtFeed{0};
    std::atomic<qint64> guiCpuToSync{0};
    std::atomic<qint64> guiCpuAtSync{0};
    std::atomic<qint64> processCpuAtSync{0};
    std::atomic<qint64> othersCpuToSwap{0};
    QObject::connect(
        window, &QQuickWindow::afterSynchronizing, window,
        [&] {
            if (feedWaiting && radarRailsFilled(window)) {
                feedSynchronized = true;
                if (!firstFeedCounted) {
                    guiCpuAtSync = cpuNanoseconds(guiCpuClock);
                    guiCpuToSync = guiCpuAtSync - guiCpuAtFeed;
                    processCpuAtSync = cpuNanoseconds(CLOCK_PROCESS_CPUTIME_ID);
                }
                timeline.add(QStringLiteral("  render: rails filled"));
            }
        },
        Qt::DirectConnection);
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [&] {
            if (feedWaiting && feedSynchronized) {
                railsSwapped = clock.nsecsElapsed();
                if (!firstFeedCounted) {
                    othersCpuToSwap = cpuNanoseconds(CLOCK_PROCESS_CPUTIME_ID) - processCpuAtSync -
                                      (cpuNanoseconds(guiCpuClock) - guiCpuAtSync);
                    firstFeedCounted = true;
                }
                feedSynchronized = false;
                feedWaiting = false;
            }
        },
        Qt::DirectConnection);
    if (timeline.on()) {
        QObject::connect(
            window, &QQuickWindow::beforeSynchronizing, window,
            [&] { timeline.add(QStringLiteral("  render: synchronizing")); }, Qt::DirectConnection);
        QObject::connect(
            window, &QQuickWindow::afterRendering, window,
            [&] { timeline.add(QStringLiteral("  render: rendered")); }, Qt::DirectConnection);
        QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [&] { timeline.add(QStringLiteral("  render: swapped")); }, Qt::DirectConnection);
        QObject::connect(window, &QQuickWindow::afterAnimating, window, [&] {
            timeline.add(
                QStringLiteral("GUI: frame starts, %1 Radar cards")
                    .arg(countVisible(window->contentItem(), QStringLiteral("radarCard"))));
        });
    }
    QQuickItem* page = findVisible(window->contentItem(), QStringLiteral("homePage"));
    auto* homePage = page ? page->findChild<HomePageState*>() : nullptr;
    if (!homePage) {
        std::fprintf(stderr, "no home tab\n");
        return 1;
    }
    if (timeline.on()) {
        QObject* rails = page->findChild<QObject*>(QStringLiteral("homeRails"));
        std::printf("  rails loader %s\n", rails ? "found" : "not found");
        // The loader's asynchronous build, told at the frame after its status changed.
        QObject::connect(window, &QQuickWindow::afterAnimating, page, [&timeline, rails] {
            static int status = -1;
            if (rails && rails->property("status").toInt() != status) {
                status = rails->property("status").toInt();
                timeline.add(QStringLiteral("GUI: home rails loader status %1").arg(status));
            }
        });
    }
    QObject::connect(homePage, &HomePageState::feedChanged, [&] {
        timeline.add(QStringLiteral("feed taken"));
        feedShown = clock.nsecsElapsed();
        guiCpuAtFeed = cpuNanoseconds(guiCpuClock);
        railsSwapped = 0;
        feedWaiting = true;
    });

    // From the last of four answers to the first frame swapped once the rails are filled.
    QList<double> latencies;
    QList<double> toFeed;
    QList<double> toFrame;
    const auto measureRound = [&](int searchesBefore) {
        if (!runUntil([&] { return searches >= searchesBefore + 4; }, 10000)) {
            return false;
        }
        QQuickItem* shuffle = findVisible(window->contentItem(), QStringLiteral("shuffleButton"));
        if (!runUntil(
                [&] {
                    return railsSwapped > 0 && shuffle->isEnabled() &&
                           findVisible(window->contentItem(), QStringLiteral("radarCard"));
                },
                10000)) {
            return false;
        }
        latencies.append((railsSwapped - lastAnswer) / 1e6);
        toFeed.append((feedShown - lastAnswer) / 1e6);
        toFrame.append((railsSwapped - feedShown) / 1e6);
        return true;
    };
    if (!measureRound(0)) {
        timeline.print(engineStart);
        std::fprintf(stderr, "the first feed was not drawn\n");
        return 1;
    }
    timeline.print(engineStart);
    const double first = latencies.takeFirst();
    const double firstToFeed = toFeed.takeFirst();
    const double firstToFrame = toFrame.takeFirst();
    for (int s = 0; s < shuffles; ++s) {
        runFor(300);
        const int before = searches;
        QQuickItem* shuffle = findVisible(window->contentItem(), QStringLiteral("shuffleButton"));
        QTest::mouseClick(
            window, Qt::LeftButton, {},
            shuffle->mapToScene(QPointF(shuffle->width() / 2, shuffle->height() / 2)).toPoint());
        if (!measureRound(before)) {
            std::fprintf(stderr, "shuffle %d was not drawn\n", s);
            return 1;
        }
    }
    std::printf("last answer to rails drawn: first feed %.1f ms; %d shuffles: median %.1f ms, "
                "min %.1f ms, max %.1f ms\n",
                first, shuffles, median(latencies),
                *std::min_element(latencies.cbegin(), latencies.cend()),
                *std::max_element(latencies.cbegin(), latencies.cend()));
    std::printf("  of which last answer to the feed taken by the home tab: first %.1f ms, median "
                "%.1f ms; feed taken to the frame swapped: first %.1f ms, median %.1f ms\n",
                firstToFeed, median(toFeed), firstToFrame, median(toFrame));
    std::printf("  first feed's CPU time: GUI thread from the feed taken to the rails' "
                "synchronization %.1f ms; the other threads from there to the swap %.1f ms\n",
                guiCpuToSync / 1e6, othersCpuToSwap / 1e6);
    return 0;
}
