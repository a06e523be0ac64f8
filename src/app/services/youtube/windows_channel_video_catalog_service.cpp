#include "services/youtube/windows_channel_video_catalog_service.h"

#include "core/failure.h"
#include "core/log.h"
#include "services/youtube/yt_dlp_call.h"
#include "services/youtube/yt_dlp_json.h"
#include "services/youtube/yt_dlp_options.h"

#include <QFileInfo>
#include <QUrl>
#include <cmath>

namespace mirelo {
namespace {

QStringList catalogueArguments(const QString& address) {
    return flatListingOptions(QStringLiteral("1")) +
           QStringList{QStringLiteral("--extractor-args"),
                       QStringLiteral("youtubetab:approximate_date"), QStringLiteral("--dump-json"),
                       address};
}

QStringList searchArguments(const QString& query) {
    return flatListingOptions(QStringLiteral("1")) +
           QStringList{QStringLiteral("--dump-json"),
                       QStringLiteral("ytsearch%1:")
                               .arg(WindowsChannelVideoCatalogService::searchResultCount) +
                           query};
}

QString seconds(std::chrono::milliseconds limit) {
    return QString::number(std::chrono::duration<double>(limit).count());
}

std::optional<QDateTime> localTimeOfSeconds(double secondsSinceEpoch) {
    // Far beyond any upload date; keeps the conversion to milliseconds exact and in range.
    constexpr double limit = 1e13;
    if (std::abs(secondsSinceEpoch) >= limit) {
        return std::nullopt;
    }
    return QDateTime::fromMSecsSinceEpoch(std::llround(secondsSinceEpoch * 1000), Qt::LocalTime);
}

} // namespace

WindowsChannelVideoCatalogService::WindowsChannelVideoCatalogService(ToolLocator tools,
                                                                     Endpoints endpoints,
                                                                     Limits limits)
    : _tools(std::move(tools)), _endpoints(std::move(endpoints)), _limits(limits) {}

WindowsChannelVideoCatalogService& WindowsChannelVideoCatalogService::instance() {
    static WindowsChannelVideoCatalogService service(ToolLocator::forThisProcess(),
                                                     Endpoints::forThisProcess(), Limits{});
    return service;
}

QCoro::Task<VideoCatalogue> WindowsChannelVideoCatalogService::getMetadata(QString channelId,
                                                                           QObject* asker) {
    if (channelId.trimmed().isEmpty()) {
        co_return VideoCatalogue{};
    }
    QObject* stopWith = nullptr;
    if (_demands.running(channelId) || !_cache.contains(channelId)) {
        stopWith = _demands.join(channelId, asker, [this, channelId] { _cache.forget(channelId); });
    }
    co_return co_await _cache.get(channelId, [this, &channelId, stopWith] {
        const QString address = _endpoints.youtubeChannelTab(channelId, QStringLiteral("videos"));
        return _demands.ending(
            channelId, stopWith,
            _load(channelId, _resolveYtDlp(), address, _endpoints, _limits.catalogue, stopWith));
    });
}

QCoro::Task<VideoCatalogue> WindowsChannelVideoCatalogService::_load(QString channelId,
                                                                     QString ytDlp, QString address,
                                                                     Endpoints endpoints,
                                                                     ChildRunLimits limits,
                                                                     QPointer<QObject> stopWith) {
    const bool stoppable = !stopWith.isNull();
    const auto abandoned = [&stopWith, stoppable] { return stoppable && stopWith.isNull(); };
    if (!QFileInfo(ytDlp).isFile()) {
        Log::line(QStringLiteral("[CHANNEL-CATALOG][18.7.6] yt-dlp introuvable: %1").arg(ytDlp));
        co_return VideoCatalogue{};
    }
    Log::line(QStringLiteral("[CHANNEL-CATALOG][18.7.6] bulk start channel=%1").arg(channelId));
    VideoCatalogue catalogue;
    // Named, not temporaries: GCC 12 may destroy twice a temporary with a destructor in a
    // co_await expression.
    YtDlpCall call{ytDlp, catalogueArguments(address), limits, stopWith};
    std::function<void(Json)> keep = [&catalogue, &endpoints](Json entry) {
        if (std::optional<VideoItem> video = _fromFlatJson(entry, endpoints)) {
            catalogue.insert(std::move(*video));
        }
    };
    YtDlpListingRun run;
    try {
        run = co_await runYtDlpListing(std::move(call), YtDlpListingMode::streamed, keep);
    } catch (const Failure& failure) {
        const QString reason =
            failure.kind() == FailureKind::timeout
                ? QStringLiteral("Catalogue yt-dlp > %1 s").arg(seconds(limits.time))
                : failure.message();
        Log::line(QStringLiteral("[CHANNEL-CATALOG][18.7.6] bulk fallback: %1").arg(reason));
        co_return VideoCatalogue{};
    }
    if (abandoned()) {
        Log::line(QStringLiteral("[CHANNEL-CATALOG][18.7.6] bulk fallback: plus personne "
                                 "n’attend le catalogue de %1")
                      .arg(channelId));
        co_return VideoCatalogue{};
    }
    if (run.exitCode != 0 && catalogue.isEmpty()) {
        Log::line(QStringLiteral("[CHANNEL-CATALOG][18.7.6] bulk code=%1 %2")
                      .arg(run.exitCode)
                      .arg(run.errorText.simplified()));
        co_return VideoCatalogue{};
    }
    Log::line(QStringLiteral("[CHANNEL-CATALOG][18.7.6] bulk ready channel=%1 videos=%2")
                  .arg(channelId, QString::number(catalogue.size())));
    co_return catalogue;
}

QCoro::Task<QList<VideoItem>> WindowsChannelVideoCatalogService::searchVideos(QString query) {
    const QString trimmed = query.trimmed();
    const QString ytDlp = _resolveYtDlp();
    if (trimmed.isEmpty() || !QFileInfo(ytDlp).isFile()) {
        co_return QList<VideoItem>{};
    }
    const Endpoints endpoints = _endpoints;
    QList<VideoItem> videos;
    YtDlpCall call{ytDlp, searchArguments(trimmed), _limits.search};
    std::function<void(Json)> keep = [&videos, &endpoints](Json entry) {
        if (videos.size() < searchResultCount) {
            if (std::optional<VideoItem> video = _fromFlatJson(entry, endpoints)) {
                videos.append(std::move(*video));
            }
        }
    };
    YtDlpListingRun run;
    try {
        run = co_await runYtDlpListing(std::move(call), YtDlpListingMode::wholeOutput, keep);
    } catch (const Failure& failure) {
        Log::line(QStringLiteral("[SEARCH-YTDLP] secours indisponible: %1").arg(failure.message()));
        co_return QList<VideoItem>{};
    }
    if (run.exitCode != 0) {
        Log::line(
            QStringLiteral("[SEARCH-YTDLP] code=%1: %2").arg(run.exitCode).arg(run.errorText));
        co_return QList<VideoItem>{};
    }
    Log::line(QStringLiteral("[SEARCH-YTDLP] résultats=%1").arg(videos.size()));
    co_return videos;
}

std::optional<VideoItem>
WindowsChannelVideoCatalogService::_fromFlatJson(const Json& entry, const Endpoints& endpoints) {
    const std::optional<QString> id = readMemberText(entry, "id");
    if (!id) {
        return std::nullopt;
    }
    VideoItem video;
    video.id = *id;
    video.title = readMemberText(entry, "title").value_or(QStringLiteral("Vidéo YouTube"));
    video.author = readMemberText(entry, "channel")
                       .value_or(readMemberText(entry, "uploader").value_or(QString()));
    video.channelId = readMemberText(entry, "channel_id");
    if (!video.channelId) {
        video.channelId = readMemberText(entry, "uploader_id");
    }
    video.thumbnailUrl = bestThumbnail(member(entry, "thumbnails"))
                             .value_or(QStringLiteral("%1/vi/%2/hqdefault.jpg")
                                           .arg(endpoints.youtubeThumbnails,
                                                QString::fromLatin1(QUrl::toPercentEncoding(*id))));
    const std::optional<double> duration = readNumber(member(entry, "duration"));
    if (duration && *duration > 0) {
        video.duration = std::chrono::milliseconds(std::llround(*duration * 1000));
    }
    video.viewCount = readLenientInt(member(entry, "view_count"));
    video.likeCount = readLenientInt(member(entry, "like_count"));
    video.commentCount = readLenientInt(member(entry, "comment_count"));
    video.description = readMemberText(entry, "description").value_or(QString());
    std::optional<double> timestamp = readNumber(member(entry, "timestamp"));
    if (!timestamp) {
        timestamp = readNumber(member(entry, "release_timestamp"));
    }
    if (timestamp) {
        video.uploadDate = localTimeOfSeconds(*timestamp);
    } else if (const std::optional<QString> uploadDate = readMemberText(entry, "upload_date")) {
        video.uploadDate = parseUploadDate(*uploadDate);
    }
    return video;
}

} // namespace mirelo
