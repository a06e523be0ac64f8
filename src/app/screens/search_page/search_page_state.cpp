#include "search_page_state.h"

#include "app_services.h"
#include "core/detached_task.h"
#include "core/log.h"
#include "services/recommendations/preferred_language_service.h"
#include "services/store/app_settings_service.h"

namespace mirelo {

SearchPageState::SearchPageState(QObject* parent)
    : SearchPageState(AppServices::instance().set().youtube, *AppServices::instance().settings(),
                      parent) {}

SearchPageState::SearchPageState(YoutubeServiceOptions options, AppSettingsService& settings,
                                 QObject* parent)
    : QObject(parent), _youtube(std::move(options)), _settings(settings) {}

SearchPageState::~SearchPageState() {
    _youtube.close();
}

void SearchPageState::setQuery(const QString& query) {
    if (query == _query) {
        return;
    }
    _query = query;
    emit queryChanged();
}

SearchPageState::Body SearchPageState::body() const {
    if (_isSearching && _results.count() == 0) {
        return Body::Searching;
    }
    if (!_errorMessage.isEmpty()) {
        return Body::Failed;
    }
    if (_results.count() == 0) {
        return _lastQuery.isEmpty() ? Body::Welcome : Body::NothingFound;
    }
    return Body::Results;
}

void SearchPageState::search() {
    const QString query = _query.trimmed();
    if (query.isEmpty() || _isSearching) {
        return;
    }
    _stopPaging();
    const std::optional<youtube::YoutubeAddress> address = youtube::parseYoutubeAddress(query);
    // Both tell their own failures; anything else that escapes them still ends the search.
    detached(address ? _openAddress(*address, query) : _search(query), this,
             QStringLiteral("Recherche"), [this](const Failure& failure) {
                 _fail(failure);
                 _setSearching(false);
                 emit searchFinished();
             });
}

void SearchPageState::clear() {
    _stopPaging();
    setQuery(QString());
    _setResults({});
    _setErrorMessage(QString());
    _setLastQuery(QString());
}

QCoro::Task<> SearchPageState::_search(QString query) {
    QPointer<SearchPageState> self(this);
    _setSearching(true);
    _setErrorMessage(QString());
    _setLastQuery(query);
    try {
        const QList<VideoItem> found = co_await _youtube.searchVideos(query);
        if (!self) {
            co_return;
        }
        _setResults(PreferredLanguageService::rankVideos(found, _settings.preferredLanguage()));
    } catch (const Failure& failure) {
        Log::line(QStringLiteral("Recherche YouTube échouée: %1 (%2)")
                      .arg(failure.message(), failureKindName(failure.kind())));
        if (!self) {
            co_return;
        }
        _fail(failure);
    }
    _setSearching(false);
    emit searchFinished();
}

QCoro::Task<> SearchPageState::_openAddress(youtube::YoutubeAddress address, QString query) {
    QPointer<SearchPageState> self(this);
    _setSearching(true);
    _setErrorMessage(QString());
    try {
        const AddressTarget target = co_await _youtube.openAddress(address);
        if (!self) {
            co_return;
        }
        _setSearching(false);
        if (const auto* video = std::get_if<VideoItem>(&target)) {
            emit videoOpened(*video);
        } else {
            emit channelOpened(std::get<SubscriptionChannel>(target));
        }
    } catch (const Failure& failure) {
        Log::line(QStringLiteral("Adresse YouTube non ouverte: %1 (%2)")
                      .arg(failure.message(), failureKindName(failure.kind())));
        if (!self) {
            co_return;
        }
        _setLastQuery(query);
        _fail(failure);
        _setSearching(false);
    }
    emit searchFinished();
}

void SearchPageState::loadNextPage() {
    if (_isSearching || _results.isLoading() || !_results.errorText().isEmpty() ||
        !_errorMessage.isEmpty() || _results.count() == 0 || !_youtube.hasMoreSearchResults()) {
        return;
    }
    detached(_loadNextPage(), this, QStringLiteral("Résultats suivants"),
             [this](const Failure& failure) {
                 _results.setLoading(false);
                 _results.setErrorText(messageFor(failure));
             });
}

void SearchPageState::retryNextPage() {
    _results.setErrorText(QString());
    loadNextPage();
}

QCoro::Task<> SearchPageState::_loadNextPage() {
    QPointer<SearchPageState> self(this);
    const int generation = _pagingGeneration;
    _results.setLoading(true);
    try {
        const QList<VideoItem> page = co_await _youtube.getNextSearchPage();
        if (!self || generation != _pagingGeneration) {
            co_return;
        }
        _results.appendVideos(
            PreferredLanguageService::rankVideos(page, _settings.preferredLanguage()));
    } catch (const Failure& failure) {
        Log::line(QStringLiteral("Page suivante de la recherche échouée: %1 (%2)")
                      .arg(failure.message(), failureKindName(failure.kind())));
        if (!self || generation != _pagingGeneration) {
            co_return;
        }
        _results.setErrorText(messageFor(failure));
    }
    _results.setLoading(false);
}

void SearchPageState::_stopPaging() {
    ++_pagingGeneration;
    _results.setLoading(false);
    _results.setErrorText(QString());
}

void SearchPageState::_fail(const Failure& failure) {
    _setResults({});
    _setErrorMessage(messageFor(failure), failure.kind() != FailureKind::unavailable);
}

QString SearchPageState::messageFor(const Failure& failure) {
    return failure.kind() == FailureKind::unavailable ? failure.message()
                                                      : messageFor(failure.kind());
}

QString SearchPageState::messageFor(FailureKind kind) {
    switch (kind) {
    case FailureKind::requestLimit:
        return QStringLiteral("YouTube limite temporairement les requêtes depuis cette "
                              "connexion.\nAttends quelques minutes avant de réessayer.");
    case FailureKind::network:
    case FailureKind::timeout:
        return QStringLiteral("La connexion à YouTube a échoué ou a expiré.\nVérifie Internet, "
                              "puis réessaie.");
    case FailureKind::transient:
        return QStringLiteral("YouTube rencontre un problème temporaire.\nUne nouvelle tentative "
                              "a été faite ; réessaie dans un instant.");
    case FailureKind::fatal:
        return QStringLiteral("YouTube a modifié sa réponse et la recherche ne peut pas la "
                              "lire.\nMets l’application à jour puis réessaie.");
    case FailureKind::other:
    case FailureKind::unavailable:
        break;
    }
    return QStringLiteral(
        "Impossible de récupérer les résultats YouTube.\nRéessaie dans un instant.");
}

void SearchPageState::_refreshBody() {
    const Body now = body();
    if (now != _body) {
        _body = now;
        emit bodyChanged();
    }
}

void SearchPageState::_setSearching(bool searching) {
    if (searching != _isSearching) {
        _isSearching = searching;
        emit isSearchingChanged();
    }
    _refreshBody();
}

void SearchPageState::_setErrorMessage(const QString& message, bool retryable) {
    if (message != _errorMessage || retryable != _canRetry) {
        _errorMessage = message;
        _canRetry = retryable;
        emit errorMessageChanged();
    }
    _refreshBody();
}

void SearchPageState::_setLastQuery(const QString& query) {
    if (query != _lastQuery) {
        _lastQuery = query;
        emit lastQueryChanged();
    }
    _refreshBody();
}

void SearchPageState::_setResults(const QList<VideoItem>& videos) {
    _results.setVideos(videos);
    _refreshBody();
}

} // namespace mirelo
