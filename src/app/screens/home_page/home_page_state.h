#pragma once

#include "app_service_set.h"
#include "home_video_rail_model.h"
#include "models/radar_recommendation.h"
#include "radar_rail_model.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <functional>
#include <optional>

namespace mirelo {

class YoungAudienceFilter;

// The home tab: the personal Radar in three rails with its interest and mood, the two
// corrections a card takes, and the rails made straight from the library. The Radar is made
// once start() is called (after the window's first frame), again 650 ms after the library or the
// hidden channels last changed, and whenever the person changes interest, mood or shuffles.
// The young-audience setting is followed at once.
class HomePageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int mode READ mode NOTIFY modeChanged)
    Q_PROPERTY(QString interest READ interest NOTIFY interestChanged)
    Q_PROPERTY(QStringList interests READ interests CONSTANT)
    Q_PROPERTY(QStringList modeLabels READ modeLabels CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(bool libraryEmpty READ libraryEmpty NOTIFY libraryChanged)
    Q_PROPERTY(QString summary READ summary NOTIFY libraryChanged)
    Q_PROPERTY(bool lanesEmpty READ lanesEmpty NOTIFY feedChanged)
    Q_PROPERTY(mirelo::RadarRailModel* forYou READ forYou CONSTANT)
    Q_PROPERTY(mirelo::RadarRailModel* continueTopic READ continueTopic CONSTANT)
    Q_PROPERTY(mirelo::RadarRailModel* discovery READ discovery CONSTANT)
    Q_PROPERTY(mirelo::HomeVideoRailModel* continueWatching READ continueWatching CONSTANT)
    Q_PROPERTY(mirelo::HomeVideoRailModel* rediscover READ rediscover CONSTANT)
    Q_PROPERTY(mirelo::HomeVideoRailModel* recentHistory READ recentHistory CONSTANT)
    Q_PROPERTY(mirelo::HomeVideoRailModel* recentFavorites READ recentFavorites CONSTANT)

public:
    static constexpr std::chrono::milliseconds standardRefreshDelay{650};
    static constexpr std::chrono::milliseconds correctionMessageDuration{2000};
    static constexpr int libraryRailSize = 10;
    static constexpr int rediscoverSize = 8;

    explicit HomePageState(QObject* parent = nullptr);
    HomePageState(const AppServiceSet& services, std::chrono::milliseconds refreshDelay,
                  QObject* parent = nullptr);

    int mode() const { return static_cast<int>(_mode); }
    const QString& interest() const { return _interest; }
    QStringList interests() const;
    QStringList modeLabels() const;
    // A generation runs, or the first one has not started yet.
    bool loading() const {
        return _generating || (!_started && !libraryEmpty() && _services.radar);
    }
    const QString& errorText() const { return _errorText; }
    bool libraryEmpty() const;
    QString summary() const;
    bool lanesEmpty() const { return !_feed || _feed->lanesEmpty(); }
    const std::optional<RadarFeed>& feed() const { return _feed; }

    RadarRailModel* forYou() { return &_forYou; }
    RadarRailModel* continueTopic() { return &_continueTopic; }
    RadarRailModel* discovery() { return &_discovery; }
    HomeVideoRailModel* continueWatching() { return &_continueWatching; }
    HomeVideoRailModel* rediscover() { return &_rediscover; }
    HomeVideoRailModel* recentHistory() { return &_recentHistory; }
    HomeVideoRailModel* recentFavorites() { return &_recentFavorites; }

    // Once the window has drawn its first frame: the library rails and the first Radar.
    Q_INVOKABLE void start();
    Q_INVOKABLE void changeInterest(const QString& interest);
    Q_INVOKABLE void changeMode(int mode);
    Q_INVOKABLE void shuffle();
    Q_INVOKABLE void retry();
    // "Pas maintenant": the video leaves every rail and the Radar for a while.
    Q_INVOKABLE void dismiss(const QString& videoId);
    // "Moins de cette chaîne": the channel's cards leave the rails, its scores go down.
    Q_INVOKABLE void reduceAuthor(const QString& author);

    static QString summaryText(qsizetype historyCount, qsizetype favoritesCount);
    // Up to 8 older videos: the favourites after the 6 most recent, then the history after the
    // 15 most recent, each once, of those `shown` accepts.
    static QList<VideoItem> _buildRediscover(const QList<VideoItem>& history,
                                             const QList<VideoItem>& favorites,
                                             const std::function<bool(const VideoItem&)>& shown);

signals:
    void modeChanged();
    void interestChanged();
    void loadingChanged();
    void errorTextChanged();
    void libraryChanged();
    void feedChanged();

private:
    void _refreshRadar(bool force);
    QCoro::Task<> _generate(bool force);
    void _onLibraryChanged();
    void _onYoungAudienceLevelChanged();
    void _rebuildLibraryRails();
    void _showFeed();
    // Drops from the feed on screen every recommendation `removed` says.
    void _removeFromFeed(const std::function<bool(const RadarRecommendation&)>& removed);
    // A correction's confirmation, in a snack message.
    void _tell(const QString& message);
    void _askChannelDetails(const QList<RadarRecommendation>& shown);
    QCoro::Task<> _loadChannelDetails(QString channelId);
    YoungAudienceFilter _youngAudienceFilter() const;
    bool _passesInterest(const VideoItem& video) const;
    void _setGenerating(bool generating);
    void _setErrorText(const QString& text);

    AppServiceSet _services;
    RadarSessionMode _mode = RadarSessionMode::normal;
    QString _interest;
    std::optional<RadarFeed> _feed;
    bool _started = false;
    bool _generating = false;
    // A young-audience change came while a generation ran: it is made again once that ends.
    bool _regenerateAfterCurrent = false;
    QString _errorText;
    QTimer _refreshTimer;
    QSet<QString> _askedChannels;
    RadarRailModel _forYou;
    RadarRailModel _continueTopic;
    RadarRailModel _discovery;
    HomeVideoRailModel _continueWatching;
    HomeVideoRailModel _rediscover;
    HomeVideoRailModel _recentHistory;
    HomeVideoRailModel _recentFavorites;
};

} // namespace mirelo
