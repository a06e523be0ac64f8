#include "services/channels/channel_catalogue_figures.h"

namespace mirelo {

ChannelCatalogueFigures ChannelCatalogueFigures::of(const QList<VideoItem>& videos) {
    std::vector<VideoKeys> keys;
    keys.reserve(videos.size());
    for (const VideoItem& video : videos) {
        keys.push_back(VideoKeys::of(video));
    }
    return of(videos, keys);
}

ChannelCatalogueFigures ChannelCatalogueFigures::of(const QList<VideoItem>& videos,
                                                    const std::vector<VideoKeys>& keys) {
    ChannelCatalogueFigures figures;
    qint64 duration = 0;
    int newest = -1;
    int oldest = -1;
    for (int i = 0; i < static_cast<int>(keys.size()); ++i) {
        const VideoKeys& video = keys[i];
        if (video.hasViews) {
            figures.loadedViewCount += video.views;
            ++figures.viewsMeasuredVideos;
        }
        if (video.hasLikes) {
            figures.loadedLikeCount += video.likes;
            ++figures.likesMeasuredVideos;
        }
        if (video.hasComments) {
            figures.loadedCommentCount += video.comments;
            ++figures.commentsMeasuredVideos;
        }
        duration += video.durationMs;
        if (video.dated) {
            if (newest < 0 || video.date > keys[newest].date) {
                newest = i;
            }
            if (oldest < 0 || video.date < keys[oldest].date) {
                oldest = i;
            }
        }
    }
    figures.loadedDuration = std::chrono::milliseconds(duration);
    if (newest >= 0) {
        figures.newestLoadedVideoDate = videos[newest].uploadDate;
        figures.oldestLoadedVideoDate = videos[oldest].uploadDate;
    }
    if (figures.viewsMeasuredVideos > 0) {
        figures.averageViewCount = figures.loadedViewCount / figures.viewsMeasuredVideos;
    }
    return figures;
}

QString totalDurationText(std::chrono::milliseconds duration) {
    using namespace std::chrono;
    const qint64 minutes = duration_cast<std::chrono::minutes>(duration).count();
    if (minutes < 60) {
        return QStringLiteral("%1 min").arg(minutes);
    }
    const qint64 hours = duration_cast<std::chrono::hours>(duration).count();
    if (hours < 24) {
        return QStringLiteral("%1 h").arg(hours);
    }
    const double days = static_cast<double>(hours) / 24;
    return QStringLiteral("%1 j").arg(days < 10 ? QString::number(days, 'f', 1)
                                                : QString::number(days, 'f', 0));
}

} // namespace mirelo
