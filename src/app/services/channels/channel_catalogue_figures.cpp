#include "services/channels/channel_catalogue_figures.h"

namespace mirelo {

ChannelCatalogueFigures ChannelCatalogueFigures::of(const QList<VideoItem>& videos) {
    ChannelCatalogueFigures figures;
    std::optional<qint64> newest;
    std::optional<qint64> oldest;
    for (const VideoItem& video : videos) {
        if (video.viewCount) {
            figures.loadedViewCount += *video.viewCount;
            ++figures.viewsMeasuredVideos;
        }
        if (video.likeCount) {
            figures.loadedLikeCount += *video.likeCount;
            ++figures.likesMeasuredVideos;
        }
        if (video.commentCount) {
            figures.loadedCommentCount += *video.commentCount;
            ++figures.commentsMeasuredVideos;
        }
        if (video.duration) {
            figures.loadedDuration += *video.duration;
        }
        if (video.uploadDate) {
            const qint64 date = video.uploadDate->toMSecsSinceEpoch();
            if (!newest || date > *newest) {
                newest = date;
                figures.newestLoadedVideoDate = video.uploadDate;
            }
            if (!oldest || date < *oldest) {
                oldest = date;
                figures.oldestLoadedVideoDate = video.uploadDate;
            }
        }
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
