#include "radar_commands.h"

#include "cli_arguments.h"

#include "core/endpoints.h"
#include "core/failure.h"
#include "core/json.h"
#include "core/preference_store.h"
#include "services/recommendations/radar_service.h"
#include "services/recommendations/radar_vocabulary.h"
#include "services/recommendations/young_audience_filter.h"
#include "services/store/hidden_channels_service.h"
#include "services/store/library_service.h"

#include <QFileInfo>
#include <iostream>
#include <memory>

namespace mirelo::cli {
namespace {

const QString usage = QStringLiteral(
    "[--mode normal|discovery|learn|relax|short|long] [--interest INTÉRÊT] [--seed N] "
    "[--database BASE] [--endpoints FICHIER] [--explain]");

const QString youngAudienceKey = QStringLiteral("mirelo.settings.young_audience_filter.v1");

struct RadarOptions {
    RadarSessionMode mode = RadarSessionMode::normal;
    QString interest = RadarVocabulary::allInterests;
    std::optional<quint32> seed;
    QString database;
    Endpoints endpoints;
    bool explain = false;
};

RadarOptions readOptions(QStringList arguments) {
    RadarOptions options;
    if (const auto mode = takeOption(arguments, QStringLiteral("--mode"))) {
        const auto known = radarSessionModeFromName(*mode);
        if (!known) {
            throw UsageError{QStringLiteral("Humeur inconnue : %1.").arg(*mode)};
        }
        options.mode = *known;
    }
    if (const auto interest = takeOption(arguments, QStringLiteral("--interest"))) {
        if (RadarService::_normalizeInterest(*interest) != interest->trimmed()) {
            throw UsageError{QStringLiteral("Centre d’intérêt inconnu : %1 (%2).")
                                 .arg(*interest, RadarVocabulary::interestNames().join(", "))};
        }
        options.interest = interest->trimmed();
    }
    if (const auto seed = takeOption(arguments, QStringLiteral("--seed"))) {
        bool valid = false;
        options.seed = seed->toUInt(&valid);
        if (!valid) {
            throw UsageError{QStringLiteral("Graine invalide : %1.").arg(*seed)};
        }
    }
    options.database = takeOption(arguments, QStringLiteral("--database")).value_or(QString());
    if (const auto file = takeOption(arguments, QStringLiteral("--endpoints"))) {
        try {
            options.endpoints = Endpoints::fromJsonFile(*file);
        } catch (const Failure& failure) {
            throw UsageError{failure.message()};
        }
    }
    options.explain = takeFlag(arguments, QStringLiteral("--explain"));
    if (!arguments.isEmpty()) {
        throw UsageError{QStringLiteral("Argument inconnu : %1").arg(arguments.first())};
    }
    return options;
}

OrderedJson recommendationJson(const RadarRecommendation& recommendation, const QString& lane,
                               int rank, const QString& category) {
    OrderedJson breakdown = OrderedJson::object();
    for (const auto& [label, value] : recommendation.scoreParts) {
        breakdown[stdString(label)] = value;
    }
    OrderedJson reasons = OrderedJson::array();
    for (const QString& reason : recommendation.reasons) {
        reasons.push_back(stdString(reason));
    }
    OrderedJson terms = OrderedJson::array();
    for (const QString& term : recommendation.matchedTerms) {
        terms.push_back(stdString(term));
    }
    OrderedJson line;
    line["lane"] = stdString(lane);
    line["rank"] = rank;
    line["score"] = recommendation.score;
    line["reasons"] = reasons;
    line["breakdown"] = breakdown;
    line["matchedTerms"] = terms;
    line["isNewChannel"] = recommendation.isNewChannel;
    line["category"] = stdString(category);
    line["video"] = recommendation.video.toJson();
    return line;
}

// The interest group each proposed video was filed under.
QHash<QString, QString> categoriesOf(const RadarFeed& feed) {
    QHash<QString, QString> categories;
    for (const auto& [name, list] : feed.categories) {
        for (const RadarRecommendation& recommendation : list) {
            categories.insert(recommendation.video.id, name);
        }
    }
    return categories;
}

QCoro::Task<int> radar(QStringList arguments) {
    const RadarOptions options = readOptions(std::move(arguments));
    // The application's database, or the one named by --database, which must exist.
    std::unique_ptr<PreferenceStore> owned;
    PreferenceStore* store = nullptr;
    if (options.database.isEmpty()) {
        store = &PreferenceStore::instance();
    } else {
        if (!QFileInfo(options.database).isFile()) {
            throw UsageError{QStringLiteral("Base introuvable : %1").arg(options.database)};
        }
        owned = std::make_unique<PreferenceStore>(options.database);
        store = owned.get();
    }
    LibraryService library(*store);
    library.initialize();
    HiddenChannelsService hidden(*store);

    RadarServiceOptions radarOptions;
    radarOptions.youtube = YoutubeServiceOptions::standard();
    radarOptions.youtube.endpoints = options.endpoints;
    radarOptions.fixedSeed = options.seed;
    const YoungAudienceLevel youngAudience = YoungAudienceFilter::levelFromSetting(
        static_cast<int>(store->getInt(youngAudienceKey).value_or(0)));
    radarOptions.youngAudienceLevel = [youngAudience] { return youngAudience; };
    RadarService radar(*store, library, hidden, radarOptions);

    const std::shared_ptr<const RadarFeed> feed =
        co_await radar.generate(false, options.interest, options.mode);
    const QHash<QString, QString> categories = categoriesOf(*feed);
    int printed = 0;
    const QList<QPair<RadarLane, const QList<RadarRecommendation>*>> lanes = {
        {RadarLane::forYou, &feed->forYou},
        {RadarLane::continueTopic, &feed->continueTopic},
        {RadarLane::discovery, &feed->discovery}};
    for (const auto& [lane, list] : lanes) {
        int rank = 0;
        for (const RadarRecommendation& recommendation : *list) {
            printJsonLine(recommendationJson(recommendation, radarLaneName(lane), ++rank,
                                             categories.value(recommendation.video.id))
                              .dump());
            ++printed;
        }
    }
    if (options.explain) {
        for (const RadarExclusion& exclusion : feed->youngAudienceExclusions) {
            OrderedJson line;
            line["hiddenBy"] = "youngAudienceFilter";
            line["reason"] = stdString(exclusion.reason);
            line["video"] = exclusion.video.toJson();
            printJsonLine(line.dump());
        }
    }
    if (printed == 0) {
        std::cerr << (library.history().isEmpty() && library.favorites().isEmpty()
                          ? "Ton Radar est encore vide : l’historique et les favoris sont vides."
                          : "Le Radar n’a rien trouvé à proposer.")
                  << '\n';
        co_return exitNothingFound;
    }
    co_return exitFound;
}

} // namespace

QList<CliCommand> radarCommands() {
    CliCommand command = commandWithUsage("radar", usage, radar);
    command.argumentCount = CliCommand::optionsOnly;
    return {command};
}

} // namespace mirelo::cli
