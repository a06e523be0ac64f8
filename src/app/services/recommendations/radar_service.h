#pragma once

#include "core/insertion_ordered_map.h"
#include "models/radar_recommendation.h"
#include "services/recommendations/young_audience_filter.h"
#include "services/youtube/youtube_service.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>

namespace mirelo {

class HiddenChannelsService;
class LibraryService;
class PreferenceStore;

// What the Radar learned from the library for one generation; never stored.
struct RadarProfile {
    // Title terms weighed over the history and the favourites, in the order first met.
    InsertionOrderedMap<QString, double> topicWeights;
    QHash<QString, double> favoriteTermWeights;
    // Normalized channel name → weight.
    QHash<QString, double> authorWeights;
    QSet<QString> knownAuthors;
    // Of the most recent video: the first history entry, else the first favourite.
    QString currentAuthor;
    QSet<QString> currentTerms;
    // Every key of topicWeights, heaviest first (equal weights in the order first met).
    QStringList topTerms;
    QList<VideoItem> history;
    QList<VideoItem> favorites;
};

struct RadarServiceOptions {
    // The Radar's own public YouTube access.
    YoutubeServiceOptions youtube;
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    // The young-audience setting, read at each generation.
    std::function<YoungAudienceLevel()> youngAudienceLevel = [] { return YoungAudienceLevel::off; };
    // Replaces the seed of the jitter (mirelo-cli --seed).
    std::optional<quint32> fixedSeed;
};

// The local recommendation engine of the home screen. It learns only from the history and the
// favourites: it builds a weighted profile of their title terms and channels, searches YouTube
// with up to four queries made from it, scores each new video with reasons anyone can read, and
// fills three lanes and the interest groups. Feeds are cached per mood and interest until
// something they were made from changes. Two corrections are kept in the store: videos put
// aside for 30 days and channels shown less.
class RadarService {
public:
    RadarService(PreferenceStore& store, LibraryService& library, HiddenChannelsService& hidden,
                 RadarServiceOptions options);
    ~RadarService();
    RadarService(const RadarService&) = delete;
    RadarService& operator=(const RadarService&) = delete;

    static constexpr int minimumScore = 18;
    static constexpr qint64 dismissalDays = 30;

    // The feed for the mood and interest (any text; unknown interests mean "Tous"). `force`
    // asks for a new shuffle instead of the cached feed. Searches that fail count as empty.
    QCoro::Task<std::shared_ptr<const RadarFeed>> generate(bool force, QString interest,
                                                           RadarSessionMode mode);
    // Keeps the video out of the Radar for 30 days.
    void dismissVideo(const QString& videoId);
    // Lowers the scores of the channel's videos a little more at each call.
    void reduceAuthor(const QString& author);
    int shuffleCounter() const { return _shuffleCounter; }

    // The steps, public for their tests and the benchmark.
    static QStringList _terms(const QString& text);
    static QString _normalizeAuthor(const QString& author);
    static RadarProfile _buildProfile(const QList<VideoItem>& history,
                                      const QList<VideoItem>& favorites);
    static QString _normalizeInterest(const QString& interest);
    static QStringList _buildQueries(const RadarProfile& profile, RadarSessionMode mode,
                                     const QString& interest);
    static QString _fingerprint(const QList<VideoItem>& history, const QList<VideoItem>& favorites,
                                const QMap<QString, qint64>& dismissed,
                                const QMap<QString, qint64>& reducedAuthors, int hiddenRevision,
                                YoungAudienceLevel youngAudienceLevel);
    QMap<QString, qint64> _readDismissed() const;
    QMap<QString, qint64> _readReducedAuthors() const;
    static bool _isDismissed(const QString& videoId, const QMap<QString, qint64>& dismissed,
                             const QDateTime& now);

    static RadarRecommendation _score(RadarSessionMode mode, const RadarProfile& profile,
                                      const QMap<QString, qint64>& reducedAuthors,
                                      const VideoItem& video);
    static int _durationScore(const std::optional<std::chrono::milliseconds>& duration,
                              RadarSessionMode mode);
    static int _modeTextScore(const QSet<QString>& terms, RadarSessionMode mode);
    static QString _classifyVideo(const VideoItem& video);
    static QList<RadarRecommendation> _diversify(const QList<RadarRecommendation>& sorted);
    static QList<RadarCategory> _buildCategories(const QList<RadarRecommendation>& diversified);
    static quint32 _jitterSeed(RadarSessionMode mode, const QDate& today, int shuffleCounter);

    // Everything a generation needs besides the search results.
    struct Inputs {
        RadarSessionMode mode = RadarSessionMode::normal;
        QString interest;
        RadarProfile profile;
        QMap<QString, qint64> dismissed;
        QMap<QString, qint64> reducedAuthors;
        std::function<bool(const VideoItem&)> isHidden;
        YoungAudienceLevel youngAudienceLevel = YoungAudienceLevel::off;
        quint32 seed = 0;
    };
    // From the merged search results to the feed: filtering, scoring, jitter, lanes, groups.
    static RadarFeed _assemble(const Inputs& inputs, const QList<VideoItem>& merged,
                               const QDateTime& now);

private:
    struct CachedRadar {
        QString fingerprint;
        std::shared_ptr<const RadarFeed> feed;
    };

    QCoro::Task<QList<VideoItem>> _search(QString query);

    PreferenceStore& _store;
    LibraryService& _library;
    HiddenChannelsService& _hidden;
    RadarServiceOptions _options;
    YoutubeService _youtube;
    QHash<QString, CachedRadar> _cache;
    int _shuffleCounter = 0;
};

} // namespace mirelo
