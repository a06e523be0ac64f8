#include "services/youtube/youtube_web_client/youtube_video_items.h"

#include "services/youtube/youtube_web_client/youtube_text_readers.h"

namespace mirelo::youtube {
namespace {

QString text(const Json& value) {
    return readText(value).trimmed();
}

QString browseIdOf(const Json& runsOwner) {
    const Json& id = at(runsOwner, {"runs", 0, "navigationEndpoint", "browseEndpoint", "browseId"});
    return id.is_string() ? qs(id.get<std::string>()) : QString();
}

// Takes the video's age from `text` when it is one; whether it was.
bool readAge(const QString& text, WebVideo& video) {
    const auto age = readPublishedAgeText(text, QDateTime::currentDateTime());
    if (!age) {
        return false;
    }
    video.uploadDate = age->date;
    video.wasLive = age->wasLive;
    return true;
}

bool isViewCountText(const QString& part) {
    return part.contains(QLatin1String("view"), Qt::CaseInsensitive) ||
           part.contains(QLatin1String("watching"), Qt::CaseInsensitive);
}

} // namespace

std::optional<WebVideo> videoFromRenderer(const Json& renderer) {
    const Json& id = member(renderer, "videoId");
    if (!id.is_string() || id.get<std::string>().empty()) {
        return std::nullopt;
    }
    WebVideo video;
    video.id = qs(id.get<std::string>());
    video.title = text(member(renderer, "title"));
    for (const char* key : {"ownerText", "longBylineText", "shortBylineText"}) {
        const Json& owner = member(renderer, key);
        if (video.author.isEmpty()) {
            video.author = text(owner);
        }
        if (video.channelId.isEmpty()) {
            video.channelId = browseIdOf(owner);
        }
    }
    const Json& snippet = at(renderer, {"detailedMetadataSnippets", 0, "snippetText"});
    video.description = text(snippet.is_null() ? member(renderer, "descriptionSnippet") : snippet);
    video.duration = readDurationText(text(member(renderer, "lengthText")));
    if (!video.duration) {
        const Json& overlays = member(renderer, "thumbnailOverlays");
        video.duration = readDurationText(
            text(member(findFirst(overlays, "thumbnailOverlayTimeStatusRenderer"), "text")));
    }
    video.viewCount = readCountText(text(member(renderer, "viewCountText")));
    if (!video.viewCount) {
        video.viewCount = readCountText(text(member(renderer, "shortViewCountText")));
    }
    readAge(text(member(renderer, "publishedTimeText")), video);
    return video;
}

std::optional<WebVideo> videoFromLockup(const Json& lockup) {
    const Json& id = member(lockup, "contentId");
    const Json& type = member(lockup, "contentType");
    if (!id.is_string() || id.get<std::string>().empty() ||
        (type.is_string() && type.get<std::string>() != "LOCKUP_CONTENT_TYPE_VIDEO")) {
        return std::nullopt;
    }
    WebVideo video;
    video.id = qs(id.get<std::string>());
    const Json& metadata = member(member(lockup, "metadata"), "lockupMetadataViewModel");
    video.title = text(member(metadata, "title"));

    const Json& rows = at(metadata, {"metadata", "contentMetadataViewModel", "metadataRows"});
    if (rows.is_array()) {
        for (const Json& row : rows) {
            const Json& parts = member(row, "metadataParts");
            if (!parts.is_array()) {
                continue;
            }
            for (const Json& part : parts) {
                const QString partText = text(member(part, "text"));
                if (isViewCountText(partText)) {
                    if (!video.viewCount) {
                        video.viewCount = readCountText(partText);
                    }
                    continue;
                }
                if (readAge(partText, video)) {
                    continue;
                }
                if (rows.size() > 1 && &row == &rows.front() && video.author.isEmpty()) {
                    // In lists of several channels the first row names the channel.
                    video.author = partText;
                }
            }
        }
    }
    const Json& browseId = member(findFirst(metadata, "browseEndpoint"), "browseId");
    if (browseId.is_string()) {
        video.channelId = qs(browseId.get<std::string>());
    }
    const Json& badges = findFirst(member(lockup, "contentImage"), "thumbnailBadgeViewModel");
    video.duration = readDurationText(text(member(badges, "text")));
    return video;
}

std::optional<WebVideo> videoFromListItem(const Json& item) {
    for (const char* key : {"videoRenderer", "gridVideoRenderer"}) {
        if (const Json& renderer = member(item, key); renderer.is_object()) {
            return videoFromRenderer(renderer);
        }
    }
    if (const Json& lockup = member(item, "lockupViewModel"); lockup.is_object()) {
        return videoFromLockup(lockup);
    }
    if (const Json& content = member(item, "richItemRenderer"); content.is_object()) {
        return videoFromListItem(member(content, "content"));
    }
    return std::nullopt;
}

} // namespace mirelo::youtube
