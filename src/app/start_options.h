#pragma once

#include "core/endpoints.h"

#include <QStringList>

namespace mirelo {

// What the window program's command line says: other hosts with `--endpoints FILE` (the file
// mirelo-cli reads); every other argument is passed on and ignored.
struct StartOptions {
    Endpoints endpoints;
    QStringList ignored;

    // The arguments after the program's name. Throws a Failure with a French message when
    // --endpoints has no file or its file cannot be read or is wrong.
    static StartOptions fromArguments(const QStringList& arguments);
};

} // namespace mirelo
