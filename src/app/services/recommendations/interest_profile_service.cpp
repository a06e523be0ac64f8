#include "services/recommendations/interest_profile_service.h"

#include "core/failure.h"
#include "core/json.h"
#include "core/log.h"
#include "core/preference_store.h"
#include "core/text_forms.h"
#include "models/interest_categories.h"
#include "services/recommendations/interest_keywords.h"

#include <QDateTime>
#include <algorithm>

namespace mirelo {
namespace {

const QString feedbackKey = QStringLiteral("mirelo.interest_feedback.v1");
const QString videoOverridesKey = QStringLiteral("mirelo.interest_video_category_overrides.v1");
const QString channelOverridesKey = QStringLiteral("mirelo.interest_channel_category_overrides.v1");
const QString activeCategoryKey = QStringLiteral("mirelo.interest_active_category.v1");

QString channelNameForm(const VideoItem& video) {
    return normalizeForMatching(video.author).trimmed();
}

// Two videos are from the same channel when both carry the same channel id; when either has
// none, when their channel names match.
bool sameChannel(const VideoItem& first, const VideoItem& second) {
    const QString firstId = first.channelId.value_or(QString()).trimmed();
    const QString secondId = second.channelId.value_or(QString()).trimmed();
    if (!firstId.isEmpty() && !secondId.isEmpty()) {
        return firstId == secondId;
    }
    const QString name = channelNameForm(first);
    return !name.isEmpty() && name == channelNameForm(second);
}

QString jsonText(const Json& value) {
    return value.is_string() ? qs(value.get<std::string>()) : qs(value.dump());
}

void writeOverrideMap(PreferenceStore& store, const QString& key,
                      const QHash<QString, QString>& map) {
    Json object = Json::object();
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        object[stdString(it.key())] = stdString(it.value());
    }
    store.setText(key, qs(object.dump()));
}

} // namespace

InterestProfileService& InterestProfileService::instance() {
    static InterestProfileService service(PreferenceStore::instance());
    return service;
}

InterestProfileService::InterestProfileService(PreferenceStore& store, QObject* parent)
    : QObject(parent), _store(store), _activeCategory(InterestCategories::all) {}

QStringList InterestProfileService::assignableCategories() const {
    return InterestCategories::assignable();
}

void InterestProfileService::ensureLoaded() {
    if (_loaded) {
        return;
    }
    // Set first: a load that fails part-way is not tried again, and what it read stays.
    _loaded = true;
    _load();
}

void InterestProfileService::_load() {
    try {
        _loadActiveCategory();
        _videoCategoryOverrides = _decodeCategoryOverrideMap(videoOverridesKey);
        _channelCategoryOverrides = _decodeCategoryOverrideMap(channelOverridesKey);
        _loadFeedback();
        const int horrorCount = _migrateLegacyHorrorFeedback();
        const int otherCount = _migrateLegacyOtherFeedback();
        if (horrorCount > 0 || otherCount > 0) {
            _persistFeedback();
        }
        if (horrorCount > 0) {
            Log::line(QStringLiteral(
                          "[INTEREST][18.7.23d] %1 feedback(s) Horreur migré(s) vers Paranormal")
                          .arg(horrorCount));
        }
        if (otherCount > 0) {
            Log::line(QStringLiteral("[INTEREST][18.7.23a] %1 feedback(s) Autres reclassé(s)")
                          .arg(otherCount));
        }
    } catch (const std::exception& error) {
        Log::line(QStringLiteral("[INTEREST][18.7.23] chargement ignoré: %1")
                      .arg(QString::fromUtf8(error.what())));
    }
}

void InterestProfileService::_loadActiveCategory() {
    const std::optional<QString> stored = _store.getText(activeCategoryKey);
    const QString category = InterestCategories::migrated(stored.value_or(QString()));
    if (!InterestCategories::isListed(category)) {
        return;
    }
    if (category != _activeCategory) {
        _activeCategory = category;
        emit activeCategoryChanged();
    }
    if (*stored != category) {
        _store.setText(activeCategoryKey, category);
    }
}

QHash<QString, QString>
InterestProfileService::_decodeCategoryOverrideMap(const QString& key) const {
    QHash<QString, QString> map;
    const QString text = _store.getText(key).value_or(QString());
    if (text.trimmed().isEmpty()) {
        return map;
    }
    const std::optional<Json> parsed = parseJson(text);
    if (!parsed || !parsed->is_object()) {
        return map;
    }
    for (const auto& [entryKey, value] : parsed->items()) {
        const QString category = InterestCategories::migrated(jsonText(value));
        if (InterestCategories::isAssignable(category)) {
            map.insert(qs(entryKey), category);
        }
    }
    return map;
}

void InterestProfileService::_loadFeedback() {
    const std::optional<PreferenceValue> stored = _store.value(feedbackKey);
    if (!stored) {
        return;
    }
    const QString* text = std::get_if<QString>(&*stored);
    if (!text) {
        throw Failure(FailureKind::other,
                      QStringLiteral("les retours enregistrés ne sont pas un texte"));
    }
    if (text->trimmed().isEmpty()) {
        return;
    }
    // Parsed in stored order: groups and entries keep the order they were written in.
    const std::optional<OrderedJson> parsed = parseOrderedJson(*text);
    if (!parsed || !parsed->is_object()) {
        throw Failure(FailureKind::other,
                      QStringLiteral("les retours enregistrés ne sont pas un objet JSON lisible"));
    }
    for (const auto& [groupName, storedGroup] : parsed->items()) {
        if (!storedGroup.is_object()) {
            continue;
        }
        FeedbackGroup group;
        for (const auto& storedEntry : storedGroup) {
            if (!storedEntry.is_object()) {
                continue;
            }
            if (std::optional<InterestFeedbackEntry> entry =
                    InterestFeedbackEntry::fromJson(Json(storedEntry))) {
                group.insert(entry->video.id, *entry);
            }
        }
        if (!group.isEmpty()) {
            _feedbackByCategory.insert(qs(groupName), group);
        }
    }
}

void InterestProfileService::_fileUnlessNewerKept(const InterestFeedbackEntry& entry,
                                                  const QString& target) {
    FeedbackGroup& group = _feedbackByCategory[target];
    const InterestFeedbackEntry* existing = group.find(entry.video.id);
    if (existing && existing->updatedAt >= entry.updatedAt) {
        return;
    }
    InterestFeedbackEntry filed = entry;
    filed.category = target;
    group.insert(filed.video.id, filed);
}

int InterestProfileService::_migrateLegacyHorrorFeedback() {
    const FeedbackGroup* found = _feedbackByCategory.find(InterestCategories::legacyHorror);
    if (!found) {
        return 0;
    }
    const FeedbackGroup legacy = *found;
    _feedbackByCategory.remove(InterestCategories::legacyHorror);
    for (const QString& id : legacy.keys()) {
        _fileUnlessNewerKept(*legacy.find(id), InterestCategories::paranormal);
    }
    return int(legacy.size());
}

int InterestProfileService::_migrateLegacyOtherFeedback() {
    const FeedbackGroup* found = _feedbackByCategory.find(InterestCategories::other);
    if (!found) {
        return 0;
    }
    QList<QPair<InterestFeedbackEntry, QString>> moves;
    for (const QString& id : found->keys()) {
        const InterestFeedbackEntry& entry = *found->find(id);
        const QString target =
            manualCategoryFor(entry.video).value_or(classifyByKeywords(entry.video));
        if (target != InterestCategories::other) {
            moves.append({entry, target});
        }
    }
    for (const auto& [entry, target] : std::as_const(moves)) {
        _fileUnlessNewerKept(entry, target);
        FeedbackGroup& others = _feedbackByCategory[InterestCategories::other];
        others.remove(entry.video.id);
        if (others.isEmpty()) {
            _feedbackByCategory.remove(InterestCategories::other);
        }
    }
    return int(moves.size());
}

QStringList InterestProfileService::channelLookupKeys(const VideoItem& video) {
    QStringList keys;
    const QString channelId = video.channelId.value_or(QString()).trimmed();
    if (!channelId.isEmpty()) {
        keys.append(QStringLiteral("id:") + channelId);
    }
    const QString name = channelNameForm(video);
    if (!name.isEmpty()) {
        keys.append(QStringLiteral("name:") + name);
    }
    return keys;
}

QString InterestProfileService::classifyVideoAutomatically(const VideoItem& video) const {
    return classifyByKeywords(video);
}

std::optional<QString> InterestProfileService::videoCategoryOverride(const VideoItem& video) const {
    const auto found = _videoCategoryOverrides.constFind(video.id);
    if (found == _videoCategoryOverrides.cend() || !InterestCategories::isAssignable(*found)) {
        return std::nullopt;
    }
    return *found;
}

std::optional<QString>
InterestProfileService::channelCategoryOverride(const VideoItem& video) const {
    for (const QString& key : channelLookupKeys(video)) {
        const auto found = _channelCategoryOverrides.constFind(key);
        if (found != _channelCategoryOverrides.cend() && InterestCategories::isAssignable(*found)) {
            return *found;
        }
    }
    return std::nullopt;
}

std::optional<QString> InterestProfileService::manualCategoryFor(const VideoItem& video) const {
    if (std::optional<QString> forced = videoCategoryOverride(video)) {
        return forced;
    }
    return channelCategoryOverride(video);
}

QString InterestProfileService::classifyVideo(const VideoItem& video) const {
    return manualCategoryFor(video).value_or(classifyVideoAutomatically(video));
}

QString InterestProfileService::effectiveCategoryFor(const VideoItem& video,
                                                     const QString& category) const {
    return InterestCategories::isAssignable(category) ? category : classifyVideo(video);
}

int InterestProfileService::ratingFor(const VideoItem& video, const QString& category) const {
    const FeedbackGroup* group = _feedbackByCategory.find(effectiveCategoryFor(video, category));
    const InterestFeedbackEntry* entry = group ? group->find(video.id) : nullptr;
    return entry ? entry->rating : 0;
}

bool InterestProfileService::matchesCategory(const VideoItem& video,
                                             const QString& category) const {
    if (category == InterestCategories::all) {
        return true;
    }
    const FeedbackGroup* group = _feedbackByCategory.find(category);
    if (group && group->contains(video.id)) {
        return true;
    }
    return classifyVideo(video) == category;
}

void InterestProfileService::rateVideo(const VideoItem& video, int rating,
                                       const QString& category) {
    ensureLoaded();
    const int stars = std::clamp(rating, 1, 5);
    const QString target = effectiveCategoryFor(video, category);
    FeedbackGroup& group = _feedbackByCategory[target];
    const InterestFeedbackEntry* previous = group.find(video.id);
    const bool notInterested = stars >= 4 ? false : previous && previous->notInterested;
    group.insert(video.id, InterestFeedbackEntry{video, target, stars, stars <= 2, notInterested,
                                                 QDateTime::currentMSecsSinceEpoch()});
    _increaseRevision();
    _persistFeedback();
}

void InterestProfileService::_moveFeedbackForVideoToCategory(const VideoItem& video,
                                                             const QString& target) {
    if (target == InterestCategories::all ||
        (!InterestCategories::isAssignable(target) && target != InterestCategories::other)) {
        return;
    }
    std::optional<InterestFeedbackEntry> newest;
    const QStringList groupNames = _feedbackByCategory.keys();
    for (const QString& groupName : groupNames) {
        FeedbackGroup& group = *_feedbackByCategory.find(groupName);
        const InterestFeedbackEntry* entry = group.find(video.id);
        if (!entry) {
            continue;
        }
        if (!newest || entry->updatedAt > newest->updatedAt) {
            newest = *entry;
        }
        group.remove(video.id);
        if (group.isEmpty()) {
            _feedbackByCategory.remove(groupName);
        }
    }
    if (newest) {
        newest->category = target;
        _feedbackByCategory[target].insert(video.id, *newest);
    }
}

void InterestProfileService::setVideoCategoryOverride(const VideoItem& video,
                                                      const std::optional<QString>& category) {
    ensureLoaded();
    const bool valid = category && InterestCategories::isAssignable(*category);
    if (valid) {
        _videoCategoryOverrides.insert(video.id, *category);
    } else {
        _videoCategoryOverrides.remove(video.id);
    }
    const QString target = manualCategoryFor(video).value_or(classifyVideoAutomatically(video));
    _moveFeedbackForVideoToCategory(video, target);
    _increaseRevision();
    _persistOverrides();
    _persistFeedback();
    Log::line(QStringLiteral("[INTEREST][18.7.25] vidéo %1 -> %2")
                  .arg(video.id, valid ? *category : QStringLiteral("Auto (%1)").arg(target)));
}

void InterestProfileService::setChannelCategoryOverride(const VideoItem& video,
                                                        const std::optional<QString>& category) {
    ensureLoaded();
    const bool valid = category && InterestCategories::isAssignable(*category);
    for (const QString& key : channelLookupKeys(video)) {
        if (valid) {
            _channelCategoryOverrides.insert(key, *category);
        } else {
            _channelCategoryOverrides.remove(key);
        }
    }
    QList<VideoItem> channelVideos;
    for (const QString& groupName : _feedbackByCategory.keys()) {
        const FeedbackGroup& group = *_feedbackByCategory.find(groupName);
        for (const QString& id : group.keys()) {
            const VideoItem& filed = group.find(id)->video;
            if (sameChannel(filed, video)) {
                channelVideos.append(filed);
            }
        }
    }
    for (const VideoItem& filed : std::as_const(channelVideos)) {
        _moveFeedbackForVideoToCategory(
            filed, manualCategoryFor(filed).value_or(classifyVideoAutomatically(filed)));
    }
    _increaseRevision();
    _persistOverrides();
    _persistFeedback();
    Log::line(QStringLiteral("[INTEREST][18.7.25] chaîne %1 -> %2")
                  .arg(video.author, valid ? *category : QStringLiteral("Auto")));
}

void InterestProfileService::_increaseRevision() {
    ++_revision;
    emit revisionChanged();
}

void InterestProfileService::_persistFeedback() {
    OrderedJson groups = OrderedJson::object();
    for (const QString& groupName : _feedbackByCategory.keys()) {
        const FeedbackGroup& group = *_feedbackByCategory.find(groupName);
        OrderedJson entries = OrderedJson::object();
        for (const QString& id : group.keys()) {
            entries[stdString(id)] = group.find(id)->toJson();
        }
        groups[stdString(groupName)] = std::move(entries);
    }
    _store.setText(feedbackKey, qs(groups.dump()));
}

void InterestProfileService::_persistOverrides() {
    writeOverrideMap(_store, videoOverridesKey, _videoCategoryOverrides);
    writeOverrideMap(_store, channelOverridesKey, _channelCategoryOverrides);
}

} // namespace mirelo
