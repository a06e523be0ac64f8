#pragma once

#include "core/child_process_runner.h"
#include "core/endpoints.h"
#include "core/json.h"
#include "core/load_demands.h"
#include "core/shared_task_cache.h"
#include "core/tool_locator.h"
#include "models/channel_details.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <chrono>
#include <optional>

namespace mirelo {

// A channel's statistics, name, description and avatar as yt-dlp reads them from the videos
// tab and, when that lacks them, the about page. Asked once per channel id (exactly as given)
// for the whole run; nothing here fails. A lookup every asker has left before it ended is given
// up: its yt-dlp is ended and nothing is kept.
class WindowsChannelMetadataService {
public:
    struct Limits {
        ChildRunLimits extraction{std::chrono::seconds(25)};
    };

    static constexpr qsizetype errorTextLimit = 350;

    WindowsChannelMetadataService(ToolLocator tools, Endpoints endpoints, Limits limits);
    static WindowsChannelMetadataService& instance();

    // `asker`: see LoadDemands; nullptr for a caller that never goes away.
    QCoro::Task<std::optional<ChannelDetails>> getDetails(QString channelId,
                                                          QObject* asker = nullptr);

    // The about page's members overwritten by every non-null member of the videos tab.
    static std::optional<Json> _mergeMaps(std::optional<Json> videosInfo,
                                          std::optional<Json> aboutInfo);

private:
    static QCoro::Task<std::optional<ChannelDetails>> _load(QString channelId, QString ytDlp,
                                                            Endpoints endpoints,
                                                            ChildRunLimits limits,
                                                            QPointer<QObject> stopWith);
    static QCoro::Task<std::optional<Json>>
    _extract(QString ytDlp, QString address, ChildRunLimits limits, QPointer<QObject> stopWith);
    QString _resolveYtDlp() const { return _tools.ytDlp(); }

    ToolLocator _tools;
    Endpoints _endpoints;
    Limits _limits;
    SharedTaskCache<QString, std::optional<ChannelDetails>> _cache;
    LoadDemands<QString> _demands;
};

} // namespace mirelo
