#pragma once

#include "models/video_item.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <chrono>
#include <optional>

namespace mirelo {

class PreferenceStore;

// The user's viewing memory on this machine: history, favourites, resume positions and watch
// counts. Every change is published before it is written, so a later call always starts from
// the latest state; a failing write reaches the caller after the change was published.
class LibraryService : public QObject {
    Q_OBJECT
    Q_PROPERTY(int watchCountsRevision READ watchCountsRevision NOTIFY watchCountsRevisionChanged)

public:
    static LibraryService& instance();
    explicit LibraryService(PreferenceStore& store, QObject* parent = nullptr);

    static constexpr int historyLimit = 100;

    // Reads what is stored, then gives every history video a watch count of at least 1 and
    // writes the counts back when some were missing.
    void initialize();
    // Reads what is stored as it is, writing nothing: for tools that only read the library.
    void loadStored();

    const QList<VideoItem>& history() const { return _history; }
    const QList<VideoItem>& favorites() const { return _favorites; }
    const QHash<QString, qint64>& positions() const { return _positions; }
    const QHash<QString, qint64>& watchCounts() const { return _watchCounts; }
    int watchCountsRevision() const { return _watchCountsRevision; }

    void addToHistory(const VideoItem& video, bool countView);
    void removeFromHistory(const QString& id);
    void clearHistory();

    bool toggleFavorite(const VideoItem& video);
    bool isFavorite(const QString& id) const;
    void clearFavorites();

    std::optional<std::chrono::milliseconds> getPlaybackPosition(const QString& id) const;
    void savePlaybackPosition(const QString& id, std::chrono::milliseconds position,
                              std::optional<std::chrono::milliseconds> duration);
    void clearPlaybackPosition(const QString& id);

signals:
    void historyChanged();
    void favoritesChanged();
    void watchCountsRevisionChanged();

private:
    QList<VideoItem> _readList(const QString& key) const;
    QHash<QString, qint64> _readMap(const QString& key) const;
    void _writeList(const QString& key, const QList<VideoItem>& list);
    void _writeMap(const QString& key, const QHash<QString, qint64>& map);

    PreferenceStore& _store;
    QList<VideoItem> _history;
    QList<VideoItem> _favorites;
    QHash<QString, qint64> _positions;
    QHash<QString, qint64> _watchCounts;
    int _watchCountsRevision = 0;
};

} // namespace mirelo
