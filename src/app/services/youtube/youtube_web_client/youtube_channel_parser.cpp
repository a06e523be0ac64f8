#include "services/youtube/youtube_web_client/youtube_channel_parser.h"

#include "core/failure.h"
#include "services/youtube/youtube_web_client/youtube_address.h"
#include "services/youtube/youtube_web_client/youtube_answer_checks.h"
#include "services/youtube/youtube_web_client/youtube_refusals.h"
#include "services/youtube/youtube_web_client/youtube_text_readers.h"

namespace mirelo::youtube {
namespace {

QString stringOf(const Json& value) {
    return value.is_string() ? qs(value.get<std::string>()) : QString();
}

const Json& newHeader(const Json& answer) {
    return at(answer, {"header", "pageHeaderRenderer", "content", "pageHeaderViewModel"});
}

const Json& oldHeader(const Json& answer) {
    return at(answer, {"header", "c4TabbedHeaderRenderer"});
}

const Json& channelMetadata(const Json& answer) {
    return at(answer, {"metadata", "channelMetadataRenderer"});
}

const Json& pictureList(const Json& answer) {
    const Json& sources = at(newHeader(answer), {"image", "decoratedAvatarViewModel", "avatar",
                                                 "avatarViewModel", "image", "sources"});
    if (sources.is_array()) {
        return sources;
    }
    const Json& old = at(oldHeader(answer), {"avatar", "thumbnails"});
    if (old.is_array()) {
        return old;
    }
    return at(channelMetadata(answer), {"avatar", "thumbnails"});
}

std::optional<qint64> subscribersOfNewHeader(const Json& header) {
    const Json& rows = at(header, {"metadata", "contentMetadataViewModel", "metadataRows"});
    if (!rows.is_array()) {
        return std::nullopt;
    }
    for (const Json& row : rows) {
        const Json& parts = member(row, "metadataParts");
        if (!parts.is_array()) {
            continue;
        }
        for (const Json& part : parts) {
            const QString text = readText(member(part, "text"));
            if (text.contains(QLatin1String("subscriber"), Qt::CaseInsensitive)) {
                return readCountText(text);
            }
        }
    }
    return std::nullopt;
}

std::optional<QString> nonEmpty(const QString& text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

} // namespace

WebChannel parseChannelHeader(const Json& answer, const QString& channelId) {
    const Json& header = newHeader(answer);
    const Json& old = oldHeader(answer);
    const Json& metadata = channelMetadata(answer);
    if (!header.is_object() && !old.is_object() && !metadata.is_object()) {
        throw Failure(FailureKind::fatal,
                      QStringLiteral("YouTube n’a donné aucune information sur la chaîne %1.")
                          .arg(channelId));
    }
    WebChannel channel;
    channel.id = stringOf(member(metadata, "externalId"));
    if (channel.id.isEmpty()) {
        channel.id = stringOf(member(old, "channelId"));
    }
    if (channel.id.isEmpty()) {
        channel.id = channelId;
    }
    channel.title = readText(at(header, {"title", "dynamicTextViewModel", "text"})).trimmed();
    if (channel.title.isEmpty()) {
        channel.title = readText(member(old, "title")).trimmed();
    }
    if (channel.title.isEmpty()) {
        channel.title = readText(member(metadata, "title")).trimmed();
    }
    channel.logoUrl = largestPictureUrl(pictureList(answer));
    channel.subscriberCount = subscribersOfNewHeader(header);
    if (!channel.subscriberCount) {
        channel.subscriberCount = readCountText(readText(member(old, "subscriberCountText")));
    }
    return channel;
}

QStringList parseChannelPictures(const Json& answer) {
    return pictureUrls(pictureList(answer));
}

QString parseAboutToken(const Json& answer) {
    return stringOf(member(findFirst(member(answer, "header"), "continuationCommand"), "token"));
}

WebChannelAbout parseChannelAbout(const Json& aboutAnswer, const Json& channelAnswer) {
    WebChannelAbout about;
    if (const Json& view = findFirst(aboutAnswer, "aboutChannelViewModel"); view.is_object()) {
        about.description = readText(member(view, "description"));
        about.viewCount = readCountText(readText(member(view, "viewCountText")));
        about.country = nonEmpty(readText(member(view, "country")));
    } else if (const Json& old = findFirst(aboutAnswer, "channelAboutFullMetadataRenderer");
               old.is_object()) {
        about.description = readText(member(old, "description"));
        about.viewCount = readCountText(readText(member(old, "viewCountText")));
        about.country = nonEmpty(readText(member(old, "country")));
        about.title = readText(member(old, "title")).trimmed();
        about.pictureUrls = pictureUrls(at(old, {"avatar", "thumbnails"}));
    } else {
        throw Failure(FailureKind::fatal,
                      QStringLiteral("La page « À propos » de la chaîne est illisible."));
    }
    if (channelAnswer.is_object()) {
        if (about.title.isEmpty()) {
            about.title = parseChannelHeader(channelAnswer, QString()).title;
        }
        if (about.pictureUrls.isEmpty()) {
            about.pictureUrls = parseChannelPictures(channelAnswer);
        }
    }
    return about;
}

QString parseResolvedChannelId(const Json& answer) {
    const QString id =
        stringOf(member(findFirst(member(answer, "endpoint"), "browseEndpoint"), "browseId"));
    if (!isChannelId(id)) {
        throw unknownChannel();
    }
    return id;
}

WebChannel parseVideoOwner(const Json& answer, const QString& videoId) {
    checkSameVideo(videoId,
                   stringOf(at(answer, {"currentVideoEndpoint", "watchEndpoint", "videoId"})));
    const Json& owner = findFirst(member(answer, "contents"), "videoOwnerRenderer");
    if (!owner.is_object()) {
        throw Failure(
            FailureKind::fatal,
            QStringLiteral("YouTube n’a pas indiqué la chaîne de la vidéo %1.").arg(videoId));
    }
    WebChannel channel;
    channel.id = stringOf(at(owner, {"navigationEndpoint", "browseEndpoint", "browseId"}));
    if (channel.id.isEmpty()) {
        channel.id = stringOf(
            at(owner, {"title", "runs", 0, "navigationEndpoint", "browseEndpoint", "browseId"}));
    }
    if (channel.id.isEmpty()) {
        throw Failure(
            FailureKind::fatal,
            QStringLiteral("YouTube n’a pas indiqué la chaîne de la vidéo %1.").arg(videoId));
    }
    channel.title = readText(member(owner, "title")).trimmed();
    channel.logoUrl = largestPictureUrl(at(owner, {"thumbnail", "thumbnails"}));
    channel.subscriberCount = readCountText(readText(member(owner, "subscriberCountText")));
    return channel;
}

} // namespace mirelo::youtube
