#pragma once

#include "cli_command.h"

namespace mirelo::cli {

// channels: the ranking of the channels watched in the local library; channel-videos
// CHANNEL_ID: a channel's catalogue as its screen shows it, with what it adds up to.
QList<CliCommand> channelCommands();

} // namespace mirelo::cli
