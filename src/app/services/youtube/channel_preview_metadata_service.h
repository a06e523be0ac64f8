#pragma once

#include "core/shared_task_cache.h"
#include "models/channel_details.h"
#include "services/youtube/youtube_service.h"

#include <QCoro/QCoroTask>
#include <optional>

namespace mirelo {

// Light channel details for the cards of the home screen, asked once per channel and run.
class ChannelPreviewMetadataService {
public:
    static ChannelPreviewMetadataService& instance();
    explicit ChannelPreviewMetadataService(YoutubeServiceOptions options);

    // The id is trimmed; "" (or no id) gives nothing at once. Never fails; a result of nothing
    // stays cached too, and concurrent calls for one channel share one request.
    QCoro::Task<std::optional<ChannelDetails>> getChannel(std::optional<QString> channelId);

private:
    YoutubeService _youtube;
    SharedTaskCache<QString, std::optional<ChannelDetails>> _cache;
};

} // namespace mirelo
