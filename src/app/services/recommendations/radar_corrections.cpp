// The two corrections the Radar keeps: videos put aside for a while, channels shown less.
#include "services/recommendations/radar_service.h"

#include "core/json.h"
#include "core/preference_store.h"

namespace mirelo {
namespace {

const QString dismissedKey = QStringLiteral("mirelo.radar.dismissed.v1");
const QString reducedAuthorsKey = QStringLiteral("mirelo.radar.reduced_authors.v1");

constexpr qint64 dismissalMilliseconds = RadarService::dismissalDays * 24 * 3600 * 1000;

// Members with a number as value, truncated to integers; damaged or absent text reads as empty.
QMap<QString, qint64> readNumberMap(const PreferenceStore& store, const QString& key) {
    QMap<QString, qint64> map;
    const QString text = store.getText(key).value_or(QString());
    const std::optional<Json> parsed = text.isEmpty() ? std::nullopt : parseJson(text);
    if (!parsed || !parsed->is_object()) {
        return map;
    }
    for (const auto& [name, value] : parsed->items()) {
        if (value.is_number()) {
            map.insert(qs(name), readLenientInt(value).value_or(0));
        }
    }
    return map;
}

void writeNumberMap(PreferenceStore& store, const QString& key, const QMap<QString, qint64>& map) {
    Json object = Json::object();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        object[stdString(it.key())] = it.value();
    }
    store.setText(key, qs(object.dump()));
}

} // namespace

QMap<QString, qint64> RadarService::_readDismissed() const {
    QMap<QString, qint64> dismissed = readNumberMap(_store, dismissedKey);
    const qint64 oldestKept = _options.now().toMSecsSinceEpoch() - dismissalMilliseconds;
    for (auto it = dismissed.begin(); it != dismissed.end();) {
        it = it.value() < oldestKept ? dismissed.erase(it) : std::next(it);
    }
    return dismissed;
}

QMap<QString, qint64> RadarService::_readReducedAuthors() const {
    return readNumberMap(_store, reducedAuthorsKey);
}

bool RadarService::_isDismissed(const QString& videoId, const QMap<QString, qint64>& dismissed,
                                const QDateTime& now) {
    const auto found = dismissed.constFind(videoId);
    return found != dismissed.cend() &&
           now.toMSecsSinceEpoch() - found.value() <= dismissalMilliseconds;
}

void RadarService::dismissVideo(const QString& videoId) {
    QMap<QString, qint64> dismissed = _readDismissed();
    dismissed.insert(videoId, _options.now().toMSecsSinceEpoch());
    writeNumberMap(_store, dismissedKey, dismissed);
    _cache.clear();
}

void RadarService::reduceAuthor(const QString& author) {
    const QString normalized = _normalizeAuthor(author);
    if (normalized.isEmpty()) {
        return;
    }
    QMap<QString, qint64> reduced = _readReducedAuthors();
    reduced[normalized] += 1;
    writeNumberMap(_store, reducedAuthorsKey, reduced);
    _cache.clear();
}

} // namespace mirelo
