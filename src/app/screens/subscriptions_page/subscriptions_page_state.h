#pragma once

#include "core/endpoints.h"
#include "models/subscription_channel.h"
#include "screens/subscriptions_page/subscription_list_model.h"
#include "services/google/youtube_account_service.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace mirelo {

class GoogleAuthService;
class SnackMessageService;

// The subscriptions tab. Signed out it tells whether an OAuth client is configured and signs
// in; signed in it lists the account's subscribed channels, filtered by the query. It follows
// the Google session by itself: the list loads as soon as a session exists and empties when it
// ends. Every failure (sign-in, token, Data API, saving the configuration) becomes the error text.
class SubscriptionsPageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool signedIn READ isSignedIn NOTIFY sessionChanged)
    // The account's e-mail address, else its name.
    Q_PROPERTY(QString accountLine READ accountLine NOTIFY sessionChanged)
    Q_PROPERTY(QString photoUrl READ photoUrl NOTIFY sessionChanged)
    Q_PROPERTY(bool configured READ isConfigured NOTIFY configuredChanged)
    // A sign-in, a load or a save of the configuration runs.
    Q_PROPERTY(bool busy READ isBusy NOTIFY busyChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    // The size of the whole list, whatever the query.
    Q_PROPERTY(int totalCount READ totalCount NOTIFY subscriptionsChanged)
    // The channels the query lets through, in the list's order.
    Q_PROPERTY(mirelo::SubscriptionListModel* channels READ channels CONSTANT)
    // What the body says instead of the channels; "" while they are shown.
    Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY emptyMessageChanged)

public:
    static constexpr std::chrono::milliseconds confirmationDuration{2000};

    // A screen built from QML: the services of the application's set.
    explicit SubscriptionsPageState(QObject* parent = nullptr);
    SubscriptionsPageState(GoogleAuthService& auth, SnackMessageService& snacks,
                           Endpoints endpoints, QObject* parent = nullptr);

    bool isSignedIn() const;
    QString accountLine() const;
    QString photoUrl() const;
    bool isConfigured() const;
    bool isBusy() const { return _busy; }
    bool isLoading() const { return _loading; }
    const QString& errorMessage() const { return _errorMessage; }
    const QString& query() const { return _query; }
    void setQuery(const QString& query);
    int totalCount() const { return static_cast<int>(_subscriptions.size()); }
    const QList<SubscriptionChannel>& subscriptions() const { return _subscriptions; }
    SubscriptionListModel* channels() { return &_channels; }
    QString emptyMessage() const;

    // Each starts its task and lets it run; the outcome shows through the properties.
    Q_INVOKABLE void signIn();
    Q_INVOKABLE void signOut();
    Q_INVOKABLE void refresh();
    // Asks the view for the configuration dialog, filled with the saved client.
    Q_INVOKABLE void openConfiguration();
    // What the dialog gave back; each value is trimmed and an empty one clears what was saved.
    Q_INVOKABLE void saveConfiguration(const QString& clientId, const QString& clientSecret);

signals:
    void sessionChanged();
    void configuredChanged();
    void busyChanged();
    void errorMessageChanged();
    void queryChanged();
    void subscriptionsChanged();
    void emptyMessageChanged();
    // The dialog is to open with these values; the secret goes nowhere else.
    void configurationDialogRequested(const QString& clientId, const QString& clientSecret);

private:
    QCoro::Task<> _connect();
    QCoro::Task<> _loadSubscriptions();
    QCoro::Task<> _showConfigurationDialog();
    QCoro::Task<> _saveConfiguration(QString clientId, QString clientSecret);
    void _onSessionChanged();
    void _applyFilter();
    void _setBusy(bool busy);
    void _setErrorMessage(const QString& message);
    void _setSubscriptions(QList<SubscriptionChannel> subscriptions);
    // Runs a task of this screen; whatever it does not catch itself becomes the error text.
    void _run(QCoro::Task<> task, const QString& what);

    GoogleAuthService& _auth;
    SnackMessageService& _snacks;
    YoutubeAccountService _account;
    QList<SubscriptionChannel> _subscriptions;
    SubscriptionListModel _channels;
    QString _query;
    QString _errorMessage;
    QString _emptyMessage;
    bool _busy = false;
    bool _loading = false;
    quint64 _signOuts = 0;
};

} // namespace mirelo
