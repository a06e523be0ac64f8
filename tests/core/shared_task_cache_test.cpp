#include "core/shared_task_cache.h"

#include "core/failure.h"

#include <QCoroTimer>
#include <QTimer>
#include <gtest/gtest.h>

using namespace mirelo;
using namespace std::chrono_literals;

namespace {

// A key of several parts, as a later caller (a Data API request) would have.
struct PageKey {
    QString channelId;
    int page = 0;
    bool operator==(const PageKey&) const = default;
};

size_t qHash(const PageKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.channelId, key.page);
}

// Counts its runs; after `wait`, gives "{channel}#{page}#{run}" or fails.
struct Loader {
    int runs = 0;
    bool fails = false;

    QCoro::Task<QString> load(PageKey key, std::chrono::milliseconds wait = 10ms) {
        const int run = ++runs;
        const bool failing = fails;
        if (wait > 0ms) {
            co_await QCoro::sleepFor(wait);
        }
        if (failing) {
            throw Failure(FailureKind::transient, QStringLiteral("échec %1").arg(run));
        }
        co_return QStringLiteral("%1#%2#%3").arg(key.channelId).arg(key.page).arg(run);
    }
};

// QCoro::waitFor never returns from a task that throws: the failure is caught in a coroutine.
QCoro::Task<QString> outcome(QCoro::Task<QString> task) {
    try {
        co_return co_await std::move(task);
    } catch (const Failure& failure) {
        co_return failure.message();
    }
}

using Cache = SharedTaskCache<PageKey, QString>;

QCoro::Task<QString> ask(Cache& cache, Loader& loader, PageKey key,
                         std::chrono::milliseconds wait = 10ms) {
    return outcome(cache.get(key, [&loader, key, wait] { return loader.load(key, wait); }));
}

} // namespace

TEST(SharedTaskCache, OneLoadPerKeyReachesEveryWaiterAndStays) {
    Cache cache;
    Loader loader;
    const PageKey first{"UC1", 1};
    auto early = ask(cache, loader, first);
    auto meanwhile = ask(cache, loader, first);
    auto otherPage = ask(cache, loader, {"UC1", 2});

    EXPECT_EQ(QCoro::waitFor(std::move(early)), "UC1#1#1");
    EXPECT_EQ(QCoro::waitFor(std::move(meanwhile)), "UC1#1#1");
    EXPECT_EQ(QCoro::waitFor(std::move(otherPage)), "UC1#2#2");
    EXPECT_EQ(QCoro::waitFor(ask(cache, loader, first)), "UC1#1#1");
    // A load that ends without waiting is kept like any other.
    EXPECT_EQ(QCoro::waitFor(ask(cache, loader, {"UC2", 1}, 0ms)), "UC2#1#3");
    EXPECT_EQ(QCoro::waitFor(ask(cache, loader, {"UC2", 1}, 0ms)), "UC2#1#3");
    EXPECT_EQ(loader.runs, 3);
    EXPECT_TRUE(cache.contains(first));
    EXPECT_FALSE(cache.contains({"UC3", 1}));
}

TEST(SharedTaskCache, AFailureReachesEveryWaiterThenIsForgottenUnlessKept) {
    for (const bool keepFailures : {false, true}) {
        Cache cache(Cache::Options{std::nullopt, keepFailures});
        Loader loader;
        loader.fails = true;
        auto early = ask(cache, loader, {"UC1", 1});
        auto meanwhile = ask(cache, loader, {"UC1", 1});

        EXPECT_EQ(QCoro::waitFor(std::move(early)), "échec 1");
        EXPECT_EQ(QCoro::waitFor(std::move(meanwhile)), "échec 1");
        loader.fails = false;
        EXPECT_EQ(QCoro::waitFor(ask(cache, loader, {"UC1", 1})),
                  keepFailures ? "échec 1" : "UC1#1#2");
    }
}

TEST(SharedTaskCache, AResultExpiresAfterItsTimeOrWhenForgotten) {
    Cache::Clock::time_point now{};
    Cache cache(Cache::Options{1min, false, [&now] { return now; }});
    Loader loader;
    const PageKey key{"UC1", 1};

    EXPECT_EQ(QCoro::waitFor(ask(cache, loader, key)), "UC1#1#1");
    now += 59s;
    EXPECT_EQ(QCoro::waitFor(ask(cache, loader, key)), "UC1#1#1");
    now += 1s;
    EXPECT_FALSE(cache.contains(key));
    EXPECT_EQ(QCoro::waitFor(ask(cache, loader, key)), "UC1#1#2");

    // Forgotten while loading: its waiters still get that load, the next asker a new one.
    auto running = ask(cache, loader, key);
    cache.forget(key);
    cache.forget(key);
    EXPECT_FALSE(cache.contains(key));
    auto next = ask(cache, loader, key);
    EXPECT_EQ(QCoro::waitFor(std::move(running)), "UC1#1#2");
    EXPECT_EQ(QCoro::waitFor(std::move(next)), "UC1#1#3");
}

TEST(SharedTaskCache, LoadsRunningWhenTheCacheGoesAwayStillReachTheirWaiters) {
    Loader loader;
    auto cache = std::make_unique<Cache>();
    auto waiting = ask(*cache, loader, {"UC1", 1});
    cache.reset();
    EXPECT_EQ(QCoro::waitFor(std::move(waiting)), "UC1#1#1");
}
