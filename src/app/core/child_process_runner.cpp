#include "core/child_process_runner.h"

#include "core/failure.h"

#include <QCoroSignal>
#include <QDeadlineTimer>
#include <QFileInfo>

namespace mirelo {
namespace {

Failure abandoned() {
    return Failure(FailureKind::other, QStringLiteral("Programme abandonné en cours d'exécution"));
}

std::chrono::milliseconds remaining(const QDeadlineTimer& deadline) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline.remainingTimeAsDuration());
}

} // namespace

ChildProcessRunner::ChildProcessRunner(QString program, QStringList arguments, QObject* parent)
    : QObject(parent), _program(std::move(program)), _arguments(std::move(arguments)),
      _process(new QProcess(this)) {
    _process->setProgram(_program);
    _process->setArguments(_arguments);
    _process->setWorkingDirectory(QFileInfo(_program).absolutePath());
    connect(_process, &QProcess::readyReadStandardOutput, this, &ChildProcessRunner::_readOutput);
    connect(_process, &QProcess::readyReadStandardError, this, &ChildProcessRunner::_readErrors);
}

ChildProcessRunner::~ChildProcessRunner() {
    _abandonProcess();
}

QCoro::Task<int> ChildProcessRunner::run(std::chrono::milliseconds limit) {
    const QDeadlineTimer deadline(limit);
    // The runner may be destroyed while this waits; its child is then ended and nobody reads.
    const QPointer<ChildProcessRunner> alive(this);
    _process->start();
    while (_process->state() == QProcess::Starting) {
        // Running when the program is executing, NotRunning when it could not be.
        co_await qCoro(_process.data(), &QProcess::stateChanged, remaining(deadline));
        if (!alive) {
            throw abandoned();
        }
        if (deadline.hasExpired()) {
            break;
        }
    }
    if (_process->state() != QProcess::Running) {
        const QString reason = _process->errorString();
        _abandonProcess();
        throw Failure(FailureKind::other,
                      QStringLiteral("Impossible de lancer %1 : %2").arg(_programName(), reason));
    }
    _process->closeWriteChannel();
    const auto finished = co_await qCoro(_process.data(), &QProcess::finished, remaining(deadline));
    if (!alive) {
        throw abandoned();
    }
    if (!finished) {
        _abandonProcess();
        throw Failure(FailureKind::timeout, QStringLiteral("%1 n'a pas terminé en %2 s")
                                                .arg(_programName())
                                                .arg(std::chrono::duration<double>(limit).count()));
    }
    _readOutput();
    _readErrors();
    if (!_malformed && (!_output.finish(_onOutputLine) || !_errors.finish(_onErrorLine))) {
        _malformed = true;
    }
    if (_malformed) {
        throw Failure(
            FailureKind::other,
            QStringLiteral("Sortie de %1 illisible : UTF-8 invalide").arg(_programName()));
    }
    const auto [exitCode, exitStatus] = *finished;
    co_return exitStatus == QProcess::NormalExit ? exitCode : -1;
}

void ChildProcessRunner::stop() {
    if (_process && _process->state() != QProcess::NotRunning) {
        _process->terminate();
    }
}

void ChildProcessRunner::_readOutput() {
    if (!_malformed && !_output.append(_process->readAllStandardOutput(), _onOutputLine)) {
        _rejectMalformedOutput();
    }
}

void ChildProcessRunner::_readErrors() {
    if (!_malformed && !_errors.append(_process->readAllStandardError(), _onErrorLine)) {
        _rejectMalformedOutput();
    }
}

void ChildProcessRunner::_rejectMalformedOutput() {
    _malformed = true;
    stop();
}

void ChildProcessRunner::_abandonProcess() {
    if (!_process) {
        return;
    }
    QProcess* process = _process.data();
    _process.clear();
    process->disconnect(this);
    if (process->state() == QProcess::NotRunning) {
        delete process;
        return;
    }
    // The child outlives this runner until it has ended; its handle goes with it.
    process->setParent(nullptr);
    connect(process, &QProcess::finished, process, &QObject::deleteLater);
    process->terminate();
}

QString ChildProcessRunner::_programName() const {
    return QFileInfo(_program).fileName();
}

QCoro::Task<ChildOutput> runToCompletion(QString program, QStringList arguments,
                                         std::chrono::milliseconds limit,
                                         QPointer<QObject> stopWith) {
    ChildProcessRunner runner(std::move(program), std::move(arguments));
    if (stopWith) {
        QObject::connect(stopWith, &QObject::destroyed, &runner, &ChildProcessRunner::stop);
    }
    QStringList output;
    QStringList errors;
    runner.setOutputLineHandler(
        [&output](QByteArrayView line) { output.append(QString::fromUtf8(line)); });
    runner.setErrorLineHandler(
        [&errors](QByteArrayView line) { errors.append(QString::fromUtf8(line)); });
    const int exitCode = co_await runner.run(limit);
    co_return ChildOutput{exitCode, output.join(QLatin1Char('\n')), errors.join(QLatin1Char('\n'))};
}

} // namespace mirelo
