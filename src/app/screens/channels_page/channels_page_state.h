#pragma once

#include "app_service_set.h"
#include "channel_rank_list_model.h"
#include "models/channel_rank_item.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QQmlParserStatus>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <optional>

namespace mirelo {

// The ranking of the channels the user watches, as its screen shows it: the list filtered by
// the search text, whether it loads and why it failed. It follows the watch counts and the
// hidden channels, reloading quietly shortly after they last changed.
class ChannelsPageState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(mirelo::ChannelRankListModel* channels READ channels CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(QString summary READ summary NOTIFY stateChanged)
    Q_PROPERTY(Body body READ body NOTIFY stateChanged)

public:
    // What the screen shows under its header, the first that applies.
    // Upper case: QML reads enumeration values only by capitalised names.
    enum class Body { Loading, Failed, Empty, List };
    Q_ENUM(Body)

    static constexpr std::chrono::milliseconds reloadDelay{300};
    static constexpr std::chrono::milliseconds hiddenMessageDuration{3000};

    explicit ChannelsPageState(QObject* parent = nullptr);
    explicit ChannelsPageState(AppServiceSet services, QObject* parent = nullptr);

    void classBegin() override {}
    void componentComplete() override { start(); }
    // Starts following the library and the hidden channels, then loads; once.
    void start();

    ChannelRankListModel* channels() { return &_shown; }
    // Every channel of the last ranking, before the search.
    const QList<ChannelRankItem>& allChannels() const { return _channels; }
    bool loading() const { return _loading; }
    const QString& errorText() const { return _errorText; }
    const QString& searchText() const { return _searchText; }
    void setSearchText(const QString& text);
    QString summary() const;
    Body body() const;

    // The refresh button and pulling the list down.
    Q_INVOKABLE void refresh() { _load(true, false); }
    // The error panel's "Réessayer".
    Q_INVOKABLE void retry() { _load(false, false); }
    // Open or hide the channel of the card at `row`.
    Q_INVOKABLE void open(int row);
    Q_INVOKABLE void hide(int row);
    // The channel screen opened by channelScreenRequested was closed.
    Q_INVOKABLE void channelScreenClosed() { _load(true, true); }

    QCoro::Task<> _load(bool force, bool quiet);
    void _hide(const ChannelRankItem& entry);

signals:
    void stateChanged();
    void searchTextChanged();
    // Open the channel's screen; answer with channelScreenClosed once it is closed.
    void channelScreenRequested(const mirelo::SubscriptionChannel& channel);
    // A load ended, with a list or an error.
    void loadFinished();

private:
    void _filter();
    std::optional<ChannelRankItem> _entryAt(int row) const;

    AppServiceSet _services;
    QList<ChannelRankItem> _channels;
    ChannelRankListModel _shown;
    bool _loading = true;
    QString _errorText;
    QString _searchText;
    QTimer _reloadTimer;
    bool _started = false;
};

} // namespace mirelo
