#include "core/detached_task.h"

#include "core/log.h"
#include "support/eventually.h"
#include "support/qt_printers.h"

#include <QCoroTimer>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace mirelo;
using namespace mirelo::test;
using namespace std::chrono_literals;

namespace {

enum class Ending { succeeds, fails, throwsOther };

QCoro::Task<int> work(Ending ending, bool& ended) {
    co_await QCoro::sleepFor(5ms);
    ended = true;
    if (ending == Ending::fails) {
        throw Failure(FailureKind::other, QStringLiteral("Écriture impossible : disque plein"));
    }
    if (ending == Ending::throwsOther) {
        throw std::runtime_error("bad_alloc quelque part");
    }
    co_return 42;
}

} // namespace

TEST(DetachedTask, AFailureIsLoggedToldAndHandedToALivingCaller) {
    const struct {
        Ending ending;
        bool contextAlive;
        QString logLine;
        QString userMessage;
        bool handled;
    } cases[] = {
        {Ending::succeeds, true, {}, {}, false},
        {Ending::fails, true,
         "[TASK] Enregistrement de l’historique a échoué : Écriture impossible : disque plein",
         "Écriture impossible : disque plein", true},
        {Ending::fails, false,
         "[TASK] Enregistrement de l’historique a échoué : Écriture impossible : disque plein",
         "Écriture impossible : disque plein", false},
        {Ending::throwsOther, true,
         "[TASK] Enregistrement de l’historique a échoué : bad_alloc quelque part",
         "Enregistrement de l’historique a échoué.", true},
    };
    for (const auto& c : cases) {
        Log::Capture log;
        QSignalSpy told(&DetachedTaskFailures::instance(), &DetachedTaskFailures::failed);
        auto context = std::make_unique<QObject>();
        std::optional<QString> handled;
        bool ended = false;

        detached(work(c.ending, ended), context.get(),
                 QStringLiteral("Enregistrement de l’historique"),
                 [&handled](const Failure& failure) { handled = failure.message(); });
        if (!c.contextAlive) {
            context.reset();
        }

        ASSERT_TRUE(eventually([&ended] { return ended; }));
        QCoreApplication::processEvents();
        if (c.logLine.isEmpty()) {
            EXPECT_TRUE(log.lines().isEmpty());
            EXPECT_EQ(told.count(), 0);
            continue;
        }
        EXPECT_EQ(log.lines(), QStringList{c.logLine});
        ASSERT_EQ(told.count(), 1);
        EXPECT_EQ(told.at(0).at(0).toString(), "Enregistrement de l’historique");
        EXPECT_EQ(told.at(0).at(1).toString(), c.userMessage);
        EXPECT_EQ(handled.has_value(), c.handled);
    }
}
