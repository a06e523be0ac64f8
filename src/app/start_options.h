#pragma once

#include "core/endpoints.h"

#include <QStringList>
#include <optional>

namespace mirelo {

// What the window program's command line says: other hosts with `--endpoints FILE` (the file
// mirelo-cli reads), a video to open in the player at start with `--play VIDEO_ID`; every other
// argument is passed on and ignored.
struct StartOptions {
    Endpoints endpoints;
    std::optional<QString> videoToPlay;
    QStringList ignored;

    // The arguments after the program's name. Throws a Failure with a French message when
    // --endpoints has no file or its file cannot be read or is wrong, or --play has no video id.
    // The id itself is not checked here: the player says when it cannot play it.
    static StartOptions fromArguments(const QStringList& arguments);
};

} // namespace mirelo
