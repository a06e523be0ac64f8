#pragma once

#include "models/video_item.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

namespace mirelo {

// The mood of a Radar session. The order is part of the feed's random seed.
// `shortVideos` and `longFormat` are named "short" and "long" outside the code.
enum class RadarSessionMode { normal, discovery, learn, relax, shortVideos, longFormat };

// The three rails of the Radar, in their order.
enum class RadarLane { forYou, continueTopic, discovery };

// "normal", "discovery", "learn", "relax", "short", "long".
QString radarSessionModeName(RadarSessionMode mode);
std::optional<RadarSessionMode> radarSessionModeFromName(const QString& name);
// "forYou", "continueTopic", "discovery".
QString radarLaneName(RadarLane lane);

// One proposed video with its score, the reasons for it and the score's parts in order
// ("Sujet", "Habitudes", "Favoris", "Découverte", "Session", and "Feedback" with a penalty).
struct RadarRecommendation {
    VideoItem video;
    int score = 0;
    QStringList reasons;
    QList<QPair<QString, int>> scoreParts;
    RadarLane lane = RadarLane::forYou;
    QStringList matchedTerms;
    bool isNewChannel = false;
};

// A candidate the young-audience filter kept out of the feed, with why.
struct RadarExclusion {
    VideoItem video;
    QString reason;
};

// Radar interest (or "Divers") and its recommendations, in display order.
using RadarCategory = QPair<QString, QList<RadarRecommendation>>;

// What one generation proposes.
struct RadarFeed {
    RadarSessionMode mode = RadarSessionMode::normal;
    QDateTime generatedAt;
    QStringList profileTerms;
    QList<RadarRecommendation> forYou;
    QList<RadarRecommendation> continueTopic;
    QList<RadarRecommendation> discovery;
    QList<RadarCategory> categories;
    QList<RadarExclusion> youngAudienceExclusions;

    bool lanesEmpty() const {
        return forYou.isEmpty() && continueTopic.isEmpty() && discovery.isEmpty();
    }
};

} // namespace mirelo
