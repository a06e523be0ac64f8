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

// The value of --pages, 1 when it is not given.
int takePageCount(QStringList& arguments) {
    const QString text =
        takeOption(arguments, QStringLiteral("--pages")).value_or(QStringLiteral("1"));
    bool ok = false;
    const int pages = text.toInt(&ok);
    if (!ok || pages < 1) {
        throw UsageError{QStringLiteral("--pages attend un nombre entier positif.")};
    }
    return pages;
}

void printVideos(const QList<VideoItem>& videos) {
    for (const VideoItem& video : videos) {
        printLine(video.toJson());
    }
}

QCoro::Task<int> search(QStringList arguments) {
    const int pages = takePageCount(arguments);
    const CommonArguments common = readCommon(arguments, QStringLiteral("la recherche"), true);
    YoutubeService youtube(youtubeOptions(common.endpoints));
    QList<VideoItem> videos = co_await youtube.searchVideos(common.subject);
    printVideos(videos);
    qsizetype printed = videos.size();
    for (int page = 1; page < pages && youtube.hasMoreSearchResults(); ++page) {
        videos = co_await youtube.getNextSearchPage();
        printVideos(videos);
        printed += videos.size();
    }
    co_return foundOrNot(printed, "Aucune vidéo.");
}

QCoro::Task<int> openAddress(QStringList arguments) {
    const CommonArguments common =
        readCommon(arguments, QStringLiteral("l’adresse YouTube d’une vidéo ou d’une chaîne"));
    const std::optional<youtube::YoutubeAddress> address =
        youtube::parseYoutubeAddress(common.subject);
    if (!address) {
        throw UsageError{
            QStringLiteral("Ce n’est pas l’adresse d’une vidéo ou d’une chaîne YouTube : %1")
                .arg(common.subject)};
    }
    YoutubeService youtube(youtubeOptions(common.endpoints));
    const AddressTarget target = co_await youtube.openAddress(*address);
    OrderedJson json;
    if (const auto* video = std::get_if<VideoItem>(&target)) {
        json["video"] = video->toJson();
    } else {
        json["channel"] = channelJson(std::get<SubscriptionChannel>(target));
    }
    printLine(json);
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
    printLine(channelDetailsJson(co_await youtube.getPublicChannelDetails(common.subject)));
    co_return exitFound;
}

QCoro::Task<int> uploads(QStringList arguments) {
    const ChannelUploadSort sort = readSort(
        takeOption(arguments, QStringLiteral("--sort")).value_or(QStringLiteral("newest")));
    const int pages = takePageCount(arguments);
    const CommonArguments common =
        readCommon(arguments, QStringLiteral("l’identifiant de la chaîne"));
    YoutubeService youtube(youtubeOptions(common.endpoints));
    qsizetype printed = 0;
    for (int page = 0; page < pages; ++page) {
        const ChannelUploadBatch batch =
            co_await youtube.getChannelUploadsPage(common.subject, sort);
        printVideos(batch.videos);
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
        command("search", QStringLiteral("REQUÊTE [--pages N]"), search),
        command("open", QStringLiteral("ADRESSE"), openAddress),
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
