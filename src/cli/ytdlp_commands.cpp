#include "ytdlp_commands.h"

#include "core/json.h"
#include "services/youtube/windows_channel_metadata_service.h"
#include "services/youtube/windows_channel_video_catalog_service.h"

#include <iostream>

namespace mirelo::cli {
namespace {

OrderedJson orNull(const auto& value) {
    return value ? OrderedJson(*value) : OrderedJson(nullptr);
}

OrderedJson channelJson(const ChannelDetails& channel) {
    OrderedJson json;
    json["id"] = stdString(channel.id);
    json["title"] = stdString(channel.title);
    json["description"] = stdString(channel.description);
    json["thumbnailUrl"] = stdString(channel.thumbnailUrl);
    json["subscriberCount"] = orNull(channel.subscriberCount);
    json["hiddenSubscriberCount"] = channel.hiddenSubscriberCount;
    json["viewCount"] = orNull(channel.viewCount);
    json["videoCount"] = orNull(channel.videoCount);
    return json;
}

int printVideos(const QList<VideoItem>& videos) {
    for (const VideoItem& video : videos) {
        printJsonLine(video.toJson().dump());
    }
    if (videos.isEmpty()) {
        std::cerr << "Aucune vidéo.\n";
        return exitNothingFound;
    }
    return exitFound;
}

QCoro::Task<int> catalogue(QStringList arguments) {
    const VideoCatalogue catalogue =
        co_await WindowsChannelVideoCatalogService::instance().getMetadata(arguments.first());
    co_return printVideos(catalogue.videos());
}

QCoro::Task<int> searchFallback(QStringList arguments) {
    co_return printVideos(
        co_await WindowsChannelVideoCatalogService::instance().searchVideos(arguments.first()));
}

QCoro::Task<int> channelMeta(QStringList arguments) {
    const std::optional<ChannelDetails> channel =
        co_await WindowsChannelMetadataService::instance().getDetails(arguments.first());
    if (!channel) {
        std::cerr << "Aucune information sur cette chaîne.\n";
        co_return exitNothingFound;
    }
    printJsonLine(channelJson(*channel).dump());
    co_return exitFound;
}

} // namespace

QList<CliCommand> ytDlpCommands() {
    return {
        {"catalogue", "CHANNEL_ID", 1, catalogue},
        {"search-fallback", "QUERY", CliCommand::wordsAsOneText, searchFallback},
        {"channel-meta", "CHANNEL_ID", 1, channelMeta},
    };
}

} // namespace mirelo::cli
