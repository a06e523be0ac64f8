#include "services/recommendations/radar_service.h"

#include "core/failure.h"
#include "core/log.h"
#include "services/store/hidden_channels_service.h"
#include "services/store/library_service.h"

#include <vector>

namespace mirelo {

RadarService::RadarService(PreferenceStore& store, LibraryService& library,
                           HiddenChannelsService& hidden, RadarServiceOptions options)
    : _store(store), _library(library), _hidden(hidden), _options(std::move(options)),
      _youtube(_options.youtube) {}

RadarService::~RadarService() {
    _youtube.close();
}

QCoro::Task<QList<VideoItem>> RadarService::_search(QString query) {
    try {
        co_return co_await _youtube.searchVideos(query);
    } catch (const std::exception& error) {
        Log::line(QStringLiteral("[RADAR] recherche « %1 » sans résultat : %2")
                      .arg(query, describeError(error)));
    }
    co_return QList<VideoItem>{};
}

QCoro::Task<std::shared_ptr<const RadarFeed>> RadarService::generate(bool force, QString interest,
                                                                     RadarSessionMode mode) {
    const QList<VideoItem> history = _library.history();
    const QList<VideoItem> favorites = _library.favorites();
    if (history.isEmpty() && favorites.isEmpty()) {
        auto empty = std::make_shared<RadarFeed>();
        empty->mode = mode;
        empty->generatedAt = _options.now();
        co_return empty;
    }

    _hidden.ensureLoaded();
    Inputs inputs;
    inputs.mode = mode;
    inputs.dismissed = _readDismissed();
    inputs.reducedAuthors = _readReducedAuthors();
    inputs.youngAudienceLevel = _options.youngAudienceLevel();
    const QString fingerprint =
        _fingerprint(history, favorites, inputs.dismissed, inputs.reducedAuthors,
                     _hidden.revision(), inputs.youngAudienceLevel);
    inputs.interest = _normalizeInterest(interest);
    const QString key = radarSessionModeName(mode) + QLatin1Char('|') + inputs.interest;
    if (!force) {
        const auto cached = _cache.constFind(key);
        if (cached != _cache.cend() && cached->fingerprint == fingerprint) {
            co_return cached->feed;
        }
    }
    if (force) {
        ++_shuffleCounter;
    }
    const int shuffle = _shuffleCounter;

    inputs.profile = _buildProfile(history, favorites);
    const QStringList queries = _buildQueries(inputs.profile, mode, inputs.interest);
    // Every search starts before the first is awaited: they run at the same time.
    std::vector<QCoro::Task<QList<VideoItem>>> searches;
    searches.reserve(static_cast<std::size_t>(queries.size()));
    for (const QString& query : queries) {
        searches.push_back(_search(query));
    }
    QList<VideoItem> merged;
    QSet<QString> seen;
    for (QCoro::Task<QList<VideoItem>>& search : searches) {
        const QList<VideoItem> found = co_await std::move(search);
        for (const VideoItem& video : found) {
            if (!seen.contains(video.id)) {
                seen.insert(video.id);
                merged.append(video);
            }
        }
    }

    const QDateTime now = _options.now();
    inputs.seed = _options.fixedSeed.value_or(_jitterSeed(mode, now.date(), shuffle));
    inputs.isHidden = [this](const VideoItem& video) { return _hidden.isHiddenVideo(video); };
    auto feed = std::make_shared<const RadarFeed>(_assemble(inputs, merged, now));
    _cache.insert(key, {fingerprint, feed});
    co_return feed;
}

} // namespace mirelo
