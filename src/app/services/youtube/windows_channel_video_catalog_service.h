#pragma once

#include "core/child_process_runner.h"
#include "core/endpoints.h"
#include "core/json.h"
#include "core/load_demands.h"
#include "core/shared_task_cache.h"
#include "core/tool_locator.h"
#include "models/video_catalogue.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <chrono>

namespace mirelo {

// What yt-dlp knows of YouTube without the web client: a channel's whole upload list in one
// flat listing (cached for the whole run) and a 20-result search used as a fallback. Nothing
// here fails: every fault ends in an empty result and a log line.
class WindowsChannelVideoCatalogService {
public:
    struct Limits {
        ChildRunLimits catalogue{std::chrono::seconds(35)};
        ChildRunLimits search{std::chrono::seconds(35)};
    };

    static constexpr int searchResultCount = 20;

    WindowsChannelVideoCatalogService(ToolLocator tools, Endpoints endpoints, Limits limits);
    static WindowsChannelVideoCatalogService& instance();

    // The channel's videos, newest first. Loaded once per channel id (exactly as given) and
    // shared by every caller, also while the load runs. A load whose askers have all gone
    // before it ended (and that nobody asked for without an asker) is abandoned: yt-dlp is
    // ended, nothing is kept and the next asker loads again.
    QCoro::Task<VideoCatalogue> getMetadata(QString channelId, QObject* asker = nullptr);
    QCoro::Task<QList<VideoItem>> searchVideos(QString query);

    // One entry of yt-dlp's flat listing as a video; nothing without an id.
    static std::optional<VideoItem> _fromFlatJson(const Json& entry, const Endpoints& endpoints);

private:
    // Who waits for a load still running; destroying `stopper` ends its yt-dlp.
    struct Demand {
        std::unique_ptr<QObject> stopper = std::make_unique<QObject>();
        QList<QPointer<QObject>> askers;
        bool anonymous = false;
    };
    using Demands = QHash<QString, std::shared_ptr<Demand>>;

    std::shared_ptr<Demand> _demandFor(const QString& channelId, QObject* asker);
    void _askerGone(const QString& channelId);
    static QCoro::Task<VideoCatalogue>
    _loadDemanded(std::weak_ptr<Demands> demands, QString channelId, QString ytDlp, QString address,
                  Endpoints endpoints, ChildRunLimits limits, QPointer<QObject> stopWith);
    static QCoro::Task<VideoCatalogue> _load(QString channelId, QString ytDlp, QString address,
                                             Endpoints endpoints, ChildRunLimits limits,
                                             QPointer<QObject> stopWith);
    QString _resolveYtDlp() const { return _tools.ytDlp(); }

    ToolLocator _tools;
    Endpoints _endpoints;
    Limits _limits;
    SharedTaskCache<QString, VideoCatalogue> _cache;
    LoadDemands<QString> _demands;
};

} // namespace mirelo
