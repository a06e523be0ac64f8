#include "core/child_process_runner.h"

#include "core/failure.h"
#include "support/fake_tool_folder.h"
#include "support/task_outcome.h"

#include <QCoroTask>
#include <gtest/gtest.h>

using namespace mirelo;
using namespace std::chrono_literals;
using mirelo::test::caught;
using mirelo::test::failureOf;
using mirelo::test::FakeToolFolder;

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
    EXPECT_EQ(output.standardOutput, QStringLiteral("{\"a\": 1}\nligne 2 é"));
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
