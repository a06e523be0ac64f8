#include "services/youtube/youtube_web_client/youtube_player_parser.h"

#include "core/failure.h"
#include "services/youtube/youtube_web_client/youtube_answer_checks.h"
#include "services/youtube/youtube_web_client/youtube_refusals.h"
#include "services/youtube/youtube_web_client/youtube_text_readers.h"

namespace mirelo::youtube {
namespace {

QString stringOf(const Json& value) {
    return value.is_string() ? qs(value.get<std::string>()) : QString();
}

// "2019-05-22T11:45:33-07:00" or "2019-05-22", as local time.
std::optional<QDateTime> readPublishDate(const QString& text) {
    QDateTime date = QDateTime::fromString(text, Qt::ISODate);
    if (!date.isValid()) {
        const QDate day = QDate::fromString(text, Qt::ISODate);
        if (!day.isValid()) {
            return std::nullopt;
        }
        date = day.startOfDay();
    }
    return date.toLocalTime();
}

} // namespace

WebVideo parseVideoMetadata(const Json& answer, const QString& videoId) {
    const Json& details = member(answer, "videoDetails");
    const Json& micro = at(answer, {"microformat", "playerMicroformatRenderer"});
    QString answeredId = stringOf(member(details, "videoId"));
    if (answeredId.isEmpty()) {
        answeredId = stringOf(member(micro, "externalVideoId"));
    }
    checkSameVideo(videoId, answeredId);
    if (!details.is_object() && !micro.is_object()) {
        checkPlayability(member(answer, "playabilityStatus"));
        throw Failure(
            FailureKind::fatal,
            QStringLiteral("YouTube n’a donné aucun détail pour la vidéo %1.").arg(videoId));
    }
    WebVideo video;
    video.id = videoId;
    video.title = stringOf(member(details, "title"));
    if (video.title.isEmpty()) {
        video.title = readText(member(micro, "title"));
    }
    video.author = stringOf(member(details, "author"));
    if (video.author.isEmpty()) {
        video.author = stringOf(member(micro, "ownerChannelName"));
    }
    video.channelId = stringOf(member(details, "channelId"));
    if (video.channelId.isEmpty()) {
        video.channelId = stringOf(member(micro, "externalChannelId"));
    }
    video.description = stringOf(member(details, "shortDescription"));
    if (video.description.isEmpty()) {
        video.description = readText(member(micro, "description"));
    }
    auto seconds = readLenientInt(member(details, "lengthSeconds"));
    if (!seconds) {
        seconds = readLenientInt(member(micro, "lengthSeconds"));
    }
    if (seconds && *seconds > 0) {
        video.duration = std::chrono::seconds(*seconds);
    }
    video.viewCount = readLenientInt(member(details, "viewCount"));
    if (!video.viewCount) {
        video.viewCount = readLenientInt(member(micro, "viewCount"));
    }
    video.likeCount = readLenientInt(member(micro, "likeCount"));
    QString published = stringOf(member(micro, "publishDate"));
    if (published.isEmpty()) {
        published = stringOf(member(micro, "uploadDate"));
    }
    video.uploadDate = readPublishDate(published);
    return video;
}

QList<MuxedStream> parseMuxedStreams(const Json& answer, const QString& videoId) {
    const Json& wrapped = member(answer, "playerResponse");
    const Json& player = wrapped.is_object() ? wrapped : answer;
    if (player.empty()) {
        throw unknownVideo();
    }
    checkPlayability(member(player, "playabilityStatus"));
    checkSameVideo(videoId, stringOf(at(player, {"videoDetails", "videoId"})));
    QList<MuxedStream> streams;
    const Json& formats = at(player, {"streamingData", "formats"});
    if (!formats.is_array()) {
        return streams;
    }
    for (const Json& format : formats) {
        const QString url = stringOf(member(format, "url"));
        if (url.isEmpty()) {
            continue;
        }
        MuxedStream stream;
        stream.url = url;
        stream.width = static_cast<int>(readLenientInt(member(format, "width")).value_or(0));
        stream.height = static_cast<int>(readLenientInt(member(format, "height")).value_or(0));
        stream.bitrate = readLenientInt(member(format, "bitrate")).value_or(0);
        streams.append(stream);
    }
    return streams;
}

} // namespace mirelo::youtube
