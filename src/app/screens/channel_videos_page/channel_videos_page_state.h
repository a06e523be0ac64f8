#pragma once

#include "app_service_set.h"
#include "channel_info_state.h"
#include "channel_video_grid_model.h"
#include "models/subscription_channel.h"
#include "services/channels/channel_catalogue_figures.h"
#include "services/channels/channel_sort.h"
#include "services/channels/channel_videos_loader.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <vector>

namespace mirelo {

// The screen of one channel: its whole catalogue from the best source there is (see
// ChannelVideosLoader), sorted at will and drawn as a grid, with the channel's details and what
// the loaded videos add up to. Destroying it ends the screen: nothing more is applied, its
// requests end and yt-dlp's catalogue is let go of.
class ChannelVideosPageState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(
        mirelo::SubscriptionChannel channel READ channel WRITE setChannel NOTIFY channelChanged)
    // "{count} vidéo{s} • {source}" once complete, "{count} chargée{s} • {source}" before.
    Q_PROPERTY(QString countLine READ countLine NOTIFY stateChanged)
    Q_PROPERTY(bool loadingVideos READ loadingVideos NOTIFY stateChanged)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY stateChanged)
    // The button under the grid: "Charger 30 vidéos de plus", or its spinner.
    Q_PROPERTY(bool moreButtonShown READ moreButtonShown NOTIFY stateChanged)
    Q_PROPERTY(Body body READ body NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(int sortIndex READ sortIndex WRITE setSortIndex NOTIFY sortChanged)
    Q_PROPERTY(QString sortExplanation READ sortExplanation NOTIFY sortChanged)
    Q_PROPERTY(bool infoExpanded READ infoExpanded NOTIFY infoExpandedChanged)
    Q_PROPERTY(mirelo::ChannelInfoState* info READ info CONSTANT)
    Q_PROPERTY(mirelo::ChannelVideoGridModel* videos READ videos CONSTANT)

public:
    // What the body shows, the first that applies.
    // Upper case: QML reads enumeration values only by capitalised names.
    enum class Body { Loading, Failed, Empty, Grid };
    Q_ENUM(Body)

    // A screen built from QML: the channel comes through `channel`, the services are the
    // screens' ones and the screen starts once the component is complete.
    explicit ChannelVideosPageState(QObject* parent = nullptr);
    explicit ChannelVideosPageState(AppServiceSet services, QObject* parent = nullptr);
    ~ChannelVideosPageState() override;

    void classBegin() override {}
    void componentComplete() override { start(); }
    // The first full load; once.
    void start();

    const SubscriptionChannel& channel() const { return _channel; }
    // Before the start only.
    void setChannel(const SubscriptionChannel& channel);
    QString countLine() const;
    bool loadingVideos() const { return _loader->loadingVideos(); }
    bool loadingMore() const { return _loader->loadingMore(); }
    bool moreButtonShown() const;
    Body body() const;
    QString errorText() const { return _loader->error().value_or(QString()); }
    int sortIndex() const { return static_cast<int>(_loader->sort()); }
    void setSortIndex(int index);
    QString sortExplanation() const;
    bool infoExpanded() const { return _infoExpanded; }
    ChannelInfoState* info() { return &_info; }
    ChannelVideoGridModel* videos() { return &_grid; }
    const ChannelVideosLoader& loader() const { return *_loader; }
    const ChannelCatalogueFigures& figures() const { return _figures; }

    // A full load: the refresh button, pulling the grid down and "Réessayer".
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void loadMore();
    Q_INVOKABLE void toggleInfo();
    // Hides the channel from the recommendations and the ranking, then asks to close.
    Q_INVOKABLE void hideChannel();

signals:
    void channelChanged();
    void stateChanged();
    void sortChanged();
    void infoExpandedChanged();
    // The grid was rebuilt in another order: it starts again from its top.
    void gridRebuilt();
    // The screen has done its job (the channel is hidden) and should close.
    void closeRequested();

private:
    std::unique_ptr<ChannelVideosLoader> _makeLoader() const;
    void _connectLoader();
    void _redraw(qsizetype from);
    void _showInfo();

    AppServiceSet _services;
    SubscriptionChannel _channel;
    std::unique_ptr<ChannelVideosLoader> _loader;
    // Read once per loaded video, in the loader's order, and the order shown.
    std::vector<VideoKeys> _keys;
    std::vector<int> _order;
    ChannelCatalogueFigures _figures;
    ChannelInfoState _info;
    ChannelVideoGridModel _grid;
    bool _infoExpanded = true;
    bool _started = false;
};

} // namespace mirelo
