#include "services/channels/channel_sort.h"

#include <algorithm>

namespace mirelo {
namespace {

qint64 missingDate() {
    static const qint64 epochLocal =
        QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch();
    return epochLocal;
}

// What `sort` compares, first key first; positions break the remaining ties.
struct SortPair {
    qint64 first;
    qint64 second;
    qint64 third;
    int position;

    bool operator<(const SortPair& other) const {
        if (first != other.first) {
            return first < other.first;
        }
        if (second != other.second) {
            return second < other.second;
        }
        if (third != other.third) {
            return third < other.third;
        }
        return position < other.position;
    }
};

// Keys negated where the order is descending, so that one ascending comparison serves all.
SortPair pairOf(const VideoKeys& keys, int position, ChannelSort sort) {
    switch (sort) {
    case ChannelSort::newest:
        return {-keys.date, -keys.views, 0, position};
    case ChannelSort::mostViewed:
        return {-keys.views, -keys.date, -keys.views, position};
    case ChannelSort::mostLiked:
        return {-keys.likes, -keys.date, -keys.views, position};
    case ChannelSort::oldest:
        break;
    }
    return {keys.date, keys.views, 0, position};
}

std::vector<SortPair> pairsOf(const std::vector<VideoKeys>& keys, int from, ChannelSort sort) {
    std::vector<SortPair> pairs;
    pairs.reserve(keys.size() - from);
    for (int position = from; position < static_cast<int>(keys.size()); ++position) {
        pairs.push_back(pairOf(keys[position], position, sort));
    }
    std::sort(pairs.begin(), pairs.end());
    return pairs;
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

VideoKeys VideoKeys::of(const VideoItem& video) {
    VideoKeys keys;
    keys.dated = video.uploadDate.has_value();
    keys.date = keys.dated ? video.uploadDate->toMSecsSinceEpoch() : missingDate();
    keys.hasViews = video.viewCount.has_value();
    keys.views = video.viewCount.value_or(0);
    keys.hasLikes = video.likeCount.has_value();
    keys.likes = video.likeCount.value_or(0);
    keys.hasComments = video.commentCount.has_value();
    keys.comments = video.commentCount.value_or(0);
    keys.durationMs = video.duration ? video.duration->count() : 0;
    return keys;
}

std::vector<int> sortedOrder(const std::vector<VideoKeys>& keys, ChannelSort sort) {
    std::vector<int> order;
    order.reserve(keys.size());
    for (const SortPair& pair : pairsOf(keys, 0, sort)) {
        order.push_back(pair.position);
    }
    return order;
}

void mergeIntoOrder(std::vector<int>& order, const std::vector<VideoKeys>& keys, int from,
                    ChannelSort sort) {
    const std::vector<SortPair> added = pairsOf(keys, from, sort);
    std::vector<int> merged;
    merged.reserve(order.size() + added.size());
    auto next = added.begin();
    for (int position : order) {
        const SortPair shown = pairOf(keys[position], position, sort);
        for (; next != added.end() && *next < shown; ++next) {
            merged.push_back(next->position);
        }
        merged.push_back(position);
    }
    for (; next != added.end(); ++next) {
        merged.push_back(next->position);
    }
    order = std::move(merged);
}

QList<VideoItem> sortedVideos(const QList<VideoItem>& videos, ChannelSort sort) {
    std::vector<VideoKeys> keys;
    keys.reserve(videos.size());
    for (const VideoItem& video : videos) {
        keys.push_back(VideoKeys::of(video));
    }
    QList<VideoItem> sorted;
    sorted.reserve(videos.size());
    for (int position : sortedOrder(keys, sort)) {
        sorted.append(videos[position]);
    }
    return sorted;
}

} // namespace mirelo
