#pragma once

#include "cli_command.h"

namespace mirelo::cli {

// search, video, muxed, channel, channel-details, uploads, sponsor.
QList<CliCommand> youtubeCommands();

} // namespace mirelo::cli
