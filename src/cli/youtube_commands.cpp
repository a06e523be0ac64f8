#include "youtube_commands.h"

#include "core/endpoints.h"
#include "services/sponsor_block_service.h"
#include "services/youtube_service.h"

namespace mirelo::cli {
namespace {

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

QString compact(const OrderedJson& json) {
    return qs(json.dump());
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
        printLine(compact(video.toJson()));
    }
    co_return exitOk;
}

QCoro::Task<int> video(QStringList arguments) {
    const CommonArguments common =
        readCommon(arguments, QStringLiteral("l’identifiant de la vidéo"));
    YoutubeService youtube(youtubeOptions(common.endpoints));
    printLine(compact((co_await youtube.getVideoDetails(common.subject)).toJson()));
    co_return exitOk;
}

QCoro::Task<int> muxed(QStringList arguments) {
    const CommonArguments common =
        readCommon(arguments, QStringLiteral("l’identifiant de la vidéo"));
    YoutubeService youtube(youtubeOptions(common.endpoints));
    printLine(co_await youtube.getPlayableMuxedUrl(common.subject));
    co_return exitOk;
}

QCoro::Task<int> channel(QStringList arguments) {
    const CommonArguments common =
        readCommon(arguments, QStringLiteral("l’identifiant de la chaîne"));
    YoutubeService youtube(youtubeOptions(common.endpoints));
    printLine(compact(channelJson(co_await youtube.getChannel(common.subject))));
    co_return exitOk;
}

QCoro::Task<int> channelDetails(QStringList arguments) {
    const CommonArguments common =
        readCommon(arguments, QStringLiteral("l’identifiant de la chaîne"));
    YoutubeService youtube(youtubeOptions(common.endpoints));
    printLine(compact(detailsJson(co_await youtube.getPublicChannelDetails(common.subject))));
    co_return exitOk;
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
            printLine(compact(video.toJson()));
        }
        if (!batch.hasMore) {
            break;
        }
    }
    co_return exitOk;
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
        printLine(compact(json));
    }
    co_return exitOk;
}

} // namespace

QList<CliCommand> youtubeCommands() {
    const QString endpoints = QStringLiteral(" [--endpoints FICHIER]");
    return {
        {QStringLiteral("search"), QStringLiteral("search REQUÊTE") + endpoints, search},
        {QStringLiteral("video"), QStringLiteral("video ID") + endpoints, video},
        {QStringLiteral("muxed"), QStringLiteral("muxed ID") + endpoints, muxed},
        {QStringLiteral("channel"), QStringLiteral("channel ID") + endpoints, channel},
        {QStringLiteral("channel-details"), QStringLiteral("channel-details ID") + endpoints,
         channelDetails},
        {QStringLiteral("uploads"),
         QStringLiteral("uploads ID [--sort newest|popularity|oldest] [--pages N]") + endpoints,
         uploads},
        {QStringLiteral("sponsor"), QStringLiteral("sponsor ID") + endpoints, sponsor},
    };
}

} // namespace mirelo::cli
