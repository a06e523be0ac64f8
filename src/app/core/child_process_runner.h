#pragma once

#include "core/utf8_line_splitter.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QStringList>
#include <chrono>
#include <functional>

namespace mirelo {

// One run of an outside program: started directly (no shell) with its own folder as working
// directory, its output read line by line as strict UTF-8 (handed over as UTF-8 bytes), its
// exit awaited within a limit.
// A child nobody waits for any more (time limit, malformed output, stop, runner destroyed) is
// sent the terminate signal, never left behind.
class ChildProcessRunner : public QObject {
    Q_OBJECT

public:
    using LineHandler = Utf8LineSplitter::LineHandler;

    ChildProcessRunner(QString program, QStringList arguments, QObject* parent = nullptr);
    ~ChildProcessRunner() override;

    void setOutputLineHandler(LineHandler handler) { _onOutputLine = std::move(handler); }
    void setErrorLineHandler(LineHandler handler) { _onErrorLine = std::move(handler); }

    // Starts the child and returns its exit code (-1 when it was killed by a signal). Fails with
    // a timeout when `limit` elapses first, otherwise when it cannot start or writes bytes that
    // are not UTF-8.
    QCoro::Task<int> run(std::chrono::milliseconds limit);
    // Ends a running child; its run then returns.
    void stop();

private:
    void _readOutput();
    void _readErrors();
    void _rejectMalformedOutput();
    void _abandonProcess();
    QString _programName() const;

    QString _program;
    QStringList _arguments;
    QPointer<QProcess> _process;
    Utf8LineSplitter _output;
    Utf8LineSplitter _errors;
    LineHandler _onOutputLine = [](QByteArrayView) {};
    LineHandler _onErrorLine = [](QByteArrayView) {};
    bool _malformed = false;
};

// The whole standard output and error output of a run, lines joined with "\n".
struct ChildOutput {
    int exitCode = 0;
    QString standardOutput;
    QString standardError;
};

// Runs `program` to its end and returns everything it wrote; fails like ChildProcessRunner::run.
// When `stopWith` is destroyed first, the child is ended and the run returns what it had.
QCoro::Task<ChildOutput> runToCompletion(QString program, QStringList arguments,
                                         std::chrono::milliseconds limit,
                                         QPointer<QObject> stopWith = nullptr);

} // namespace mirelo
