#pragma once

#include "cli_command.h"

namespace mirelo::cli {

// memory export, memory import.
QList<CliCommand> memoryCommands();

} // namespace mirelo::cli
