#include "youtube_commands.h"

#include "core/endpoints.h"
#include "core/json.h"
#include "services/youtube/sponsor_block_service.h"
#include "services/youtube/youtube_service.h"

#include <iostream>

namespace mirelo::cli {
namespace {

// A wrong command line, told with the command's usage.
struct UsageError {
    QString message;
};

// The value after `option` in `arguments` (both removed), or nothing.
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

void printLine(const OrderedJson& json) {
    printJsonLine(json.dump());
}

// Takes the common option --endpoints FILE and the one positional argument every command has.
struct CommonArguments {
    Endpoints endpoints;
    QString subject;
};

CommonArguments readCommon(QStringList& arguments, const QString& subjectName,
                           bool joinWords = false) {
    CommonArguments common;
    if (const auto file = takeOption(arguments, QStringLiteral("--endpoints"))) {
        common.endpoints = Endpoints::fromJsonFile(*file);
    }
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

YoutubeServiceOptions youtubeOptions(const Endpoints& endpoints) {
    YoutubeServiceOptions options = YoutubeServiceOptions::standard();
    options.endpoints = endpoints;
    return options;
}

OrderedJson channelJson(const SubscriptionChannel& channel) {
    OrderedJson json;
    json["channelId"] = stdString(channel.channelId);
    json["title"] = stdString(channel.title);
    json["thumbnailUrl"] = stdString(channel.thumbnailUrl);
    return json;
}

OrderedJson detailsJson(const ChannelDetails& details) {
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

ChannelUploadSort readSort(const QString& text) {
    if (text == QLatin1String("newest")) {
        return ChannelUploadSort::newest;
    }
    if (text == QLatin1String("popularity")) {
        return ChannelUploadSort::popularity;
    }
    if (text == QLatin1String("oldest")) {
        return ChannelUploadSort::oldest;
    }
    throw UsageError{QStringLiteral("Tri inconnu : %1 (newest, popularity ou oldest).").arg(text)};
}

QCoro::Task<int> search(QStringList arguments) {
    const CommonArguments common = readCommon(arguments, QStringLiteral("la recherche"), true);
    YoutubeService youtube(youtubeOptions(common.endpoints));
    const QList<VideoItem> videos = co_await youtube.searchVideos(common.subject);
    for (const VideoItem& video : videos) {
        printLine(video.toJson());
    }
    co_return exitFound;
}

QCoro::Task<int> video(QStringList arguments) {
    const CommonArguments common =
        readCommon(arguments, QStringLiteral("l’identifiant de la vidéo"));
    YoutubeService youtube(youtubeOptions(common.endpoints));
    printLine((co_await youtube.getVideoDetails(common.subject)).toJson());
    co_return exitFound;
}

QCoro::Task<int> muxed(QStringList arguments) {
    const CommonArguments common =
        readCommon(arguments, QStringLiteral("l’identifiant de la vidéo"));
    YoutubeService youtube(youtubeOptions(common.endpoints));
    std::cout << (co_await youtube.getPlayableMuxedUrl(common.subject)).toStdString() << '\n';
    co_return exitFound;
}

QCoro::Task<int> channel(QStringList arguments) {
    const CommonArguments common =
        readCommon(arguments, QStringLiteral("l’identifiant de la chaîne"));
    YoutubeService youtube(youtubeOptions(common.endpoints));
    printLine(channelJson(co_await youtube.getChannel(common.subject)));
    co_return exitFound;
}

QCoro::Task<int> channelDetails(QStringList arguments) {
    const CommonArguments common =
        readCommon(arguments, QStringLiteral("l’identifiant de la chaîne"));
    YoutubeService youtube(youtubeOptions(common.endpoints));
    printLine(detailsJson(co_await youtube.getPublicChannelDetails(common.subject)));
    co_return exitFound;
}

QCoro::Task<int> uploads(QStringList arguments) {
    const ChannelUploadSort sort = readSort(
        takeOption(arguments, QStringLiteral("--sort")).value_or(QStringLiteral("newest")));
    const QString pagesText =
        takeOption(arguments, QStringLiteral("--pages")).value_or(QStringLiteral("1"));
    bool ok = false;
    const int pages = pagesText.toInt(&ok);
    if (!ok || pages < 1) {
        throw UsageError{QStringLiteral("--pages attend un nombre entier positif.")};
    }
    const CommonArguments common =
        readCommon(arguments, QStringLiteral("l’identifiant de la chaîne"));
    YoutubeService youtube(youtubeOptions(common.endpoints));
    for (int page = 0; page < pages; ++page) {
        const ChannelUploadBatch batch =
            co_await youtube.getChannelUploadsPage(common.subject, sort);
        for (const VideoItem& video : batch.videos) {
            printLine(video.toJson());
        }
        if (!batch.hasMore) {
            break;
        }
    }
    co_return exitFound;
}

QCoro::Task<int> sponsor(QStringList arguments) {
    const CommonArguments common =
        readCommon(arguments, QStringLiteral("l’identifiant de la vidéo"));
    SponsorBlockService sponsorBlock(common.endpoints);
    const QList<SponsorSegment> segments = co_await sponsorBlock.getSponsorSegments(common.subject);
    for (const SponsorSegment& segment : segments) {
        OrderedJson json;
        json["segmentId"] = stdString(segment.segmentId);
        json["startMs"] = segment.start.count();
        json["endMs"] = segment.end.count();
        printLine(json);
    }
    co_return exitFound;
}

using Run = QCoro::Task<int> (*)(QStringList);

// The command, with a wrong command line told in French with its usage (exit status 2).
CliCommand command(const char* name, const QString& usage, Run run) {
    const QString arguments = usage + QStringLiteral(" [--endpoints FICHIER]");
    auto guarded = [name, arguments, run](QStringList words) -> QCoro::Task<int> {
        std::optional<UsageError> wrong;
        try {
            co_return co_await run(std::move(words));
        } catch (const UsageError& error) {
            wrong = error;
        }
        std::cerr << wrong->message.toStdString() << "\nUtilisation : mirelo-cli " << name << ' '
                  << arguments.toStdString() << '\n';
        co_return exitUsage;
    };
    return {QString::fromLatin1(name), arguments, CliCommand::argumentsAndOptions, guarded};
}

} // namespace

QList<CliCommand> youtubeCommands() {
    return {
        command("search", QStringLiteral("REQUÊTE"), search),
        command("video", QStringLiteral("VIDEO_ID"), video),
        command("muxed", QStringLiteral("VIDEO_ID"), muxed),
        command("channel", QStringLiteral("CHANNEL_ID"), channel),
        command("channel-details", QStringLiteral("CHANNEL_ID"), channelDetails),
        command("uploads",
                QStringLiteral("CHANNEL_ID [--sort newest|popularity|oldest] [--pages N]"),
                uploads),
        command("sponsor", QStringLiteral("VIDEO_ID"), sponsor),
    };
}

} // namespace mirelo::cli
