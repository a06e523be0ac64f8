#pragma once

#include "models/video_item.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace mirelo {

// The levels of the young-audience setting, as stored.
enum class YoungAudienceLevel { off = 0, moderate = 1, strict = 2 };

// Hides videos made for small children from what Mirelo proposes by itself (recommendations,
// the home screen's rails), judging only the texts of a video: title, description and channel
// name. Moderate hides what is explicitly for babies and toddlers (nursery rhymes, lullabies,
// toys); strict also hides what is framed for children in general, and every video of a channel
// whose videos known here are mostly such. Nothing here ever touches what the person asked for
// (search, a channel they opened, their own history and favourites screens).
class YoungAudienceFilter {
public:
    // A channel counts as oriented to a young audience when at least this many of its videos are
    // known and more than this share of them are hidden by the word lists.
    static constexpr int channelMinimumVideos = 3;
    static constexpr double channelShare = 0.5;

    // `knownVideos`: every video known locally (history, favourites, the candidates being
    // judged), from which the strict level learns which channels are oriented.
    YoungAudienceFilter(YoungAudienceLevel level, const QList<VideoItem>& knownVideos = {});

    static YoungAudienceLevel levelFromSetting(int stored);

    // Why `video` is hidden at this level ("titre : « comptines »", "chaîne orientée jeune
    // public : 4 vidéos sur 5"), or nothing when it is shown.
    std::optional<QString> hiddenReason(const VideoItem& video) const;
    bool hides(const VideoItem& video) const { return hiddenReason(video).has_value(); }
    QList<VideoItem> shown(const QList<VideoItem>& videos) const;

    // The channel a video is counted under by the strict rule: its id, else its name.
    static QString _channelKey(const VideoItem& video);

private:
    // The word lists of the level alone, without the channel rule.
    std::optional<QString> _wordReason(const VideoItem& video) const;

    YoungAudienceLevel _level;
    // Channel key → (videos known, videos hidden by the words).
    QHash<QString, QPair<int, int>> _channels;
};

} // namespace mirelo
