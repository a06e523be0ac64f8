#include "core/child_process_runner.h"

#include "core/failure.h"
#include "support/fake_tool_folder.h"
#include "support/stubborn_program.h"
#include "support/task_outcome.h"

#include <QCoroTask>
#include <gtest/gtest.h>

using namespace mirelo;
using namespace std::chrono_literals;
using namespace mirelo::test;

namespace {

FailureKind kindOf(QCoro::Task<ChildOutput> run) {
    const std::optional<Failure> failure = failureOf(std::move(run));
    EXPECT_TRUE(failure) << "the run did not fail";
    return failure ? failure->kind() : FailureKind::other;
}

} // namespace

TEST(ChildProcessRunner, RunsTheProgramDirectlyInItsFolderAndTakesItsOutputWhole) {
    FakeToolFolder tools;
    tools.script(Json::array({{{"stdout", "{\"a\": 1}\nligne 2 é\n"},
                               {"stderr", "avertissement\nsuite"},
                               {"exitCode", 3}}}));
    const QStringList arguments = {"--ignore-config", "a b", "$(touch x)", "*", "ytsearch20:é"};

    const ChildOutput output = QCoro::waitFor(runToCompletion(tools.ytDlp(), arguments, 10s));

    EXPECT_EQ(output.exitCode, 3);
    EXPECT_EQ(output.standardOutput, QByteArray("{\"a\": 1}\nligne 2 é"));
    EXPECT_EQ(output.standardError, QStringLiteral("avertissement\nsuite"));
    ASSERT_EQ(tools.calls().size(), 1u);
    EXPECT_EQ(tools.arguments(0), arguments);
    EXPECT_EQ(qs(tools.calls()[0]["cwd"].get<std::string>()), tools.folder());
}

TEST(ChildProcessRunner, FailsAndLeavesNoChildBehind) {
    FakeToolFolder tools;
    const QString invalidOutput = tools.write("invalid.bin", "{\"id\": \"ok\"}\n\xff\xfe\n");
    tools.script(Json::array({{{"match", "pause"}, {"stdout", "début\n"}, {"hang", true}},
                              {{"match", "malformed-then-wait"},
                               {"stdoutFile", stdString(invalidOutput)},
                               {"hang", true}},
                              {{"match", "malformed"}, {"stdoutFile", stdString(invalidOutput)}}}));

    EXPECT_EQ(kindOf(runToCompletion(tools.ytDlp(), {"pause"}, 300ms)), FailureKind::timeout);
    EXPECT_EQ(kindOf(runToCompletion(tools.ytDlp(), {"malformed"}, 10s)), FailureKind::other);
    // The malformed bytes end the child at once; the limit is never reached.
    EXPECT_EQ(kindOf(runToCompletion(tools.ytDlp(), {"malformed-then-wait"}, 600s)),
              FailureKind::other);
    EXPECT_EQ(tools.calls().size(), 3u);
    EXPECT_TRUE(tools.childrenEnded());
}

TEST(ChildProcessRunner, ReportsAProgramThatCannotStart) {
    FakeToolFolder tools;
    const QString notExecutable = tools.write("not-a-program", "text");
    for (const QString& program : {notExecutable, tools.folder() + "/absent"}) {
        const std::optional<Failure> failure = failureOf(runToCompletion(program, {}, 10s));
        ASSERT_TRUE(failure) << "started " << program.toStdString();
        EXPECT_EQ(failure->kind(), FailureKind::other);
        EXPECT_TRUE(failure->message().startsWith("Impossible de lancer "))
            << failure->message().toStdString();
    }
}

TEST(ChildProcessRunner, StreamsLinesAndStopsOnRequest) {
    FakeToolFolder tools;
    tools.script(Json::array({{{"stdout", "un\ndeux\n"}, {"lineDelayMs", 20}, {"hang", true}}}));
    ChildProcessRunner runner(tools.ytDlp(), {});
    QStringList lines;
    runner.setOutputLineHandler([&](QByteArrayView line) {
        lines << QString::fromUtf8(line);
        if (line == "deux") {
            runner.stop();
        }
    });

    const int exitCode = QCoro::waitFor(runner.run(60s));

    EXPECT_EQ(lines, (QStringList{"un", "deux"}));
    EXPECT_EQ(exitCode, -1);
    EXPECT_TRUE(tools.childrenEnded());
}

TEST(ChildProcessRunner, EndsItsChildWhenDestroyedWhileRunning) {
    FakeToolFolder tools;
    tools.script(Json::array({{{"hang", true}}}));
    auto* runner = new ChildProcessRunner(tools.ytDlp(), {});
    auto run = caught(runner->run(600s));
    ASSERT_TRUE(tools.startedTimes(1));

    delete runner;

    const std::optional<Failure> failure = QCoro::waitFor(std::move(run));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message(), "Programme abandonné en cours d'exécution");
    EXPECT_TRUE(tools.childrenEnded());
}

TEST(ChildProcessRunner, FailsAndEndsTheChildOnceItsOutputPassesTheBytesKept) {
    FakeToolFolder tools;
    // 1000 lines of 10 bytes and their "\n": 11 000 bytes kept.
    tools.script(Json::array({{{"stdout", QByteArray("0123456789\n").repeated(1000)}}}));
    const QString endless = tools.write("endless", "#!/bin/sh\nexec yes '{\"id\":\"x\"}'\n");
    const QString endlessLine =
        tools.write("endless-line", "#!/bin/sh\nexec tr '\\0' x </dev/zero\n");
    for (const QString& program : {endless, endlessLine}) {
        QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner);
    }
    const auto limits = [](qsizetype keptBytes, qsizetype lineBytes) {
        ChildRunLimits limits(600s);
        limits.keptBytes = keptBytes;
        limits.lineBytes = lineBytes;
        limits.endGrace = 100ms;
        return limits;
    };

    EXPECT_EQ(QCoro::waitFor(runToCompletion(tools.ytDlp(), {}, limits(11000, 10))).exitCode, 0);
    const struct {
        QString program;
        ChildRunLimits limits;
        QString message;
    } cases[] = {
        {tools.ytDlp(), limits(10999, 10),
         "Sortie de yt-dlp trop volumineuse : plus de 0.01049 Mio"},
        {endless, limits(1024 * 1024, 1024), "Sortie de endless trop volumineuse : plus de 1 Mio"},
        {endlessLine, limits(1024 * 1024, 256 * 1024),
         "Sortie de endless-line trop volumineuse : une ligne dépasse 0.25 Mio"},
    };
    for (const auto& c : cases) {
        const std::optional<Failure> failure = failureOf(runToCompletion(c.program, {}, c.limits));
        ASSERT_TRUE(failure) << c.program.toStdString();
        EXPECT_EQ(failure->kind(), FailureKind::other);
        EXPECT_EQ(failure->message(), c.message);
    }
    // A streaming run keeps nothing but the line still waiting for its "\n".
    ChildProcessRunner streaming(endlessLine, {});
    const std::optional<Failure> failure = failureOf(streaming.run(limits(1024, 256 * 1024)));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message(),
              "Sortie de endless-line trop volumineuse : une ligne dépasse 0.25 Mio");
    EXPECT_TRUE(tools.childrenEnded());
}

TEST(ChildProcessRunner, EndsTheWholeGroupOfAChildThatIgnoresTheTerminateSignal) {
    FakeToolFolder tools;
    const QString program = writeStubbornProgram(tools.folder(), "stubborn");

    enum class Ending { timeLimit, stop, destroyed };
    for (const Ending ending : {Ending::timeLimit, Ending::stop, Ending::destroyed}) {
        ChildRunLimits limits(ending == Ending::timeLimit ? 300ms : 600s);
        limits.endGrace = 100ms;
        auto* runner = new ChildProcessRunner(program, {});
        auto run = caught(runner->run(limits));
        const QList<QList<qint64>> runs = stubbornPids(tools.folder(), 1);
        ASSERT_EQ(runs.size(), 1);
        const QList<qint64> pids = runs.first();
        // The child leads a group of its own, which its own child joins.
        EXPECT_EQ(processStatus(pids[0])->second, pids[0]);
        EXPECT_EQ(processStatus(pids[1])->second, pids[0]);

        if (ending == Ending::stop) {
            runner->stop();
        } else if (ending == Ending::destroyed) {
            delete std::exchange(runner, nullptr);
        }
        QCoro::waitFor(std::move(run));
        delete runner;

        EXPECT_TRUE(eventually([&] { return !isRunning(pids[0]) && !isRunning(pids[1]); }))
            << "ending " << int(ending);
        killLeftovers(pids);
    }
}
