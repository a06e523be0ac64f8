#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace mirelo::cli {

// Exit codes of mirelo-cli.
inline constexpr int exitOk = 0;
inline constexpr int exitFailure = 1;
inline constexpr int exitUsage = 2;

// One sub-command: `mirelo-cli NAME ARGS...`. `run` prints its result on stdout and returns the
// exit code; a Failure it throws is printed on stderr.
struct CliCommand {
    QString name;
    QString usage;
    std::function<QCoro::Task<int>(QStringList arguments)> run;
};

// A wrong command line, reported with the command's usage.
struct UsageError {
    QString message;
};

// The value after `option` in `arguments` (and both removed), or nothing.
std::optional<QString> takeOption(QStringList& arguments, const QString& option);

void printLine(const QString& text);

} // namespace mirelo::cli
