#include "core/shared_result.h"

#include "core/failure.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QTimer>
#include <gtest/gtest.h>

using namespace mirelo;
using namespace std::chrono_literals;

namespace {

QCoro::Task<int> countedWork(int& runs, bool fails) {
    ++runs;
    QTimer timer;
    timer.start(10ms);
    co_await timer;
    if (fails) {
        throw Failure(FailureKind::transient, "échec");
    }
    co_return 42;
}

// QCoro::waitFor never returns from a task that throws: the failure is caught in a coroutine.
QCoro::Task<QString> outcome(QFuture<int> shared) {
    try {
        co_return QString::number(co_await qCoro(shared).waitForFinished());
    } catch (const Failure& failure) {
        co_return failure.message();
    }
}

} // namespace

TEST(SharedResult, OneRunReachesEveryCallerWithItsValueOrItsFailure) {
    for (const bool fails : {false, true}) {
        int runs = 0;
        const QFuture<int> shared = shareResult(countedWork(runs, fails));
        auto early = outcome(shared);
        const QString expected = fails ? "échec" : "42";
        EXPECT_EQ(QCoro::waitFor(std::move(early)), expected);
        EXPECT_EQ(QCoro::waitFor(outcome(shared)), expected);
        EXPECT_EQ(runs, 1);
    }
}
