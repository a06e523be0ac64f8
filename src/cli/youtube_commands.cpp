#include "youtube_commands.h"

#include "cli_arguments.h"

#include "core/endpoints.h"
#include "core/failure.h"
#include "core/json.h"
#include "services/youtube/sponsor_block_service.h"
#include "services/youtube/youtube_service.h"

#include <iostream>

namespace mirelo::cli {
namespace {

void printLine(const OrderedJson& json) {
    printJsonLine(json.dump());
}

// Exit status of a command that printed `count` results.
int foundOrNot(qsizetype count, const char* nothingFound) {
    if (count == 0) {
        std::cerr << nothingFound << '\n';
        return exitNothingFound;
    }
    return exitFound;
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
    co_return foundOrNot(videos.size(), "Aucune vidéo.");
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
    printLine(channelDetailsJson(co_await youtube.getPublicChannelDetails(common.subject)));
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
    qsizetype printed = 0;
    for (int page = 0; page < pages; ++page) {
        const ChannelUploadBatch batch =
            co_await youtube.getChannelUploadsPage(common.subject, sort);
        for (const VideoItem& video : batch.videos) {
            printLine(video.toJson());
        }
        printed += batch.videos.size();
        if (!batch.hasMore) {
            break;
        }
    }
    co_return foundOrNot(printed, "Aucune vidéo.");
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
    // The service gives no segments for a failure too.
    co_return foundOrNot(segments.size(), "Aucun segment sponsor.");
}

using Run = QCoro::Task<int> (*)(QStringList);

CliCommand command(const char* name, const QString& usage, Run run) {
    return commandWithUsage(name, usage + QStringLiteral(" [--endpoints FICHIER]"), run);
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
