#include "library_hub_page_state.h"

#include "app_services.h"

#include "services/store/library_service.h"

namespace mirelo {

LibraryHubPageState::LibraryHubPageState(QObject* parent)
    : LibraryHubPageState(*AppServices::instance().library(), parent) {}

LibraryHubPageState::LibraryHubPageState(LibraryService& library, QObject* parent)
    : QObject(parent), _library(library) {
    connect(&_library, &LibraryService::historyChanged, this, &LibraryHubPageState::_reload);
    connect(&_library, &LibraryService::favoritesChanged, this, &LibraryHubPageState::_reload);
    _reload();
}

int LibraryHubPageState::historyCount() const {
    return static_cast<int>(_library.history().size());
}

int LibraryHubPageState::favoritesCount() const {
    return static_cast<int>(_library.favorites().size());
}

void LibraryHubPageState::_reload() {
    _recentHistory.setVideos(_library.history().first(qMin(recentCount, historyCount())));
    _recentFavorites.setVideos(_library.favorites().first(qMin(recentCount, favoritesCount())));
    emit libraryChanged();
}

} // namespace mirelo
