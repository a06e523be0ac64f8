#pragma once

#include "cli_command.h"

namespace mirelo::cli {

// account subscriptions, account uploads CHANNEL_ID, account channel CHANNEL_ID: each signs in
// to Google first, in the same run (no session is ever kept).
QList<CliCommand> accountCommands();

} // namespace mirelo::cli
