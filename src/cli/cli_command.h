#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace mirelo::cli {

// One command of mirelo-cli: its name, the words that follow it in the usage text, how many
// arguments it takes and what it does. A command prints its results on standard output and
// returns the process exit status.
struct CliCommand {
    QString name;
    QString argumentsUsage;
    // The number of arguments, or `wordsAsOneText`: every word after the name, joined by spaces,
    // or `argumentsAndOptions`: one or more words after the name as given, read by the command
    // itself, or `optionsOnly`: the same, none at all included.
    qsizetype argumentCount = 1;
    std::function<QCoro::Task<int>(QStringList arguments)> run;

    static constexpr qsizetype wordsAsOneText = -1;
    static constexpr qsizetype argumentsAndOptions = -2;
    static constexpr qsizetype optionsOnly = -3;
};

// Exit statuses shared by every command.
constexpr int exitFound = 0;
constexpr int exitNothingFound = 1;
constexpr int exitUsage = 2;

// Prints one JSON value as one line of standard output.
void printJsonLine(const std::string& json);

} // namespace mirelo::cli
