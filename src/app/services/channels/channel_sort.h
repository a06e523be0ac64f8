#pragma once

#include "models/video_item.h"
#include "services/youtube/youtube_service.h"

#include <QList>
#include <QString>
#include <optional>

namespace mirelo {

// The orders a channel's catalogue is shown in.
enum class ChannelSort { newest, mostViewed, mostLiked, oldest };

// "newest", "mostViewed", "mostLiked", "oldest"; and back (nothing for any other text).
QString channelSortName(ChannelSort sort);
std::optional<ChannelSort> channelSortNamed(const QString& name);

// The order the public listing is asked for: it has no order by likes, whose videos are then
// asked newest first and put in order here.
ChannelUploadSort publicListingSort(ChannelSort sort);

// A sorted copy of `videos`. A missing date counts as 1 January 1970 00:00 local time and a
// missing count as 0; ties keep the order of `videos`.
// newest: date descending, then views descending; mostViewed: views descending, then as newest;
// mostLiked: likes descending, then as newest; oldest: date ascending, then views ascending.
QList<VideoItem> sortedVideos(const QList<VideoItem>& videos, ChannelSort sort);

} // namespace mirelo
