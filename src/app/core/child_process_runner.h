#pragma once

#include "core/child_process_group.h"
#include "core/failure.h"
#include "core/utf8_line_splitter.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>

namespace mirelo {

// What one run of an outside program may cost.
struct ChildRunLimits {
    static constexpr qsizetype defaultLineBytes = 16 * 1024 * 1024;
    static constexpr qsizetype defaultKeptBytes = 64 * 1024 * 1024;

    template <typename Rep, typename Period>
    ChildRunLimits(std::chrono::duration<Rep, Period> time)
        : time(std::chrono::duration_cast<std::chrono::milliseconds>(time)) {}

    // From the start to the exit.
    std::chrono::milliseconds time;
    // One line of output still waiting for its "\n".
    qsizetype lineBytes = defaultLineBytes;
    // Everything a whole-output run keeps (runToCompletion).
    qsizetype keptBytes = defaultKeptBytes;
    // Between the terminate signal and the kill signal when the child is ended.
    std::chrono::milliseconds endGrace = ChildProcessGroup::defaultEndGrace;
};

// One run of an outside program: started directly (no shell) with its own folder as working
// directory, as the leader of its own process group, its output read line by line as strict
// UTF-8 (handed over as UTF-8 bytes), its exit awaited within a limit.
// A child nobody waits for any more (time limit, malformed or oversized output, stop, runner
// destroyed) is ended with its whole group, never left behind: the terminate signal, then the
// kill signal after a grace.
class ChildProcessRunner : public QObject {
    Q_OBJECT

public:
    using LineHandler = Utf8LineSplitter::LineHandler;

    ChildProcessRunner(QString program, QStringList arguments, QObject* parent = nullptr);
    ~ChildProcessRunner() override;

    void setOutputLineHandler(LineHandler handler) { _onOutputLine = std::move(handler); }
    void setErrorLineHandler(LineHandler handler) { _onErrorLine = std::move(handler); }

    // Starts the child and returns its exit code (-1 when it was killed by a signal). Fails with
    // a timeout when the time limit elapses first, otherwise when it cannot start, writes bytes
    // that are not UTF-8 or a line longer than the limit, or was failed by fail().
    QCoro::Task<int> run(ChildRunLimits limits);
    // Ends a running child; its run then returns.
    void stop();
    // Ends a running child; its run then fails with `failure`. Output still to come is dropped.
    void fail(Failure failure);

private:
    void _readOutput();
    void _readErrors();
    void _take(Utf8LineSplitter& splitter, const QByteArray& bytes, const LineHandler& onLine);
    void _abandonProcess();
    QString _programName() const;

    QString _program;
    QStringList _arguments;
    QPointer<QProcess> _process;
    qint64 _leader = 0;
    ChildRunLimits _limits{std::chrono::milliseconds(0)};
    Utf8LineSplitter _output;
    Utf8LineSplitter _errors;
    LineHandler _onOutputLine = [](QByteArrayView) {};
    LineHandler _onErrorLine = [](QByteArrayView) {};
    std::optional<Failure> _failure;
};

// The whole standard output (UTF-8) and error output of a run, lines joined with "\n".
struct ChildOutput {
    int exitCode = 0;
    QByteArray standardOutput;
    QString standardError;
};

// Runs `program` to its end and returns everything it wrote; fails like ChildProcessRunner::run,
// and when the output kept passes `limits.keptBytes`. When `stopWith` is destroyed first, the
// child is ended and the run returns what it had.
QCoro::Task<ChildOutput> runToCompletion(QString program, QStringList arguments,
                                         ChildRunLimits limits,
                                         QPointer<QObject> stopWith = nullptr);

} // namespace mirelo
