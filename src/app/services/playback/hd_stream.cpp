#include "services/playback/hd_stream.h"

#include "core/json.h"

namespace mirelo {
namespace {

OrderedJson headersJson(const HttpHeaderFields& headers) {
    OrderedJson json = OrderedJson::object();
    for (const QString& name : headers.keys()) {
        json[stdString(name)] = stdString(*headers.find(name));
    }
    return json;
}

OrderedJson textOrNull(const std::optional<QString>& text) {
    return text ? OrderedJson(stdString(*text)) : OrderedJson(nullptr);
}

} // namespace

bool HdStream::isUsable(int minimumHeight) const {
    const bool hasTools = !ytDlpPath.isEmpty() && !denoPath.isEmpty() && !watchUrl.isEmpty();
    return height >= minimumHeight && !videoFormatId.isEmpty() && !audioFormatId.isEmpty() &&
           videoLength > 0 && audioLength > 0 && hasTools;
}

QString HdStream::size() const {
    return QStringLiteral("%1x%2").arg(width).arg(height);
}

OrderedJson HdStream::toJson() const {
    OrderedJson tracks = OrderedJson::array();
    for (const HdAudioTrack& track : availableAudioTracks) {
        OrderedJson entry;
        entry["key"] = stdString(track.key);
        entry["language"] = stdString(track.language);
        entry["label"] = stdString(track.label);
        entry["original"] = track.original;
        tracks.push_back(std::move(entry));
    }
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
    result["audioLanguage"] = stdString(audioLanguage);
    result["audioTrackName"] = stdString(audioTrackName);
    result["preferredAudioMatched"] = preferredAudioMatched;
    result["originalAudioSelected"] = originalAudioSelected;
    result["availableAudioTracks"] = std::move(tracks);
    result["videoHeaders"] = headersJson(videoHeaders);
    result["audioHeaders"] = headersJson(audioHeaders);
    result["httpHeaders"] = headersJson(httpHeaders);
    result["youtubeClient"] = textOrNull(youtubeClient);
    result["audioYoutubeClient"] = textOrNull(audioYoutubeClient);
    result["videoLength"] = videoLength;
    result["audioLength"] = audioLength;
    result["videoExt"] = stdString(videoExt);
    result["audioExt"] = stdString(audioExt);
    result["videoMimeType"] = stdString(videoMimeType);
    result["audioMimeType"] = stdString(audioMimeType);
    result["availableHeights"] = availableHeights;
    result["maxAvailableHeight"] = maxAvailableHeight;
    result["ytDlpPath"] = stdString(ytDlpPath);
    result["denoPath"] = stdString(denoPath);
    result["watchUrl"] = stdString(watchUrl);
    result["source"] = "web_embedded qualités strictes 17.21";
    return result;
}

} // namespace mirelo
