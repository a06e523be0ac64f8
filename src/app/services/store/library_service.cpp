#include "services/store/library_service.h"

#include "core/failure.h"
#include "core/json.h"
#include "core/log.h"
#include "core/preference_store.h"

namespace mirelo {
namespace {

const QString historyKey = QStringLiteral("mirelo.history.v1");
const QString favoritesKey = QStringLiteral("mirelo.favorites.v1");
const QString positionsKey = QStringLiteral("mirelo.positions.v1");
const QString watchCountsKey = QStringLiteral("mirelo.watch_counts.v1");

constexpr std::chrono::milliseconds minimumResumePosition{5000};
constexpr std::chrono::milliseconds finishedMargin{15000};

QList<VideoItem> without(const QList<VideoItem>& list, const QString& id) {
    QList<VideoItem> kept;
    kept.reserve(list.size());
    for (const VideoItem& video : list) {
        if (video.id != id) {
            kept.append(video);
        }
    }
    return kept;
}

} // namespace

LibraryService& LibraryService::instance() {
    static LibraryService service(PreferenceStore::instance());
    return service;
}

LibraryService::LibraryService(PreferenceStore& store, QObject* parent)
    : QObject(parent), _store(store) {}

void LibraryService::loadStored() {
    _history = _readList(historyKey);
    _favorites = _readList(favoritesKey);
    _positions = _readMap(positionsKey);
    _watchCounts = _readMap(watchCountsKey);
    emit historyChanged();
    emit favoritesChanged();
}

void LibraryService::initialize() {
    loadStored();
    bool countsAdded = false;
    for (const VideoItem& video : std::as_const(_history)) {
        if (_watchCounts.value(video.id, 0) < 1) {
            _watchCounts.insert(video.id, 1);
            countsAdded = true;
        }
    }
    if (countsAdded) {
        // Start-up goes on when the counts cannot be written: the store has told the person.
        try {
            _writeMap(watchCountsKey, _watchCounts);
        } catch (const Failure& failure) {
            Log::line(
                QStringLiteral("[LIBRARY] watch counts not written: %1").arg(failure.message()));
        }
    }
}

QList<VideoItem> LibraryService::_readList(const QString& key) const {
    const QString text = _store.getText(key).value_or(QString());
    if (text.isEmpty()) {
        return {};
    }
    const std::optional<Json> parsed = parseJson(text);
    if (!parsed || !parsed->is_array()) {
        return {};
    }
    QList<VideoItem> list;
    for (const Json& element : *parsed) {
        if (!element.is_object()) {
            continue;
        }
        std::optional<VideoItem> video = VideoItem::fromJson(element);
        if (!video) {
            return {};
        }
        list.append(std::move(*video));
    }
    return list;
}

QHash<QString, qint64> LibraryService::_readMap(const QString& key) const {
    const QString text = _store.getText(key).value_or(QString());
    const std::optional<Json> parsed = text.isEmpty() ? std::nullopt : parseJson(text);
    QHash<QString, qint64> map;
    if (!parsed || !parsed->is_object()) {
        return map;
    }
    for (const auto& [entryKey, value] : parsed->items()) {
        if (value.is_number()) {
            map.insert(qs(entryKey), readLenientInt(value).value_or(0));
        }
    }
    return map;
}

void LibraryService::_writeList(const QString& key, const QList<VideoItem>& list) {
    OrderedJson array = OrderedJson::array();
    for (const VideoItem& video : list) {
        array.push_back(video.toJson());
    }
    _store.setText(key, qs(array.dump()));
}

void LibraryService::_writeMap(const QString& key, const QHash<QString, qint64>& map) {
    Json object = Json::object();
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        object[stdString(it.key())] = it.value();
    }
    _store.setText(key, qs(object.dump()));
}

void LibraryService::addToHistory(const VideoItem& video, bool countView) {
    QList<VideoItem> updated{video};
    updated.append(without(_history, video.id));
    if (updated.size() > historyLimit) {
        updated.resize(historyLimit);
    }
    _history = std::move(updated);
    emit historyChanged();
    _writeList(historyKey, _history);

    if (countView) {
        _watchCounts.insert(video.id, _watchCounts.value(video.id, 0) + 1);
        _writeMap(watchCountsKey, _watchCounts);
        ++_watchCountsRevision;
        emit watchCountsRevisionChanged();
    }
}

void LibraryService::removeFromHistory(const QString& id) {
    _history = without(_history, id);
    emit historyChanged();
    _writeList(historyKey, _history);
}

void LibraryService::clearHistory() {
    _history.clear();
    emit historyChanged();
    _store.remove(historyKey);
}

bool LibraryService::toggleFavorite(const VideoItem& video) {
    if (isFavorite(video.id)) {
        _favorites = without(_favorites, video.id);
    } else {
        _favorites.prepend(video);
    }
    emit favoritesChanged();
    _writeList(favoritesKey, _favorites);
    return isFavorite(video.id);
}

bool LibraryService::isFavorite(const QString& id) const {
    return std::any_of(_favorites.cbegin(), _favorites.cend(),
                       [&id](const VideoItem& video) { return video.id == id; });
}

void LibraryService::clearFavorites() {
    _favorites.clear();
    emit favoritesChanged();
    _store.remove(favoritesKey);
}

std::optional<std::chrono::milliseconds>
LibraryService::getPlaybackPosition(const QString& id) const {
    const qint64 stored = _positions.value(id, 0);
    if (stored <= 0) {
        return std::nullopt;
    }
    return std::chrono::milliseconds(stored);
}

void LibraryService::savePlaybackPosition(const QString& id, std::chrono::milliseconds position,
                                          std::optional<std::chrono::milliseconds> duration) {
    if (position < minimumResumePosition) {
        return;
    }
    if (duration && duration->count() > 0 && *duration - position <= finishedMargin) {
        clearPlaybackPosition(id);
        return;
    }
    _positions.insert(id, position.count());
    _writeMap(positionsKey, _positions);
}

void LibraryService::clearPlaybackPosition(const QString& id) {
    if (_positions.remove(id) > 0) {
        _writeMap(positionsKey, _positions);
    }
}

} // namespace mirelo
