#pragma once

#include "core/child_process_runner.h"
#include "core/endpoints.h"
#include "core/json.h"
#include "core/shared_task_cache.h"
#include "core/tool_locator.h"
#include "models/video_catalogue.h"

#include <QCoroTask>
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
    // shared by every caller, also while the load runs.
    QCoro::Task<VideoCatalogue> getMetadata(QString channelId);
    QCoro::Task<QList<VideoItem>> searchVideos(QString query);

    // One entry of yt-dlp's flat listing as a video; nothing without an id.
    static std::optional<VideoItem> _fromFlatJson(const Json& entry, const Endpoints& endpoints);

private:
    static QCoro::Task<VideoCatalogue> _load(QString channelId, QString ytDlp, QString address,
                                             Endpoints endpoints, ChildRunLimits limits);
    QString _resolveYtDlp() const { return _tools.ytDlp(); }

    ToolLocator _tools;
    Endpoints _endpoints;
    Limits _limits;
    SharedTaskCache<QString, VideoCatalogue> _cache;
};

} // namespace mirelo
