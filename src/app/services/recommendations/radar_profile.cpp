// The Radar's profile of the library and the search queries made from it.
#include "services/recommendations/radar_service.h"

#include "core/text_forms.h"
#include "services/recommendations/radar_vocabulary.h"

#include <algorithm>

namespace mirelo {
namespace {

constexpr int profiledHistory = 30;
constexpr int profiledFavorites = 20;
constexpr int maximumQueries = 4;
constexpr int fingerprintedVideos = 20;

QStringList firstTerms(const QStringList& terms, int count) {
    return terms.first(std::min<qsizetype>(count, terms.size()));
}

} // namespace

QStringList RadarService::_terms(const QString& text) {
    QStringList terms;
    const QStringList pieces =
        normalizeForMatching(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& piece : pieces) {
        const QString term = piece.trimmed();
        if (term.size() >= 3 && !RadarVocabulary::stopWords().contains(term)) {
            terms.append(term);
        }
    }
    return terms;
}

QString RadarService::_normalizeAuthor(const QString& author) {
    return normalizeChannelName(author);
}

RadarProfile RadarService::_buildProfile(const QList<VideoItem>& history,
                                         const QList<VideoItem>& favorites) {
    RadarProfile profile;
    profile.history = history;
    profile.favorites = favorites;

    for (qsizetype i = 0; i < std::min<qsizetype>(profiledHistory, history.size()); ++i) {
        const VideoItem& video = history[i];
        const double weight = std::max(0.25, 1.0 - 0.035 * static_cast<double>(i));
        for (const QString& term : _terms(video.title)) {
            profile.topicWeights[term] += weight;
        }
        const QString author = _normalizeAuthor(video.author);
        if (!author.isEmpty()) {
            profile.authorWeights[author] += weight;
        }
    }
    for (qsizetype i = 0; i < std::min<qsizetype>(profiledFavorites, favorites.size()); ++i) {
        const VideoItem& video = favorites[i];
        const double weight = 1.35 - 0.025 * static_cast<double>(i);
        for (const QString& term : _terms(video.title)) {
            profile.topicWeights[term] += weight;
            profile.favoriteTermWeights[term] += weight;
        }
        const QString author = _normalizeAuthor(video.author);
        if (!author.isEmpty()) {
            profile.authorWeights[author] += weight * 1.35;
        }
    }

    profile.topTerms = profile.topicWeights.keys();
    std::stable_sort(profile.topTerms.begin(), profile.topTerms.end(),
                     [&](const QString& left, const QString& right) {
                         return *profile.topicWeights.find(left) >
                                *profile.topicWeights.find(right);
                     });

    const VideoItem* reference = !history.isEmpty()     ? &history.constFirst()
                                 : !favorites.isEmpty() ? &favorites.constFirst()
                                                        : nullptr;
    if (reference) {
        const QStringList terms = _terms(reference->title);
        profile.currentTerms = QSet<QString>(terms.cbegin(), terms.cend());
        profile.currentAuthor = _normalizeAuthor(reference->author);
    }
    for (auto it = profile.authorWeights.cbegin(); it != profile.authorWeights.cend(); ++it) {
        profile.knownAuthors.insert(it.key());
    }
    return profile;
}

QString RadarService::_normalizeInterest(const QString& interest) {
    const QString name = interest.trimmed();
    return RadarVocabulary::interestNames().contains(name) ? name : RadarVocabulary::allInterests;
}

QStringList RadarService::_buildQueries(const RadarProfile& profile, RadarSessionMode mode,
                                        const QString& interest) {
    const QString suffix = RadarVocabulary::querySuffix(mode);
    QStringList queries;
    if (interest != RadarVocabulary::allInterests) {
        for (const RadarVocabulary::RadarInterest& known : RadarVocabulary::interests()) {
            if (known.name == interest && !known.querySeed.isEmpty()) {
                queries.append(known.querySeed + suffix);
            }
        }
    }

    QList<VideoItem> seeds = profile.history.first(std::min<qsizetype>(3, profile.history.size()));
    seeds += profile.favorites.first(std::min<qsizetype>(2, profile.favorites.size()));
    const QString discoveryPrefix =
        mode == RadarSessionMode::discovery && profile.topTerms.size() >= 2
            ? firstTerms(profile.topTerms, 2).join(QLatin1Char(' ')) + QLatin1Char(' ')
            : QString();
    for (const VideoItem& seed : std::as_const(seeds)) {
        if (queries.size() >= maximumQueries) {
            break;
        }
        const QStringList terms = firstTerms(_terms(seed.title), 4);
        if (terms.isEmpty()) {
            continue;
        }
        queries.append(discoveryPrefix + terms.join(QLatin1Char(' ')) + suffix);
    }
    if (queries.size() < maximumQueries && !profile.topTerms.isEmpty()) {
        queries.append(firstTerms(profile.topTerms, 3).join(QLatin1Char(' ')) + suffix);
    }

    QStringList distinct;
    for (const QString& query : std::as_const(queries)) {
        if (!query.trimmed().isEmpty() && !distinct.contains(query)) {
            distinct.append(query);
        }
    }
    return distinct.first(std::min<qsizetype>(maximumQueries, distinct.size()));
}

QString RadarService::_fingerprint(const QList<VideoItem>& history,
                                   const QList<VideoItem>& favorites,
                                   const QMap<QString, qint64>& dismissed,
                                   const QMap<QString, qint64>& reducedAuthors, int hiddenRevision,
                                   YoungAudienceLevel youngAudienceLevel) {
    QStringList pieces;
    for (qsizetype i = 0; i < std::min<qsizetype>(fingerprintedVideos, history.size()); ++i) {
        pieces.append(history[i].id);
    }
    pieces.append(QStringLiteral("|"));
    for (qsizetype i = 0; i < std::min<qsizetype>(fingerprintedVideos, favorites.size()); ++i) {
        pieces.append(favorites[i].id);
    }
    pieces.append(QStringLiteral("|"));
    pieces += dismissed.keys();
    pieces.append(QStringLiteral("|"));
    for (auto it = reducedAuthors.cbegin(); it != reducedAuthors.cend(); ++it) {
        pieces.append(QStringLiteral("%1:%2").arg(it.key()).arg(it.value()));
    }
    // The young-audience level changes what the feed may hold, like the hidden channels.
    return pieces.join(QLatin1Char(';')) + QStringLiteral("|hidden:%1|young:%2")
                                               .arg(hiddenRevision)
                                               .arg(static_cast<int>(youngAudienceLevel));
}

} // namespace mirelo
