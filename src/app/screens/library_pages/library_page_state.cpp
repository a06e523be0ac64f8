#include "library_page_state.h"

#include "app_services.h"

#include "core/failure.h"
#include "core/log.h"
#include "services/store/library_service.h"

namespace mirelo {

LibraryPageState::LibraryPageState(QObject* parent)
    : LibraryPageState(*AppServices::instance().library(), parent) {}

LibraryPageState::LibraryPageState(LibraryService& library, QObject* parent)
    : QObject(parent), _library(library) {
    connect(&_library, &LibraryService::historyChanged, this, [this] {
        if (_list == List::History) {
            _reload();
        }
    });
    connect(&_library, &LibraryService::favoritesChanged, this, [this] {
        if (_list == List::Favorites) {
            _reload();
        }
    });
    _reload();
}

void LibraryPageState::setList(List list) {
    if (list == _list) {
        return;
    }
    _list = list;
    _reload();
    emit listChanged();
}

QString LibraryPageState::title() const {
    return _list == List::History ? QStringLiteral("Historique") : QStringLiteral("Favoris");
}

QString LibraryPageState::emptyTitle() const {
    return _list == List::History ? QStringLiteral("Aucun historique")
                                  : QStringLiteral("Aucun favori");
}

QString LibraryPageState::emptyMessage() const {
    return _list == List::History
               ? QStringLiteral("Les vidéos que tu regardes apparaîtront ici automatiquement.")
               : QStringLiteral("Ajoute des vidéos aux favoris depuis le lecteur.");
}

// The list on screen changes at once; a write that fails afterwards is only logged, the next
// change of the list writes it whole again.
void LibraryPageState::remove(const QString& videoId) {
    if (!canRemove()) {
        return;
    }
    try {
        _library.removeFromHistory(videoId);
    } catch (const Failure& failure) {
        Log::line(QStringLiteral("[LIBRARY] %1").arg(failure.message()));
    }
}

void LibraryPageState::clearAll() {
    try {
        if (_list == List::History) {
            _library.clearHistory();
        } else {
            _library.clearFavorites();
        }
    } catch (const Failure& failure) {
        Log::line(QStringLiteral("[LIBRARY] %1").arg(failure.message()));
    }
}

void LibraryPageState::_reload() {
    _videos.setVideos(_list == List::History ? _library.history() : _library.favorites());
}

} // namespace mirelo
