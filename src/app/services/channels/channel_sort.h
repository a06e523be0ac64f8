#pragma once

#include "models/video_item.h"
#include "services/youtube/youtube_service.h"

#include <QList>
#include <QString>
#include <optional>
#include <vector>

namespace mirelo {

// The orders a channel's catalogue is shown in.
enum class ChannelSort { newest, mostViewed, mostLiked, oldest };

// "newest", "mostViewed", "mostLiked", "oldest"; and back (nothing for any other text).
QString channelSortName(ChannelSort sort);
std::optional<ChannelSort> channelSortNamed(const QString& name);

// The order the public listing is asked for: it has no order by likes, whose videos are then
// asked newest first and put in order here.
ChannelUploadSort publicListingSort(ChannelSort sort);

// What one video is sorted and added up by, read once: reading a date-time converts it each time.
struct VideoKeys {
    // Milliseconds since the epoch; a missing date counts as 1 January 1970 00:00 local time.
    qint64 date = 0;
    bool dated = false;
    // A missing count counts as 0.
    qint64 views = 0;
    qint64 likes = 0;
    qint64 comments = 0;
    bool hasViews = false;
    bool hasLikes = false;
    bool hasComments = false;
    qint64 durationMs = 0;

    static VideoKeys of(const VideoItem& video);
};

// The positions of `keys` in `sort`'s order; ties keep their order.
// newest: date descending, then views descending; mostViewed: views descending, then as newest;
// mostLiked: likes descending, then as newest; oldest: date ascending, then views ascending.
std::vector<int> sortedOrder(const std::vector<VideoKeys>& keys, ChannelSort sort);

// `order` holds the positions below `from` in `sort`'s order; the positions from `from` to the
// end of `keys` are merged in, as sortedOrder would place them.
void mergeIntoOrder(std::vector<int>& order, const std::vector<VideoKeys>& keys, int from,
                    ChannelSort sort);

// A sorted copy of `videos`.
QList<VideoItem> sortedVideos(const QList<VideoItem>& videos, ChannelSort sort);

} // namespace mirelo
