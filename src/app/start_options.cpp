#include "start_options.h"

#include "core/failure.h"

namespace mirelo {

StartOptions StartOptions::fromArguments(const QStringList& arguments) {
    StartOptions options;
    const auto valueAfter = [&](qsizetype& index, const QString& missing) {
        if (++index == arguments.size()) {
            throw Failure(FailureKind::other, missing);
        }
        return arguments.at(index);
    };
    for (qsizetype index = 0; index < arguments.size(); ++index) {
        const QString& argument = arguments.at(index);
        if (argument == QLatin1String("--endpoints")) {
            options.endpoints = Endpoints::fromJsonFile(valueAfter(
                index, QStringLiteral("Fichier d’adresses manquant après --endpoints.")));
        } else if (argument == QLatin1String("--play")) {
            options.videoToPlay =
                valueAfter(index, QStringLiteral("Identifiant de vidéo manquant après --play."));
        } else {
            options.ignored.append(argument);
        }
    }
    return options;
}

} // namespace mirelo
