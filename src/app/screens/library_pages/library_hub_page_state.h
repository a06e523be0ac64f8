#pragma once

#include "components/video_list_model.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace mirelo {

class LibraryService;

// The library tab: how many videos the history and the favourites hold and the first few of
// each, kept up to date with the library.
class LibraryHubPageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int historyCount READ historyCount NOTIFY libraryChanged)
    Q_PROPERTY(int favoritesCount READ favoritesCount NOTIFY libraryChanged)
    Q_PROPERTY(mirelo::VideoListModel* recentHistory READ recentHistory CONSTANT)
    Q_PROPERTY(mirelo::VideoListModel* recentFavorites READ recentFavorites CONSTANT)

public:
    static constexpr int recentCount = 3;

    explicit LibraryHubPageState(QObject* parent = nullptr);
    explicit LibraryHubPageState(LibraryService& library, QObject* parent = nullptr);

    int historyCount() const;
    int favoritesCount() const;
    VideoListModel* recentHistory() { return &_recentHistory; }
    VideoListModel* recentFavorites() { return &_recentFavorites; }

signals:
    void libraryChanged();

private:
    void _reload();

    LibraryService& _library;
    VideoListModel _recentHistory;
    VideoListModel _recentFavorites;
};

} // namespace mirelo
