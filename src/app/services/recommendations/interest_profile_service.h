#pragma once

#include "core/insertion_ordered_map.h"
#include "models/interest_feedback_entry.h"
#include "models/video_item.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace mirelo {

class PreferenceStore;

// Files every video under one interest category and keeps the user's ratings and forced
// categories (for one video or for a whole channel). A forced video category wins over a
// forced channel category, which wins over keyword detection.
//
// Stored data is read once, on the first call of ensureLoaded() (every change calls it first);
// the queries use whatever is in memory. Every change is published (memory, then `revision`)
// before it is written, so a failing write reaches the caller after the change was published.
class InterestProfileService : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("reached through AppServices")
    Q_PROPERTY(QString activeCategory READ activeCategory NOTIFY activeCategoryChanged)
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)
    Q_PROPERTY(QStringList assignableCategories READ assignableCategories CONSTANT)

public:
    using FeedbackGroup = InsertionOrderedMap<QString, InterestFeedbackEntry>;
    using FeedbackByCategory = InsertionOrderedMap<QString, FeedbackGroup>;

    static InterestProfileService& instance();
    explicit InterestProfileService(PreferenceStore& store, QObject* parent = nullptr);

    // Reads the stored profile once per process, even when reading fails part-way.
    void ensureLoaded();
    bool isLoaded() const { return _loaded; }

    QString activeCategory() const { return _activeCategory; }
    int revision() const { return _revision; }
    QStringList assignableCategories() const;

    const FeedbackByCategory& feedbackByCategory() const { return _feedbackByCategory; }
    const QHash<QString, QString>& videoCategoryOverrides() const {
        return _videoCategoryOverrides;
    }
    const QHash<QString, QString>& channelCategoryOverrides() const {
        return _channelCategoryOverrides;
    }

    // "id:{channel id}" then "name:{channel name in matching form}", each when not empty.
    static QStringList channelLookupKeys(const VideoItem& video);

    QString classifyVideoAutomatically(const VideoItem& video) const;
    std::optional<QString> videoCategoryOverride(const VideoItem& video) const;
    std::optional<QString> channelCategoryOverride(const VideoItem& video) const;
    std::optional<QString> manualCategoryFor(const VideoItem& video) const;
    QString classifyVideo(const VideoItem& video) const;
    QString effectiveCategoryFor(const VideoItem& video, const QString& category) const;
    int ratingFor(const VideoItem& video, const QString& category) const;
    bool matchesCategory(const VideoItem& video, const QString& category) const;

    // Stores 1..5 stars (other values are brought into that range) in the effective category.
    void rateVideo(const VideoItem& video, int rating, const QString& category);
    // A category outside the nine assignable ones (or none) goes back to automatic filing.
    void setVideoCategoryOverride(const VideoItem& video, const std::optional<QString>& category);
    void setChannelCategoryOverride(const VideoItem& video, const std::optional<QString>& category);

signals:
    void activeCategoryChanged();
    void revisionChanged();

private:
    void _load();
    void _loadActiveCategory();
    QHash<QString, QString> _decodeCategoryOverrideMap(const QString& key) const;
    void _loadFeedback();
    int _migrateLegacyHorrorFeedback();
    int _migrateLegacyOtherFeedback();
    void _moveFeedbackForVideoToCategory(const VideoItem& video, const QString& target);
    void _fileUnlessNewerKept(const InterestFeedbackEntry& entry, const QString& target);
    void _increaseRevision();
    void _persistFeedback();
    void _persistOverrides();

    PreferenceStore& _store;
    bool _loaded = false;
    QString _activeCategory;
    int _revision = 0;
    FeedbackByCategory _feedbackByCategory;
    QHash<QString, QString> _videoCategoryOverrides;
    QHash<QString, QString> _channelCategoryOverrides;
};

} // namespace mirelo
