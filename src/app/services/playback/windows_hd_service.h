#pragma once

#include "core/child_process_runner.h"
#include "core/endpoints.h"
#include "core/json_fwd.h"
#include "core/tool_locator.h"
#include "services/playback/hd_stream.h"

#include <QCoroTask>
#include <QPointer>
#include <chrono>
#include <optional>

namespace mirelo {

// Asks yt-dlp which formats YouTube's embedded player offers for a video and chooses the video
// and audio pair to download: the HD result. Holds no state between calls.
class WindowsHdService {
public:
    struct Limits {
        ChildRunLimits extraction{std::chrono::seconds(45)};
    };

    static constexpr qsizetype errorTextLimit = 500;
    static constexpr int highestHeight = 2160;

    WindowsHdService(ToolLocator tools, Endpoints endpoints, Limits limits);
    static WindowsHdService& instance();

    // Nothing when yt-dlp fails or offers no usable pair. Throws a Failure when a tool is
    // missing, and a timeout Failure (after ending yt-dlp) past the extraction limit. yt-dlp is
    // ended early, giving nothing, when `stopWith` (the asker) is destroyed.
    QCoro::Task<std::optional<HdStream>> getEmbeddedHdStream(QString originalLanguageHint,
                                                             QString preferredAudioLanguage,
                                                             int targetHeight, QString videoId,
                                                             QPointer<QObject> stopWith = nullptr);

    static QStringList _extractionArguments(const QString& denoPath, const QString& watchUrl);
    // The result for yt-dlp's answer `info`, or nothing without a pair.
    static std::optional<HdStream> _resultFromInfo(Json info, const QString& originalLanguageHint,
                                                   const QString& preferredAudioLanguage,
                                                   int targetHeight, const ToolLocator::Pair& tools,
                                                   const QString& watchUrl);

private:
    ToolLocator _tools;
    Endpoints _endpoints;
    Limits _limits;
};

} // namespace mirelo
