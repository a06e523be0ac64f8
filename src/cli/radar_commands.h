#pragma once

#include "cli_command.h"

namespace mirelo::cli {

// radar: the Radar's feed of the local library, with why each video is proposed.
QList<CliCommand> radarCommands();

} // namespace mirelo::cli
