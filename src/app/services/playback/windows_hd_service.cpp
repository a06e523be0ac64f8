#include "services/playback/windows_hd_service.h"

#include "core/failure.h"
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

OrderedJson textOrNull(const QString& text) {
    return text.isEmpty() ? OrderedJson(nullptr) : OrderedJson(stdString(text));
}

QString heightsText(const QList<int>& heights) {
    QStringList parts;
    for (const int height : heights) {
        parts << QString::number(height);
    }
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

OrderedJson headersFor(const Json& info, const Json& format) {
    OrderedJson headers = OrderedJson::object();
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

QCoro::Task<std::optional<OrderedJson>>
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

std::optional<OrderedJson>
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
    OrderedJson tracks = hd::audioTrackList(formats);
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

    const OrderedJson videoHeaders = headersFor(info, *video);
    const OrderedJson audioHeaders = headersFor(info, *audio);
    OrderedJson combined = videoHeaders;
    hd::mergeHeaders(combined, Json::parse(audioHeaders.dump()), false);

    const qint64 width = hd::integerField(*video, "width");
    const qint64 height = hd::integerField(*video, "height");
    const qint64 fps = hd::integerField(*video, "fps");
    const QString videoCodec = hd::textField(*video, "vcodec").value_or(unknown);
    const QString audioCodec = hd::textField(*audio, "acodec").value_or(unknown);
    const QString videoFormatId = hd::textField(*video, "format_id").value_or(unknown);
    const QString audioFormatId = hd::textField(*audio, "format_id").value_or(unknown);
    const QString videoClient = hd::queryValue(videoUrl, QStringLiteral("c"));
    const QString audioClient = hd::queryValue(audioUrl, QStringLiteral("c"));
    const QString preferred = hd::normalizeLanguageCode(preferredAudioLanguage);

    OrderedJson result;
    result["videoUrl"] = stdString(videoUrl);
    result["audioUrl"] = stdString(audioUrl);
    result["width"] = width;
    result["height"] = height;
    result["fps"] = fps;
    result["videoCodec"] = stdString(videoCodec);
    result["audioCodec"] = stdString(audioCodec);
    result["videoFormatId"] = stdString(videoFormatId);
    result["audioFormatId"] = stdString(audioFormatId);
    result["audioLanguage"] = stdString(hd::languageCode(*audio));
    result["audioTrackName"] = stdString(hd::trackLabel(*audio));
    result["preferredAudioMatched"] = preferred != QStringLiteral("auto") &&
                                      preferred != QStringLiteral("original") &&
                                      hd::matchesLanguage(*audio, preferred);
    result["originalAudioSelected"] = hd::isOriginalTrack(*audio);
    result["availableAudioTracks"] = std::move(tracks);
    result["videoHeaders"] = videoHeaders;
    result["audioHeaders"] = audioHeaders;
    result["httpHeaders"] = combined;
    result["youtubeClient"] = textOrNull(videoClient);
    result["audioYoutubeClient"] = textOrNull(audioClient);
    result["videoLength"] = hd::byteLength(*video);
    result["audioLength"] = hd::byteLength(*audio);
    result["videoExt"] = stdString(hd::textField(*video, "ext").value_or(QStringLiteral("mp4")));
    result["audioExt"] = stdString(hd::textField(*audio, "ext").value_or(QStringLiteral("webm")));
    result["videoMimeType"] = stdString(hd::mediaType(*video, true));
    result["audioMimeType"] = stdString(hd::mediaType(*audio, false));
    result["availableHeights"] = heights;
    result["maxAvailableHeight"] = maxHeight;
    result["ytDlpPath"] = stdString(tools.ytDlp);
    result["denoPath"] = stdString(tools.deno);
    result["watchUrl"] = stdString(watchUrl);
    result["source"] = "web_embedded qualités strictes 17.21";

    const QString ratePart = fps >= 1 ? QStringLiteral("%1fps ").arg(fps) : QString();
    Log::line(QStringLiteral("[HD-WINDOWS][17.14] paire embedded: %1x%2 %3video=%4/%5 audio=%6/%7")
                  .arg(width)
                  .arg(height)
                  .arg(ratePart, videoFormatId, videoCodec, audioFormatId, audioCodec));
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
