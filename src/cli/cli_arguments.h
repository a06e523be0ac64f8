#pragma once

#include "cli_command.h"
#include "core/endpoints.h"
#include "core/json.h"
#include "models/channel_details.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace mirelo::cli {

// A wrong command line, told with the command's usage.
struct UsageError {
    QString message;
};

// The value after `option` in `arguments` (both removed), or nothing.
std::optional<QString> takeOption(QStringList& arguments, const QString& option);

// Whether `flag` was given (it is removed).
bool takeFlag(QStringList& arguments, const QString& flag);

// Takes the option --endpoints FILE: the hosts it names, the real ones without it.
Endpoints readEndpoints(QStringList& arguments);

// Takes the common option --endpoints FILE and the one positional argument every command has.
struct CommonArguments {
    Endpoints endpoints;
    QString subject;
};
CommonArguments readCommon(QStringList& arguments, const QString& subjectName,
                           bool joinWords = false);

// The command `name`; a UsageError it throws is told in French with `usage` (exit status 2).
CliCommand commandWithUsage(const char* name, const QString& usage,
                            QCoro::Task<int> (*run)(QStringList));

OrderedJson channelDetailsJson(const ChannelDetails& details);

} // namespace mirelo::cli
