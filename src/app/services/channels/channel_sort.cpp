#include "services/channels/channel_sort.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace mirelo {
namespace {

// What one video is compared by, read once: comparing date-times converts them each time.
struct SortKey {
    qint64 date;
    qint64 views;
    qint64 likes;
};

qint64 missingDate() {
    static const qint64 epochLocal =
        QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch();
    return epochLocal;
}

bool newerFirst(const SortKey& a, const SortKey& b) {
    if (a.date != b.date) {
        return a.date > b.date;
    }
    return a.views > b.views;
}

bool precedes(ChannelSort sort, const SortKey& a, const SortKey& b) {
    switch (sort) {
    case ChannelSort::newest:
        return newerFirst(a, b);
    case ChannelSort::mostViewed:
        return a.views != b.views ? a.views > b.views : newerFirst(a, b);
    case ChannelSort::mostLiked:
        return a.likes != b.likes ? a.likes > b.likes : newerFirst(a, b);
    case ChannelSort::oldest:
        break;
    }
    return a.date != b.date ? a.date < b.date : a.views < b.views;
}

} // namespace

QString channelSortName(ChannelSort sort) {
    switch (sort) {
    case ChannelSort::newest:
        return QStringLiteral("newest");
    case ChannelSort::mostViewed:
        return QStringLiteral("mostViewed");
    case ChannelSort::mostLiked:
        return QStringLiteral("mostLiked");
    case ChannelSort::oldest:
        break;
    }
    return QStringLiteral("oldest");
}

std::optional<ChannelSort> channelSortNamed(const QString& name) {
    for (ChannelSort sort : {ChannelSort::newest, ChannelSort::mostViewed, ChannelSort::mostLiked,
                             ChannelSort::oldest}) {
        if (channelSortName(sort) == name) {
            return sort;
        }
    }
    return std::nullopt;
}

ChannelUploadSort publicListingSort(ChannelSort sort) {
    switch (sort) {
    case ChannelSort::mostViewed:
        return ChannelUploadSort::popularity;
    case ChannelSort::oldest:
        return ChannelUploadSort::oldest;
    case ChannelSort::newest:
    case ChannelSort::mostLiked:
        break;
    }
    return ChannelUploadSort::newest;
}

QList<VideoItem> sortedVideos(const QList<VideoItem>& videos, ChannelSort sort) {
    std::vector<SortKey> keys;
    keys.reserve(videos.size());
    for (const VideoItem& video : videos) {
        keys.push_back({video.uploadDate ? video.uploadDate->toMSecsSinceEpoch() : missingDate(),
                        video.viewCount.value_or(0), video.likeCount.value_or(0)});
    }
    std::vector<qsizetype> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&keys, sort](qsizetype a, qsizetype b) {
        return precedes(sort, keys[a], keys[b]);
    });
    QList<VideoItem> sorted;
    sorted.reserve(videos.size());
    for (qsizetype index : order) {
        sorted.append(videos[index]);
    }
    return sorted;
}

} // namespace mirelo
