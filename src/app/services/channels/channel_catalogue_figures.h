#pragma once

#include "models/video_item.h"
#include "services/channels/channel_sort.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <chrono>
#include <optional>
#include <vector>

namespace mirelo {

// What the loaded videos of a channel say when added up: YouTube gives no channel-wide like or
// comment count, so these are sums of the public counts of the videos loaded so far.
struct ChannelCatalogueFigures {
    // Sums of the counts present (a missing count adds 0) and how many videos have each.
    qint64 loadedViewCount = 0;
    qint64 loadedLikeCount = 0;
    qint64 loadedCommentCount = 0;
    qint64 viewsMeasuredVideos = 0;
    qint64 likesMeasuredVideos = 0;
    qint64 commentsMeasuredVideos = 0;
    // Views per video that has a view count, truncated; 0 when none has.
    qint64 averageViewCount = 0;
    // Sum of the durations, a missing one as zero.
    std::chrono::milliseconds loadedDuration{0};
    // Latest and earliest upload date among the videos that have one.
    std::optional<QDateTime> newestLoadedVideoDate;
    std::optional<QDateTime> oldestLoadedVideoDate;

    static ChannelCatalogueFigures of(const QList<VideoItem>& videos);
    // The same from the keys read once from `videos` (one per video, in the same order).
    static ChannelCatalogueFigures of(const QList<VideoItem>& videos,
                                      const std::vector<VideoKeys>& keys);

    bool operator==(const ChannelCatalogueFigures&) const = default;
};

// "59 min" below one hour, "5 h" below a day (whole hours), else days with one decimal below 10
// ("1.0 j") and none from 10 on ("10 j").
QString totalDurationText(std::chrono::milliseconds duration);

// The plural mark of the screens' counts: "s" from 2 on, "" for 0 and 1.
inline QString pluralMark(qint64 count) {
    return count >= 2 ? QStringLiteral("s") : QString();
}

} // namespace mirelo
