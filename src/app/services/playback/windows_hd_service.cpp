#include "services/playback/windows_hd_service.h"

#include "core/failure.h"
#include "core/json.h"
#include "core/log.h"
#include "services/playback/hd_format_choice.h"
#include "services/youtube/yt_dlp_call.h"

#include <QFileInfo>
#include <QUrl>
#include <QUrlQuery>

namespace mirelo {
namespace {

const QString unknown = QStringLiteral("inconnu");

QString watchAddress(const Endpoints& endpoints, const QString& videoId) {
    QUrl url(endpoints.youtubeWeb + QStringLiteral("/watch"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("v"), QString::fromLatin1(QUrl::toPercentEncoding(videoId)));
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

std::optional<QString> unlessEmpty(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

QString heightsText(const QList<int>& heights) {
    QStringList parts;
    for (const int height : heights) {
        parts << QString::number(height);
    }
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

HttpHeaderFields headersFor(const Json& info, const Json& format) {
    HttpHeaderFields headers;
    hd::mergeHeaders(headers, member(info, "http_headers"), false);
    hd::mergeHeaders(headers, member(format, "http_headers"), true);
    return headers;
}

} // namespace

WindowsHdService::WindowsHdService(ToolLocator tools, Endpoints endpoints, Limits limits)
    : _tools(std::move(tools)), _endpoints(std::move(endpoints)), _limits(limits) {}

WindowsHdService& WindowsHdService::instance() {
    static WindowsHdService service(ToolLocator::forThisProcess(), Endpoints::forThisProcess(),
                                    Limits{});
    return service;
}

QStringList WindowsHdService::_extractionArguments(const QString& denoPath,
                                                   const QString& watchUrl) {
    return {QStringLiteral("--ignore-config"),
            QStringLiteral("--no-playlist"),
            QStringLiteral("--no-warnings"),
            QStringLiteral("--encoding"),
            QStringLiteral("utf-8"),
            QStringLiteral("--socket-timeout"),
            QStringLiteral("20"),
            QStringLiteral("--retries"),
            QStringLiteral("2"),
            QStringLiteral("--js-runtimes"),
            QStringLiteral("deno:") + denoPath,
            QStringLiteral("--extractor-args"),
            QStringLiteral("youtube:player_client=web_embedded"),
            QStringLiteral("--skip-download"),
            QStringLiteral("--dump-single-json"),
            watchUrl};
}

QCoro::Task<std::optional<HdStream>>
WindowsHdService::getEmbeddedHdStream(QString originalLanguageHint, QString preferredAudioLanguage,
                                      int targetHeight, QString videoId,
                                      QPointer<QObject> stopWith) {
    const ToolLocator::Pair tools = _tools.ytDlpAndDeno();
    if (!QFileInfo(tools.ytDlp).isFile()) {
        throw Failure(FailureKind::fatal, ToolLocator::absentMessage(ToolLocator::ytDlpFileName()));
    }
    if (!QFileInfo(tools.deno).isFile()) {
        throw Failure(FailureKind::fatal, ToolLocator::absentMessage(ToolLocator::denoFileName()));
    }
    const QString watchUrl = watchAddress(_endpoints, videoId);
    Log::line(
        QStringLiteral("[HD-WINDOWS][17.14] extraction web_embedded cible=%1").arg(targetHeight));
    // Named: a braced temporary in a co_await expression is destroyed twice by GCC 12.
    YtDlpCall call{tools.ytDlp, _extractionArguments(tools.deno, watchUrl), _limits.extraction,
                   stopWith};
    YtDlpDocumentRun run;
    try {
        run = co_await runYtDlpDocument(std::move(call));
    } catch (const Failure& failure) {
        if (failure.kind() == FailureKind::timeout) {
            throw;
        }
        Log::line(QStringLiteral("[HD-WINDOWS][17.14] web_embedded indisponible: %1")
                      .arg(compactErrorText(failure.message(), errorTextLimit)));
        co_return std::nullopt;
    }
    if (run.exitCode != 0) {
        const QString detail = compactErrorText(run.errorText, errorTextLimit);
        Log::line(
            QStringLiteral("[HD-WINDOWS][17.14] web_embedded indisponible: %1")
                .arg(detail.isEmpty() ? QStringLiteral("code %1").arg(run.exitCode) : detail));
        co_return std::nullopt;
    }
    if (run.empty) {
        co_return std::nullopt;
    }
    if (!run.json) {
        Log::line(QStringLiteral("[HD-WINDOWS][17.14] JSON web_embedded invalide: %1")
                      .arg(run.jsonError));
        co_return std::nullopt;
    }
    co_return _resultFromInfo(std::move(*run.json), originalLanguageHint, preferredAudioLanguage,
                              targetHeight, tools, watchUrl);
}

std::optional<HdStream>
WindowsHdService::_resultFromInfo(Json info, const QString& originalLanguageHint,
                                  const QString& preferredAudioLanguage, int targetHeight,
                                  const ToolLocator::Pair& tools, const QString& watchUrl) {
    if (!info.is_object() || !member(info, "formats").is_array()) {
        return std::nullopt;
    }
    // Moved out of the answer, never copied: yt-dlp's answer is large.
    Json formats = Json::array();
    for (Json& format : info["formats"]) {
        if (format.is_object()) {
            formats.push_back(std::move(format));
        }
    }
    const QList<int> heights = hd::availableHeights(formats);
    const int maxHeight = heights.isEmpty() ? 0 : heights.last();
    if (targetHeight > 0 && maxHeight > 0 && maxHeight < targetHeight) {
        Log::line(QStringLiteral("[HD-WINDOWS][17.21] cible %1p absente pour web_embedded; "
                                 "disponibles=%2")
                      .arg(targetHeight)
                      .arg(heightsText(heights)));
    }
    const int target = targetHeight > 0 ? targetHeight : highestHeight;
    const Json* video = hd::chooseVideo(formats, target);
    const Json* audio = hd::chooseAudio(formats, originalLanguageHint, preferredAudioLanguage);
    if (!video || !audio) {
        Log::line(QStringLiteral("[HD-WINDOWS][17.14] paire web_embedded absente jusqu’à %1p")
                      .arg(target));
        return std::nullopt;
    }
    const QString videoUrl = hd::textField(*video, "url").value_or(QString());
    const QString audioUrl = hd::textField(*audio, "url").value_or(QString());
    if (videoUrl.isEmpty() || audioUrl.isEmpty()) {
        return std::nullopt;
    }

    const QString videoClient = hd::queryValue(videoUrl, QStringLiteral("c"));
    const QString audioClient = hd::queryValue(audioUrl, QStringLiteral("c"));
    const QString preferred = hd::normalizeLanguageCode(preferredAudioLanguage);

    HdStream result;
    result.videoUrl = videoUrl;
    result.audioUrl = audioUrl;
    result.width = hd::integerField(*video, "width");
    result.height = hd::integerField(*video, "height");
    result.fps = hd::integerField(*video, "fps");
    result.videoCodec = hd::textField(*video, "vcodec").value_or(unknown);
    result.audioCodec = hd::textField(*audio, "acodec").value_or(unknown);
    result.videoFormatId = hd::textField(*video, "format_id").value_or(unknown);
    result.audioFormatId = hd::textField(*audio, "format_id").value_or(unknown);
    result.audioLanguage = hd::languageCode(*audio);
    result.audioTrackName = hd::trackLabel(*audio);
    result.preferredAudioMatched = preferred != QStringLiteral("auto") &&
                                   preferred != QStringLiteral("original") &&
                                   hd::matchesLanguage(*audio, preferred);
    result.originalAudioSelected = hd::isOriginalTrack(*audio);
    result.availableAudioTracks = hd::audioTrackList(formats);
    result.videoHeaders = headersFor(info, *video);
    result.audioHeaders = headersFor(info, *audio);
    result.httpHeaders = hd::combinedHeaders(result.videoHeaders, result.audioHeaders);
    result.youtubeClient = unlessEmpty(videoClient);
    result.audioYoutubeClient = unlessEmpty(audioClient);
    result.videoLength = hd::byteLength(*video);
    result.audioLength = hd::byteLength(*audio);
    result.videoExt = hd::textField(*video, "ext").value_or(QStringLiteral("mp4"));
    result.audioExt = hd::textField(*audio, "ext").value_or(QStringLiteral("webm"));
    result.videoMimeType = hd::mediaType(*video, true);
    result.audioMimeType = hd::mediaType(*audio, false);
    result.availableHeights = heights;
    result.maxAvailableHeight = maxHeight;
    result.ytDlpPath = tools.ytDlp;
    result.denoPath = tools.deno;
    result.watchUrl = watchUrl;

    const QString ratePart = result.fps >= 1 ? QStringLiteral("%1fps ").arg(result.fps) : QString();
    Log::line(QStringLiteral("[HD-WINDOWS][17.14] paire embedded: %1x%2 %3video=%4/%5 audio=%6/%7")
                  .arg(result.width)
                  .arg(result.height)
                  .arg(ratePart, result.videoFormatId, result.videoCodec, result.audioFormatId,
                       result.audioCodec));
    const auto pot = [](const QString& url) {
        return hd::queryValue(url, QStringLiteral("pot")).isEmpty() ? QStringLiteral("false")
                                                                    : QStringLiteral("true");
    };
    Log::line(QStringLiteral("[HD-WINDOWS][17.14] embedded GVS: videoClient=%1 videoPOT=%2 "
                             "audioClient=%3 audioPOT=%4")
                  .arg(videoClient.isEmpty() ? unknown : videoClient, pot(videoUrl),
                       audioClient.isEmpty() ? unknown : audioClient, pot(audioUrl)));
    return result;
}

} // namespace mirelo
