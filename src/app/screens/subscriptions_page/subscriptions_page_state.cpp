#include "subscriptions_page_state.h"

#include "app_services.h"
#include "components/snack_message_service.h"
#include "core/detached_task.h"
#include "core/failure.h"
#include "services/google/google_auth_service.h"
#include "services/google/google_oauth_config_service.h"

#include <QPointer>

namespace mirelo {
namespace {

QList<SubscriptionChannel> filtered(const QList<SubscriptionChannel>& channels,
                                    const QString& query) {
    const QString wanted = query.trimmed().toLower();
    if (wanted.isEmpty()) {
        return channels;
    }
    QList<SubscriptionChannel> kept;
    for (const SubscriptionChannel& channel : channels) {
        if (channel.title.toLower().contains(wanted) ||
            channel.description.toLower().contains(wanted)) {
            kept.append(channel);
        }
    }
    return kept;
}

} // namespace

SubscriptionsPageState::SubscriptionsPageState(QObject* parent)
    : SubscriptionsPageState(*AppServices::instance().googleAuth(),
                             *AppServices::instance().snacks(),
                             AppServices::instance().set().youtube.endpoints, parent) {}

SubscriptionsPageState::SubscriptionsPageState(GoogleAuthService& auth, SnackMessageService& snacks,
                                               Endpoints endpoints, QObject* parent)
    : QObject(parent), _auth(auth), _snacks(snacks), _account(std::move(endpoints)) {
    connect(&_auth, &GoogleAuthService::sessionChanged, this,
            &SubscriptionsPageState::_onSessionChanged);
    connect(&_auth, &GoogleAuthService::configuredChanged, this,
            &SubscriptionsPageState::configuredChanged);
    _emptyMessage = emptyMessage();
    if (_auth.isSignedIn()) {
        _run(_loadSubscriptions(), QStringLiteral("Chargement des abonnements"));
    }
}

bool SubscriptionsPageState::isSignedIn() const {
    return _auth.isSignedIn();
}

QString SubscriptionsPageState::accountLine() const {
    const QString email = _auth.email();
    return email.isEmpty() ? _auth.displayName() : email;
}

QString SubscriptionsPageState::photoUrl() const {
    return _auth.photoUrl();
}

bool SubscriptionsPageState::isConfigured() const {
    return _auth.isConfigured();
}

void SubscriptionsPageState::setQuery(const QString& query) {
    if (query == _query) {
        return;
    }
    _query = query;
    emit queryChanged();
    _applyFilter();
}

QString SubscriptionsPageState::emptyMessage() const {
    if (_busy || _channels.count() > 0) {
        return QString();
    }
    if (_subscriptions.isEmpty()) {
        return QStringLiteral("Aucun abonnement trouvé.");
    }
    return QStringLiteral("Aucune chaîne ne correspond à \"%1\".").arg(_query);
}

void SubscriptionsPageState::signIn() {
    _run(_connect(), QStringLiteral("Connexion Google"));
}

void SubscriptionsPageState::signOut() {
    _auth.signOut();
}

void SubscriptionsPageState::refresh() {
    _run(_loadSubscriptions(), QStringLiteral("Chargement des abonnements"));
}

void SubscriptionsPageState::openConfiguration() {
    _run(_showConfigurationDialog(), QStringLiteral("Configuration OAuth"));
}

void SubscriptionsPageState::saveConfiguration(const QString& clientId,
                                               const QString& clientSecret) {
    _run(_saveConfiguration(clientId, clientSecret), QStringLiteral("Configuration OAuth"));
}

QCoro::Task<> SubscriptionsPageState::_connect() {
    const QPointer<SubscriptionsPageState> self(this);
    _setBusy(true);
    _setErrorMessage(QString());
    try {
        co_await _auth.signIn();
    } catch (const Failure& failure) {
        if (self) {
            _setBusy(false);
            _setErrorMessage(failure.message());
        }
        co_return;
    }
    if (self) {
        co_await _loadSubscriptions();
    }
}

QCoro::Task<> SubscriptionsPageState::_loadSubscriptions() {
    if (!_auth.isSignedIn() || _loading) {
        co_return;
    }
    const QPointer<SubscriptionsPageState> self(this);
    _loading = true;
    _setBusy(true);
    _setErrorMessage(QString());
    // A load that outlives the session it began in (signed out meanwhile) leaves the screen alone:
    // the sign-out has emptied it already.
    const quint64 signOuts = _signOuts;
    const auto stillWanted = [this, &self, signOuts] { return self && signOuts == _signOuts; };
    try {
        const QString token = co_await _auth.getAccessToken();
        if (!stillWanted()) {
            co_return;
        }
        QList<SubscriptionChannel> loaded = co_await _account.fetchSubscriptions(token);
        if (!stillWanted()) {
            co_return;
        }
        _setSubscriptions(std::move(loaded));
        _setBusy(false);
    } catch (const Failure& failure) {
        if (!stillWanted()) {
            co_return;
        }
        _setBusy(false);
        _setErrorMessage(failure.message());
    }
    _loading = false;
}

QCoro::Task<> SubscriptionsPageState::_showConfigurationDialog() {
    const QPointer<SubscriptionsPageState> self(this);
    GoogleOauthConfigService& config = _auth.configuration();
    // The dialog opens even when the saved secret cannot be read, so that the client id can
    // still be changed; the reason shows under it.
    try {
        co_await config.ensureSecretLoaded();
    } catch (const Failure& failure) {
        if (self) {
            _setErrorMessage(failure.message());
        }
    }
    if (self) {
        emit configurationDialogRequested(config.desktopClientId(), config.desktopClientSecret());
    }
}

QCoro::Task<> SubscriptionsPageState::_saveConfiguration(QString clientId, QString clientSecret) {
    const QPointer<SubscriptionsPageState> self(this);
    _setBusy(true);
    _setErrorMessage(QString());
    try {
        co_await _auth.saveWindowsConfiguration(std::move(clientId), std::move(clientSecret));
    } catch (const Failure& failure) {
        if (self) {
            _setBusy(false);
            _setErrorMessage(failure.message());
        }
        co_return;
    }
    if (self) {
        _setBusy(false);
        _snacks.show(QStringLiteral("Configuration OAuth enregistrée."), confirmationDuration);
    }
}

void SubscriptionsPageState::_onSessionChanged() {
    emit sessionChanged();
    if (!_auth.isSignedIn()) {
        // A load still running belongs to the session that ended; it will leave the screen alone.
        ++_signOuts;
        _loading = false;
        _setSubscriptions({});
        _setErrorMessage(QString());
        _setBusy(false);
        return;
    }
    if (!_loading && !_busy && _subscriptions.isEmpty()) {
        _run(_loadSubscriptions(), QStringLiteral("Chargement des abonnements"));
    }
}

void SubscriptionsPageState::_applyFilter() {
    _channels.setChannels(filtered(_subscriptions, _query));
    const QString message = emptyMessage();
    if (message != _emptyMessage) {
        _emptyMessage = message;
        emit emptyMessageChanged();
    }
}

void SubscriptionsPageState::_setBusy(bool busy) {
    if (busy == _busy) {
        return;
    }
    _busy = busy;
    emit busyChanged();
    _applyFilter();
}

void SubscriptionsPageState::_setErrorMessage(const QString& message) {
    if (message == _errorMessage) {
        return;
    }
    _errorMessage = message;
    emit errorMessageChanged();
}

void SubscriptionsPageState::_setSubscriptions(QList<SubscriptionChannel> subscriptions) {
    if (subscriptions == _subscriptions) {
        return;
    }
    _subscriptions = std::move(subscriptions);
    emit subscriptionsChanged();
    _applyFilter();
}

void SubscriptionsPageState::_run(QCoro::Task<> task, const QString& what) {
    detached(std::move(task), this, what, [this](const Failure& failure) {
        _loading = false;
        _setBusy(false);
        _setErrorMessage(failure.message());
    });
}

} // namespace mirelo
