#include "services/youtube/channel_preview_metadata_service.h"

namespace mirelo {

ChannelPreviewMetadataService& ChannelPreviewMetadataService::instance() {
    static ChannelPreviewMetadataService service{YoutubeServiceOptions::standard()};
    return service;
}

ChannelPreviewMetadataService::ChannelPreviewMetadataService(YoutubeServiceOptions options)
    : _youtube(std::move(options)) {}

QCoro::Task<std::optional<ChannelDetails>>
ChannelPreviewMetadataService::getChannel(std::optional<QString> channelId) {
    const QString id = channelId.value_or(QString()).trimmed();
    if (id.isEmpty()) {
        co_return std::nullopt;
    }
    co_return co_await _cache.get(id,
                                  [this, &id] { return _youtube.getChannelPreviewDetails(id); });
}

} // namespace mirelo
