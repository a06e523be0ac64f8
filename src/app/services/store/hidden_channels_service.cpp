#include "services/store/hidden_channels_service.h"

#include "core/json.h"
#include "core/preference_store.h"
#include "core/text_forms.h"

namespace mirelo {
namespace {

const QString hiddenChannelsKey = QStringLiteral("mirelo.hidden_channels.v1");

} // namespace

HiddenChannelsService& HiddenChannelsService::instance() {
    static HiddenChannelsService service(PreferenceStore::instance());
    return service;
}

HiddenChannelsService::HiddenChannelsService(PreferenceStore& store, QObject* parent)
    : QObject(parent), _store(store) {}

void HiddenChannelsService::ensureLoaded() {
    if (_loaded) {
        return;
    }
    _load();
    _loaded = true;
}

void HiddenChannelsService::_load() {
    const QString text = _store.getText(hiddenChannelsKey).value_or(QString());
    const std::optional<Json> parsed = text.isEmpty() ? std::nullopt : parseJson(text);
    if (!parsed || !parsed->is_array()) {
        return;
    }
    for (const Json& element : *parsed) {
        if (!element.is_object()) {
            continue;
        }
        const Json& id = member(element, "id");
        const Json& title = member(element, "title");
        const QString titleText = title.is_string() ? qs(title.get<std::string>()) : QString();
        if (id.is_string()) {
            const QString trimmedId = qs(id.get<std::string>()).trimmed();
            if (!trimmedId.isEmpty()) {
                const qsizetype index = _indexOf(trimmedId);
                if (index >= 0) {
                    _channels[index].second = titleText;
                } else {
                    _channels.append({trimmedId, titleText});
                }
            }
        }
        const QString name = normalizeChannelName(titleText);
        if (!name.isEmpty()) {
            _hiddenNames.insert(name);
        }
    }
}

void HiddenChannelsService::_save() {
    OrderedJson array = OrderedJson::array();
    for (const auto& [id, title] : std::as_const(_channels)) {
        array.push_back(OrderedJson{{"id", stdString(id)}, {"title", stdString(title)}});
    }
    _store.setText(hiddenChannelsKey, qs(array.dump()));
}

qsizetype HiddenChannelsService::_indexOf(const QString& channelId) const {
    for (qsizetype i = 0; i < _channels.size(); ++i) {
        if (_channels[i].first == channelId) {
            return i;
        }
    }
    return -1;
}

bool HiddenChannelsService::isHiddenChannel(const std::optional<QString>& channelId,
                                            const QString& title) const {
    const QString id = channelId.value_or(QString()).trimmed();
    if (!id.isEmpty() && _indexOf(id) >= 0) {
        return true;
    }
    const QString name = normalizeChannelName(title);
    return !name.isEmpty() && _hiddenNames.contains(name);
}

bool HiddenChannelsService::isHiddenVideo(const VideoItem& video) const {
    return isHiddenChannel(video.channelId, video.author);
}

void HiddenChannelsService::hide(const SubscriptionChannel& channel) {
    ensureLoaded();
    const qsizetype index = _indexOf(channel.channelId);
    if (index >= 0) {
        _channels[index].second = channel.title;
    } else {
        _channels.append({channel.channelId, channel.title});
    }
    const QString name = normalizeChannelName(channel.title);
    if (!name.isEmpty()) {
        _hiddenNames.insert(name);
    }
    _save();
    ++_revision;
    emit revisionChanged();
}

void HiddenChannelsService::restore(const SubscriptionChannel& channel) {
    ensureLoaded();
    const qsizetype index = _indexOf(channel.channelId);
    if (index >= 0) {
        _channels.removeAt(index);
    }
    const QString name = normalizeChannelName(channel.title);
    const bool nameStillCarried =
        std::any_of(_channels.cbegin(), _channels.cend(), [&name](const auto& entry) {
            return normalizeChannelName(entry.second) == name;
        });
    if (!name.isEmpty() && !nameStillCarried) {
        _hiddenNames.remove(name);
    }
    _save();
    ++_revision;
    emit revisionChanged();
}

} // namespace mirelo
