#include "start_options.h"

#include "core/failure.h"

namespace mirelo {

StartOptions StartOptions::fromArguments(const QStringList& arguments) {
    StartOptions options;
    for (qsizetype index = 0; index < arguments.size(); ++index) {
        if (arguments.at(index) != QLatin1String("--endpoints")) {
            options.ignored.append(arguments.at(index));
            continue;
        }
        if (++index == arguments.size()) {
            throw Failure(FailureKind::other,
                          QStringLiteral("Fichier d’adresses manquant après --endpoints."));
        }
        options.endpoints = Endpoints::fromJsonFile(arguments.at(index));
    }
    return options;
}

} // namespace mirelo
