#pragma once

#include "cli_command.h"

namespace mirelo::cli {

// HD extraction and serving without the window: "formats" and "progressive".
QList<CliCommand> hdCommands();

} // namespace mirelo::cli
