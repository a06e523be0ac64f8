#include "cli_arguments.h"

#include "core/failure.h"

#include <iostream>

namespace mirelo::cli {

std::optional<QString> takeOption(QStringList& arguments, const QString& option) {
    const qsizetype index = arguments.indexOf(option);
    if (index < 0) {
        return std::nullopt;
    }
    if (index + 1 >= arguments.size()) {
        throw UsageError{QStringLiteral("L’option %1 attend une valeur.").arg(option)};
    }
    const QString value = arguments.at(index + 1);
    arguments.remove(index, 2);
    return value;
}

bool takeFlag(QStringList& arguments, const QString& flag) {
    return arguments.removeAll(flag) > 0;
}

Endpoints readEndpoints(QStringList& arguments) {
    const auto file = takeOption(arguments, QStringLiteral("--endpoints"));
    if (!file) {
        return Endpoints{};
    }
    // A wrong or unreadable endpoints file is a wrong command line.
    try {
        return Endpoints::fromJsonFile(*file);
    } catch (const Failure& failure) {
        throw UsageError{failure.message()};
    }
}

CommonArguments readCommon(QStringList& arguments, const QString& subjectName, bool joinWords) {
    CommonArguments common;
    common.endpoints = readEndpoints(arguments);
    for (const QString& argument : std::as_const(arguments)) {
        if (argument.startsWith(QLatin1String("--"))) {
            throw UsageError{QStringLiteral("Option inconnue : %1").arg(argument)};
        }
    }
    if (arguments.isEmpty() || (arguments.size() > 1 && !joinWords)) {
        throw UsageError{QStringLiteral("Indique %1.").arg(subjectName)};
    }
    common.subject = arguments.join(QLatin1Char(' '));
    return common;
}

CliCommand commandWithUsage(const char* name, const QString& usage,
                            QCoro::Task<int> (*run)(QStringList)) {
    auto guarded = [name, usage, run](QStringList words) -> QCoro::Task<int> {
        std::optional<UsageError> wrong;
        try {
            co_return co_await run(std::move(words));
        } catch (const UsageError& error) {
            wrong = error;
        }
        std::cerr << wrong->message.toStdString() << "\nUtilisation : mirelo-cli " << name << ' '
                  << usage.toStdString() << '\n';
        co_return exitUsage;
    };
    return {QString::fromLatin1(name), usage, CliCommand::argumentsAndOptions, guarded};
}

OrderedJson channelDetailsJson(const ChannelDetails& details) {
    OrderedJson json;
    json["id"] = stdString(details.id);
    json["title"] = stdString(details.title);
    json["description"] = stdString(details.description);
    json["thumbnailUrl"] = stdString(details.thumbnailUrl);
    json["publishedAt"] = details.publishedAt
                              ? OrderedJson(stdString(details.publishedAt->toString(Qt::ISODate)))
                              : OrderedJson(nullptr);
    auto count = [](const std::optional<qint64>& value) {
        return value ? OrderedJson(*value) : OrderedJson(nullptr);
    };
    json["viewCount"] = count(details.viewCount);
    json["subscriberCount"] = count(details.subscriberCount);
    json["hiddenSubscriberCount"] = details.hiddenSubscriberCount;
    json["videoCount"] = count(details.videoCount);
    json["country"] =
        details.country ? OrderedJson(stdString(*details.country)) : OrderedJson(nullptr);
    return json;
}

} // namespace mirelo::cli
