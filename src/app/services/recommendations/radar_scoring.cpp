// How the Radar scores a candidate, explains the score and assembles the feed.
#include "services/recommendations/radar_service.h"

#include "core/substring_set.h"
#include "services/recommendations/radar_vocabulary.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace mirelo {
namespace {

constexpr int forYouSize = 8;
constexpr int laneSize = 10;
constexpr int refillTarget = 8;
constexpr int refillBelow = 4;
constexpr int perChannel = 2;
constexpr int categorisedVideos = 60;
constexpr int perCategory = 12;
constexpr int interestMinimum = 4;
constexpr int jitterValues = 5;

// The largest value, 1.0 for an empty map.
template <typename Map> double maximumOf(const Map& weights) {
    if (weights.isEmpty()) {
        return 1.0;
    }
    return *std::max_element(weights.cbegin(), weights.cend());
}

double maximumTopicWeight(const RadarProfile& profile) {
    double maximum = 0;
    for (const QString& term : profile.topicWeights.keys()) {
        maximum = std::max(maximum, *profile.topicWeights.find(term));
    }
    return profile.topicWeights.isEmpty() ? 1.0 : maximum;
}

int nearest(double value) {
    return static_cast<int>(std::round(value));
}

// The title's terms once each, in the order first met.
QStringList distinctTerms(const QString& title) {
    QStringList distinct;
    for (const QString& term : RadarService::_terms(title)) {
        if (!distinct.contains(term)) {
            distinct.append(term);
        }
    }
    return distinct;
}

// Up to `count` videos of `source` that `accepts` and that no lane holds yet, into `lane`.
void take(QList<RadarRecommendation>& lane, int count, const QList<RadarRecommendation>& source,
          QSet<QString>& used, const std::function<bool(const RadarRecommendation&)>& accepts) {
    for (const RadarRecommendation& candidate : source) {
        if (lane.size() >= count) {
            return;
        }
        if (accepts(candidate) && !used.contains(candidate.video.id)) {
            used.insert(candidate.video.id);
            lane.append(candidate);
        }
    }
}

} // namespace

int RadarService::_durationScore(const std::optional<std::chrono::milliseconds>& duration,
                                 RadarSessionMode mode) {
    if (!duration) {
        return 0;
    }
    const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(*duration).count();
    switch (mode) {
    case RadarSessionMode::normal:
    case RadarSessionMode::discovery:
        return 3;
    case RadarSessionMode::learn:
        return minutes >= 6 && minutes <= 60 ? 5 : 1;
    case RadarSessionMode::relax:
        return minutes >= 8 && minutes <= 45 ? 7 : 2;
    case RadarSessionMode::shortVideos:
        return minutes <= 8 ? 15 : minutes <= 15 ? 9 : -8;
    case RadarSessionMode::longFormat:
        return minutes >= 30 ? 15 : minutes >= 20 ? 9 : -5;
    }
    return 0;
}

int RadarService::_modeTextScore(const QSet<QString>& terms, RadarSessionMode mode) {
    const auto containsAny = [&terms](const QSet<QString>& words) {
        return terms.intersects(words);
    };
    switch (mode) {
    case RadarSessionMode::discovery:
        return 2;
    case RadarSessionMode::learn:
        return containsAny(RadarVocabulary::learningWords()) ? 12 : 0;
    case RadarSessionMode::relax:
        return containsAny(RadarVocabulary::relaxingWords()) ? 10 : 0;
    default:
        return 0;
    }
}

RadarRecommendation RadarService::_score(RadarSessionMode mode, const RadarProfile& profile,
                                         const QMap<QString, qint64>& reducedAuthors,
                                         const VideoItem& video) {
    const QStringList titleTerms = distinctTerms(video.title);
    const QSet<QString> terms(titleTerms.cbegin(), titleTerms.cend());

    QStringList matched;
    for (const QString& term : titleTerms) {
        if (profile.topicWeights.contains(term)) {
            matched.append(term);
        }
    }
    std::stable_sort(
        matched.begin(), matched.end(), [&](const QString& left, const QString& right) {
            return *profile.topicWeights.find(left) > *profile.topicWeights.find(right);
        });

    double topicSum = 0;
    for (const QString& term : std::as_const(matched)) {
        topicSum += *profile.topicWeights.find(term);
    }
    const int topic = std::min(35, nearest(topicSum / maximumTopicWeight(profile) * 13));

    const QString author = _normalizeAuthor(video.author);
    const int habits = std::min(20, nearest(profile.authorWeights.value(author, 0) /
                                            maximumOf(profile.authorWeights) * 20));

    double favoriteSum = 0;
    for (const QString& term : titleTerms) {
        favoriteSum += profile.favoriteTermWeights.value(term, 0);
    }
    const int favorites =
        std::min(15, nearest(favoriteSum / maximumOf(profile.favoriteTermWeights) * 10));

    const bool isNewChannel = !author.isEmpty() && !profile.knownAuthors.contains(author);
    const int duration = _durationScore(video.duration, mode);
    const int modeText = _modeTextScore(terms, mode);
    const int current = terms.intersects(profile.currentTerms) ? 8 : 0;
    const int penalty =
        static_cast<int>(std::min<qint64>(30, 12 * reducedAuthors.value(author, 0)));

    int score = topic + habits + favorites + (isNewChannel ? 8 : 0) + duration + modeText +
                current - penalty + 12;
    if (mode == RadarSessionMode::discovery && isNewChannel) {
        score += 10;
    }

    RadarRecommendation recommendation;
    recommendation.video = video;
    recommendation.score = std::clamp(score, 1, 99);
    recommendation.isNewChannel = isNewChannel;
    recommendation.matchedTerms = matched.first(std::min<qsizetype>(5, matched.size()));

    QStringList& reasons = recommendation.reasons;
    if (current > 0) {
        reasons.append(QStringLiteral("Proche de ce que tu regardes maintenant"));
    }
    if (!matched.isEmpty()) {
        reasons.append(
            QStringLiteral("Thèmes communs : ") +
            matched.first(std::min<qsizetype>(3, matched.size())).join(QStringLiteral(", ")));
    }
    if (habits >= 8) {
        reasons.append(QStringLiteral("Chaîne proche de tes habitudes"));
    }
    if (favorites >= 5) {
        reasons.append(QStringLiteral("Sujet proche de tes favoris"));
    }
    if (isNewChannel) {
        reasons.append(QStringLiteral("Nouvelle chaîne pour toi"));
    }
    if (duration >= 7) {
        if (mode == RadarSessionMode::relax) {
            reasons.append(QStringLiteral("Durée adaptée au mode Détente"));
        } else if (mode == RadarSessionMode::shortVideos) {
            reasons.append(QStringLiteral("Durée adaptée au mode Courtes vidéos"));
        } else if (mode == RadarSessionMode::longFormat) {
            reasons.append(QStringLiteral("Long format adapté à cette session"));
        }
    }
    if (penalty > 0) {
        reasons.append(QStringLiteral("Score réduit selon ton feedback précédent"));
    }
    if (reasons.isEmpty()) {
        reasons.append(QStringLiteral("Proposition issue du mélange de ton Radar"));
    }

    // A video without a channel name belongs to no channel, not to the reference's.
    const bool sameAuthorAsCurrent = !author.isEmpty() && author == profile.currentAuthor;
    recommendation.lane = isNewChannel && !matched.isEmpty()   ? RadarLane::discovery
                          : current > 0 || sameAuthorAsCurrent ? RadarLane::continueTopic
                                                               : RadarLane::forYou;

    recommendation.scoreParts = {
        {QStringLiteral("Sujet"), topic},
        {QStringLiteral("Habitudes"), habits},
        {QStringLiteral("Favoris"), favorites},
        {QStringLiteral("Découverte"), isNewChannel ? 8 : 0},
        {QStringLiteral("Session"), duration + modeText + current},
    };
    if (penalty > 0) {
        recommendation.scoreParts.append({QStringLiteral("Feedback"), -penalty});
    }
    return recommendation;
}

QString RadarService::_classifyVideo(const VideoItem& video) {
    // Every keyword of every interest, in table order, searched for in one pass.
    static const SubstringSet keywords = [] {
        QStringList all;
        for (const RadarVocabulary::RadarKeywordGroup& group :
             RadarVocabulary::classificationKeywords()) {
            all += group.keywords;
        }
        return SubstringSet(all);
    }();
    const QString text =
        (video.title + QLatin1Char(' ') + video.author + QLatin1Char(' ') + video.description)
            .toLower();
    const std::vector<bool> found = keywords.occurring(text);
    QString best = RadarVocabulary::miscellaneous;
    int bestScore = 0;
    std::size_t keyword = 0;
    for (const RadarVocabulary::RadarKeywordGroup& group :
         RadarVocabulary::classificationKeywords()) {
        int score = 0;
        for (const QString& word : group.keywords) {
            if (found[keyword++]) {
                score += word.contains(QLatin1Char(' ')) ? 3 : 2;
            }
        }
        if (score > bestScore) {
            bestScore = score;
            best = group.interest;
        }
    }
    return best;
}

QList<RadarRecommendation> RadarService::_diversify(const QList<RadarRecommendation>& sorted) {
    QList<RadarRecommendation> kept;
    QHash<QString, int> perAuthor;
    for (const RadarRecommendation& recommendation : sorted) {
        const QString key = _normalizeAuthor(recommendation.video.author);
        if (key.isEmpty()) {
            kept.append(recommendation);
        } else if (perAuthor.value(key, 0) < perChannel) {
            ++perAuthor[key];
            kept.append(recommendation);
        }
    }
    return kept;
}

QList<RadarCategory> RadarService::_buildCategories(const QList<RadarRecommendation>& diversified) {
    QList<RadarCategory> groups;
    const qsizetype considered = std::min<qsizetype>(categorisedVideos, diversified.size());
    for (qsizetype i = 0; i < considered; ++i) {
        const RadarRecommendation& recommendation = diversified[i];
        const QString interest = _classifyVideo(recommendation.video);
        auto group = std::find_if(groups.begin(), groups.end(), [&](const RadarCategory& known) {
            return known.first == interest;
        });
        if (group == groups.end()) {
            groups.append({interest, {}});
            group = std::prev(groups.end());
        }
        if (group->second.size() < perCategory) {
            group->second.append(recommendation);
        }
    }
    const auto scoreSum = [](const RadarCategory& group) {
        int sum = 0;
        for (const RadarRecommendation& recommendation : group.second) {
            sum += recommendation.score;
        }
        return sum;
    };
    std::stable_sort(groups.begin(), groups.end(),
                     [&](const RadarCategory& left, const RadarCategory& right) {
                         if (left.second.size() != right.second.size()) {
                             return left.second.size() > right.second.size();
                         }
                         return scoreSum(left) > scoreSum(right);
                     });
    return groups;
}

quint32 RadarService::_jitterSeed(RadarSessionMode mode, const QDate& today, int shuffleCounter) {
    return static_cast<quint32>(static_cast<int>(mode) * 7919 + today.day() +
                                shuffleCounter * 104729);
}

RadarFeed RadarService::_assemble(const Inputs& inputs, const QList<VideoItem>& merged,
                                  const QDateTime& now) {
    RadarFeed feed;
    feed.mode = inputs.mode;
    feed.generatedAt = now;
    feed.profileTerms =
        inputs.profile.topTerms.first(std::min<qsizetype>(6, inputs.profile.topTerms.size()));

    QSet<QString> known;
    for (const QList<VideoItem>* list : {&inputs.profile.history, &inputs.profile.favorites}) {
        for (const VideoItem& video : *list) {
            known.insert(video.id);
        }
    }
    // The strict rule judges a channel by its videos known here: only the candidates' channels
    // need counting.
    QList<VideoItem> channelVideos;
    if (inputs.youngAudienceLevel == YoungAudienceLevel::strict) {
        QSet<QString> channels;
        for (const VideoItem& video : merged) {
            channels.insert(YoungAudienceFilter::_channelKey(video));
        }
        for (const QList<VideoItem>* list :
             {&inputs.profile.history, &inputs.profile.favorites, &merged}) {
            for (const VideoItem& video : *list) {
                if (channels.contains(YoungAudienceFilter::_channelKey(video))) {
                    channelVideos.append(video);
                }
            }
        }
    }
    const YoungAudienceFilter youngAudience(inputs.youngAudienceLevel, channelVideos);

    QList<RadarRecommendation> candidates;
    for (const VideoItem& video : merged) {
        if (known.contains(video.id) || (inputs.isHidden && inputs.isHidden(video)) ||
            _isDismissed(video.id, inputs.dismissed, now)) {
            continue;
        }
        if (const std::optional<QString> reason = youngAudience.hiddenReason(video)) {
            feed.youngAudienceExclusions.append({video, *reason});
            continue;
        }
        RadarRecommendation scored =
            _score(inputs.mode, inputs.profile, inputs.reducedAuthors, video);
        if (scored.score >= minimumScore) {
            candidates.append(std::move(scored));
        }
    }

    if (inputs.interest != RadarVocabulary::allInterests) {
        QList<RadarRecommendation> ofInterest;
        for (const RadarRecommendation& candidate : std::as_const(candidates)) {
            if (_classifyVideo(candidate.video) == inputs.interest) {
                ofInterest.append(candidate);
            }
        }
        if (ofInterest.size() >= interestMinimum) {
            candidates = std::move(ofInterest);
        }
    }

    // mt19937's sequence is fixed by the standard: the same seed gives the same feed anywhere.
    std::mt19937 generator(inputs.seed);
    QHash<QString, int> jitter;
    for (const RadarRecommendation& candidate : std::as_const(candidates)) {
        jitter.insert(candidate.video.id, static_cast<int>(generator() % jitterValues));
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](const RadarRecommendation& left, const RadarRecommendation& right) {
                         return left.score + jitter.value(left.video.id) >
                                right.score + jitter.value(right.video.id);
                     });

    const QList<RadarRecommendation> diversified = _diversify(candidates);
    QSet<QString> used;
    take(feed.forYou, forYouSize, diversified, used, [](const auto&) { return true; });
    take(feed.continueTopic, laneSize, diversified, used,
         [](const RadarRecommendation& r) { return r.lane == RadarLane::continueTopic; });
    take(feed.discovery, laneSize, diversified, used,
         [](const RadarRecommendation& r) { return r.lane == RadarLane::discovery; });
    if (feed.continueTopic.size() < refillBelow) {
        take(feed.continueTopic, refillTarget, diversified, used, [](const RadarRecommendation& r) {
            return !r.matchedTerms.isEmpty() && !r.isNewChannel;
        });
    }
    if (feed.discovery.size() < refillBelow) {
        take(feed.discovery, refillTarget, diversified, used,
             [](const RadarRecommendation& r) { return r.isNewChannel; });
    }
    feed.categories = _buildCategories(diversified);
    return feed;
}

} // namespace mirelo
