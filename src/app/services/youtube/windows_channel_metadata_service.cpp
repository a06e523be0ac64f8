#include "services/youtube/windows_channel_metadata_service.h"

#include "core/failure.h"
#include "core/log.h"
#include "services/youtube/yt_dlp_call.h"
#include "services/youtube/yt_dlp_json.h"
#include "services/youtube/yt_dlp_options.h"

#include <QFileInfo>

namespace mirelo {
namespace {

QStringList extractArguments(const QString& address) {
    return flatListingOptions(QStringLiteral("2")) +
           QStringList{QStringLiteral("--playlist-items"), QStringLiteral("0"),
                       QStringLiteral("--skip-download"), QStringLiteral("--dump-single-json"),
                       address};
}

QString countText(std::optional<qint64> count) {
    return count ? QString::number(*count) : QStringLiteral("NA");
}

ChannelDetails detailsFrom(const QString& channelId, const Json& info) {
    ChannelDetails details;
    details.id = channelId;
    details.title = readMemberText(info, "channel")
                        .value_or(readMemberText(info, "uploader")
                                      .value_or(readMemberText(info, "title").value_or(QString())));
    details.description = readMemberText(info, "description").value_or(QString());
    details.thumbnailUrl = bestThumbnail(member(info, "thumbnails")).value_or(QString());
    details.subscriberCount = readLenientInt(member(info, "channel_follower_count"));
    details.hiddenSubscriberCount = !details.subscriberCount;
    details.viewCount = readLenientInt(member(info, "view_count"));
    const std::optional<qint64> videoCount = readLenientInt(member(info, "playlist_count"));
    if (videoCount && *videoCount >= 1) {
        details.videoCount = videoCount;
    }
    return details;
}

} // namespace

WindowsChannelMetadataService::WindowsChannelMetadataService(ToolLocator tools, Endpoints endpoints,
                                                             Limits limits)
    : _tools(std::move(tools)), _endpoints(std::move(endpoints)), _limits(limits) {}

WindowsChannelMetadataService& WindowsChannelMetadataService::instance() {
    static WindowsChannelMetadataService service(ToolLocator::forThisProcess(),
                                                 Endpoints::forThisProcess(), Limits{});
    return service;
}

QCoro::Task<std::optional<ChannelDetails>>
WindowsChannelMetadataService::getDetails(QString channelId, QObject* asker) {
    if (channelId.trimmed().isEmpty()) {
        co_return std::nullopt;
    }
    QObject* stopWith = nullptr;
    if (_demands.running(channelId) || !_cache.contains(channelId)) {
        stopWith = _demands.join(channelId, asker, [this, channelId] { _cache.forget(channelId); });
    }
    co_return co_await _cache.get(channelId, [this, &channelId, stopWith] {
        return _demands.ending(
            channelId, stopWith,
            _load(channelId, _resolveYtDlp(), _endpoints, _limits.extraction, stopWith));
    });
}

QCoro::Task<std::optional<ChannelDetails>>
WindowsChannelMetadataService::_load(QString channelId, QString ytDlp, Endpoints endpoints,
                                     ChildRunLimits limits, QPointer<QObject> stopWith) {
    const bool stoppable = !stopWith.isNull();
    if (!QFileInfo(ytDlp).isFile()) {
        Log::line(QStringLiteral("[CHANNEL-YTDLP][18.5.2] yt-dlp introuvable: %1").arg(ytDlp));
        co_return std::nullopt;
    }
    std::optional<Json> videosInfo;
    try {
        videosInfo = co_await _extract(
            ytDlp, endpoints.youtubeChannelTab(channelId, QStringLiteral("videos")), limits,
            stopWith);
    } catch (const Failure& failure) {
        Log::line(
            QStringLiteral("[CHANNEL-YTDLP][18.5.2] /videos échoué: %1").arg(failure.message()));
    }
    if (stoppable && !stopWith) {
        Log::line(QStringLiteral("[CHANNEL-YTDLP][18.5.2] plus personne n’attend la chaîne %1")
                      .arg(channelId));
        co_return std::nullopt;
    }
    std::optional<Json> aboutInfo;
    const bool videosTabSuffices = videosInfo &&
                                   readLenientInt(member(*videosInfo, "view_count")) &&
                                   readMemberText(*videosInfo, "description");
    if (!videosTabSuffices) {
        try {
            aboutInfo = co_await _extract(
                ytDlp, endpoints.youtubeChannelTab(channelId, QStringLiteral("about")), limits,
                stopWith);
        } catch (const Failure& failure) {
            Log::line(
                QStringLiteral("[CHANNEL-YTDLP][18.5.2] /about ignoré: %1").arg(failure.message()));
        }
    }
    if (stoppable && !stopWith) {
        Log::line(QStringLiteral("[CHANNEL-YTDLP][18.5.2] plus personne n’attend la chaîne %1")
                      .arg(channelId));
        co_return std::nullopt;
    }
    const std::optional<Json> merged = _mergeMaps(std::move(videosInfo), std::move(aboutInfo));
    if (!merged) {
        co_return std::nullopt;
    }
    const ChannelDetails details = detailsFrom(channelId, *merged);
    Log::line(
        QStringLiteral("[CHANNEL-YTDLP][18.5.2] channel=%1 subs=%2 views=%3 videos=%4 title=%5")
            .arg(channelId, countText(details.subscriberCount), countText(details.viewCount),
                 countText(details.videoCount),
                 details.title.isEmpty() ? QStringLiteral("NA") : details.title));
    if (!details.subscriberCount && !details.viewCount && !details.videoCount &&
        details.title.isEmpty() && details.description.isEmpty()) {
        co_return std::nullopt;
    }
    co_return details;
}

QCoro::Task<std::optional<Json>>
WindowsChannelMetadataService::_extract(QString ytDlp, QString address, ChildRunLimits limits,
                                        QPointer<QObject> stopWith) {
    // Named: a braced temporary in a co_await expression is destroyed twice by GCC 12.
    YtDlpCall call{ytDlp, extractArguments(address), limits, stopWith};
    YtDlpDocumentRun run = co_await runYtDlpDocument(std::move(call), true);
    if (run.exitCode != 0) {
        throw Failure(FailureKind::other, compactErrorText(run.errorText, errorTextLimit));
    }
    if (run.empty) {
        co_return std::nullopt;
    }
    if (!run.json) {
        throw Failure(FailureKind::other,
                      QStringLiteral("Réponse de yt-dlp illisible : ce n'est pas du JSON"));
    }
    if (!run.json->is_object()) {
        co_return std::nullopt;
    }
    co_return std::move(run.json);
}

std::optional<Json> WindowsChannelMetadataService::_mergeMaps(std::optional<Json> videosInfo,
                                                              std::optional<Json> aboutInfo) {
    if (!videosInfo && !aboutInfo) {
        return std::nullopt;
    }
    // Members are moved, never copied: an answer may be large.
    Json merged = aboutInfo ? std::move(*aboutInfo) : Json::object();
    if (videosInfo) {
        for (auto&& member : videosInfo->items()) {
            if (!member.value().is_null()) {
                merged[member.key()] = std::move(member.value());
            }
        }
    }
    return merged;
}

} // namespace mirelo
