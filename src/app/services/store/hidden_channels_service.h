#pragma once

#include "models/subscription_channel.h"
#include "models/video_item.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <optional>

namespace mirelo {

class PreferenceStore;

// Channels the user chose to hide from the recommendations and the channel ranking. A channel
// is recognised by its id, or by its name when a video carries no channel id.
class HiddenChannelsService : public QObject {
    Q_OBJECT
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)

public:
    static HiddenChannelsService& instance();
    explicit HiddenChannelsService(PreferenceStore& store, QObject* parent = nullptr);

    void ensureLoaded();

    bool isHiddenChannel(const std::optional<QString>& channelId, const QString& title) const;
    bool isHiddenVideo(const VideoItem& video) const;
    void hide(const SubscriptionChannel& channel);
    void restore(const SubscriptionChannel& channel);

    int revision() const { return _revision; }
    // Hidden channels as (id, title), in the order they were hidden.
    const QList<QPair<QString, QString>>& hiddenChannels() const { return _channels; }

signals:
    void revisionChanged();

private:
    void _load();
    void _save();
    qsizetype _indexOf(const QString& channelId) const;

    PreferenceStore& _store;
    QList<QPair<QString, QString>> _channels;
    QSet<QString> _hiddenNames;
    int _revision = 0;
    bool _loaded = false;
};

} // namespace mirelo
