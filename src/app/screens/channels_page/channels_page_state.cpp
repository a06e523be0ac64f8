#include "channels_page_state.h"

#include "app_services.h"
#include "components/snack_message_service.h"
#include "core/detached_task.h"
#include "core/failure.h"
#include "core/log.h"
#include "services/channels/channel_catalog_service.h"
#include "services/channels/channel_catalogue_figures.h"
#include "services/store/hidden_channels_service.h"
#include "services/store/library_service.h"

#include <QPointer>

namespace mirelo {

ChannelsPageState::ChannelsPageState(QObject* parent)
    : ChannelsPageState(AppServices::instance().set(), parent) {}

ChannelsPageState::ChannelsPageState(AppServiceSet services, QObject* parent)
    : QObject(parent), _services(std::move(services)) {
    _reloadTimer.setSingleShot(true);
    _reloadTimer.setInterval(reloadDelay);
    connect(&_reloadTimer, &QTimer::timeout, this, [this] { _load(true, true); });
}

void ChannelsPageState::start() {
    if (_started) {
        return;
    }
    _started = true;
    // Each change restarts the wait: a burst of changes reloads once.
    const auto restartTimer = [this] { _reloadTimer.start(); };
    connect(_services.library, &LibraryService::watchCountsRevisionChanged, this, restartTimer);
    connect(_services.hiddenChannels, &HiddenChannelsService::revisionChanged, this, restartTimer);
    _load(false, false);
}

QCoro::Task<> ChannelsPageState::_load(bool force, bool quiet) {
    QPointer<ChannelsPageState> self(this);
    if (!quiet) {
        _loading = true;
        _errorText.clear();
        emit stateChanged();
    }
    try {
        const QList<ChannelRankItem> ranking = co_await _services.channelCatalog->load(force);
        if (!self) {
            co_return;
        }
        _channels = ranking;
        _loading = false;
        _errorText.clear();
        _filter();
    } catch (const std::exception& error) {
        if (!self) {
            co_return;
        }
        Log::line(
            QStringLiteral("[CHANNEL] classement indisponible: %1").arg(describeError(error)));
        _loading = false;
        _errorText = describeError(error);
    }
    emit stateChanged();
    emit loadFinished();
}

void ChannelsPageState::setSearchText(const QString& text) {
    if (text == _searchText) {
        return;
    }
    _searchText = text;
    emit searchTextChanged();
    _filter();
    emit stateChanged();
}

void ChannelsPageState::_filter() {
    const QString query = _searchText.trimmed().toLower();
    if (query.isEmpty()) {
        _shown.setEntries(_channels);
        return;
    }
    QList<ChannelRankItem> shown;
    for (const ChannelRankItem& entry : std::as_const(_channels)) {
        if (entry.channel.title.toLower().contains(query) ||
            entry.topVideoTitle.value_or(QString()).toLower().contains(query)) {
            shown.append(entry);
        }
    }
    _shown.setEntries(shown);
}

QString ChannelsPageState::summary() const {
    const qsizetype count = _channels.size();
    if (count == 0) {
        return QStringLiteral(
            "Les chaînes apparaissent à partir de ce que tu regardes réellement.");
    }
    return QStringLiteral("%1 chaîne%2 • triées selon le nombre de tes propres vues")
        .arg(count)
        .arg(pluralMark(count));
}

ChannelsPageState::Body ChannelsPageState::body() const {
    if (_loading && _channels.isEmpty()) {
        return Body::Loading;
    }
    if (!_errorText.isEmpty() && _channels.isEmpty()) {
        return Body::Failed;
    }
    return _shown.count() == 0 ? Body::Empty : Body::List;
}

std::optional<ChannelRankItem> ChannelsPageState::_entryAt(int row) const {
    if (row < 0 || row >= _shown.count()) {
        return std::nullopt;
    }
    return _shown.entries().at(row);
}

void ChannelsPageState::open(int row) {
    if (const std::optional<ChannelRankItem> entry = _entryAt(row)) {
        emit channelScreenRequested(entry->channel);
    }
}

void ChannelsPageState::hide(int row) {
    if (const std::optional<ChannelRankItem> entry = _entryAt(row)) {
        _hide(*entry);
    }
}

void ChannelsPageState::_hide(const ChannelRankItem& entry) {
    HiddenChannelsService* hidden = _services.hiddenChannels;
    try {
        hidden->hide(entry.channel);
    } catch (const std::exception& error) {
        // The store has told the person; the channel stays hidden for this run.
        Log::line(QStringLiteral("[CHANNEL] chaîne masquée sans être enregistrée: %1")
                      .arg(describeError(error)));
    }
    const QString channelId = entry.channel.channelId;
    _channels.removeIf(
        [&channelId](const ChannelRankItem& item) { return item.channel.channelId == channelId; });
    _filter();
    emit stateChanged();
    SnackMessageService* snacks = _services.snacks;
    if (!snacks) {
        return;
    }
    snacks->hideCurrent();
    // Undoing works also once the screen has gone; only the reload needs it.
    QPointer<ChannelsPageState> self(this);
    const SubscriptionChannel channel = entry.channel;
    snacks->showWithAction(
        entry.channel.title + QStringLiteral(" ne sera plus proposée."), QStringLiteral("ANNULER"),
        [self, hidden, channel] {
            try {
                hidden->restore(channel);
            } catch (const std::exception& error) {
                Log::line(QStringLiteral("[CHANNEL] chaîne rétablie sans être enregistrée: %1")
                              .arg(describeError(error)));
            }
            if (self) {
                self->_load(true, true);
            }
        },
        hiddenMessageDuration);
}

} // namespace mirelo
