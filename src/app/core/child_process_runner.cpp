#include "core/child_process_runner.h"

#include <QCoroSignal>
#include <QDeadlineTimer>
#include <QFileInfo>

namespace mirelo {
namespace {

Failure abandoned() {
    return Failure(FailureKind::other, QStringLiteral("Programme abandonné en cours d'exécution"));
}

QString mebibytes(qsizetype bytes) {
    return QString::number(double(bytes) / (1024 * 1024), 'g', 4);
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
    ChildProcessGroup::leadOwnGroup(*_process);
    connect(_process, &QProcess::readyReadStandardOutput, this, &ChildProcessRunner::_readOutput);
    connect(_process, &QProcess::readyReadStandardError, this, &ChildProcessRunner::_readErrors);
}

ChildProcessRunner::~ChildProcessRunner() {
    _abandonProcess();
}

QCoro::Task<int> ChildProcessRunner::run(ChildRunLimits limits) {
    _limits = limits;
    const QDeadlineTimer deadline(limits.time);
    // The runner may be destroyed while this waits; its child is then ended and nobody reads.
    const QPointer<ChildProcessRunner> alive(this);
    _process->start();
    _leader = _process->processId();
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
        throw Failure(FailureKind::timeout,
                      QStringLiteral("%1 n'a pas terminé en %2 s")
                          .arg(_programName())
                          .arg(std::chrono::duration<double>(limits.time).count()));
    }
    // What the child started and left running is nobody's work any more.
    if (ChildProcessGroup::isAlive(_leader)) {
        ChildProcessGroup::end(*_process, _leader, _limits.endGrace);
    }
    _readOutput();
    _readErrors();
    if (!_failure && (!_output.finish(_onOutputLine) || !_errors.finish(_onErrorLine))) {
        fail(
            Failure(FailureKind::other,
                    QStringLiteral("Sortie de %1 illisible : UTF-8 invalide").arg(_programName())));
    }
    if (_failure) {
        throw *_failure;
    }
    const auto [exitCode, exitStatus] = *finished;
    co_return exitStatus == QProcess::NormalExit ? exitCode : -1;
}

void ChildProcessRunner::stop() {
    if (_process && _process->state() != QProcess::NotRunning) {
        ChildProcessGroup::end(*_process, _leader, _limits.endGrace);
    }
}

void ChildProcessRunner::fail(Failure failure) {
    if (!_failure) {
        _failure = std::move(failure);
        stop();
    }
}

void ChildProcessRunner::_readOutput() {
    _take(_output, _process->readAllStandardOutput(), _onOutputLine);
}

void ChildProcessRunner::_readErrors() {
    _take(_errors, _process->readAllStandardError(), _onErrorLine);
}

// Read even once the run has failed, so that nothing piles up in the process's buffers.
void ChildProcessRunner::_take(Utf8LineSplitter& splitter, const QByteArray& bytes,
                               const LineHandler& onLine) {
    if (_failure) {
        return;
    }
    if (!splitter.append(bytes, onLine)) {
        fail(
            Failure(FailureKind::other,
                    QStringLiteral("Sortie de %1 illisible : UTF-8 invalide").arg(_programName())));
    } else if (splitter.pendingSize() > _limits.lineBytes) {
        fail(Failure(FailureKind::other,
                     QStringLiteral("Sortie de %1 trop volumineuse : une ligne dépasse %2 Mio")
                         .arg(_programName(), mebibytes(_limits.lineBytes))));
    }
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
    ChildProcessGroup::end(*process, _leader, _limits.endGrace);
}

QString ChildProcessRunner::_programName() const {
    return QFileInfo(_program).fileName();
}

QCoro::Task<ChildOutput> runToCompletion(QString program, QStringList arguments,
                                         ChildRunLimits limits, QPointer<QObject> stopWith) {
    ChildProcessRunner runner(program, std::move(arguments));
    if (stopWith) {
        QObject::connect(stopWith, &QObject::destroyed, &runner, &ChildProcessRunner::stop);
    }
    QByteArray output;
    QByteArray errors;
    qsizetype kept = 0;
    const auto keep = [&](QByteArray& into, QByteArrayView line) {
        kept += line.size() + 1;
        if (kept > limits.keptBytes) {
            runner.fail(
                Failure(FailureKind::other,
                        QStringLiteral("Sortie de %1 trop volumineuse : plus de %2 Mio")
                            .arg(QFileInfo(program).fileName(), mebibytes(limits.keptBytes))));
            return;
        }
        into.append(line).append('\n');
    };
    runner.setOutputLineHandler([&](QByteArrayView line) { keep(output, line); });
    runner.setErrorLineHandler([&](QByteArrayView line) { keep(errors, line); });
    const int exitCode = co_await runner.run(limits);
    output.chop(1);
    errors.chop(1);
    co_return ChildOutput{exitCode, std::move(output), QString::fromUtf8(errors)};
}

} // namespace mirelo
