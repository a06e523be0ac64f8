#pragma once

#include "cli_command.h"

namespace mirelo::cli {

// What yt-dlp gives without the window: "catalogue", "search-fallback" and "channel-meta".
QList<CliCommand> ytDlpCommands();

} // namespace mirelo::cli
