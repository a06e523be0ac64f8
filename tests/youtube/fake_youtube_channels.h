#pragma once

#include "core/json.h"
#include "fakes/fake_web_server.h"
#include "youtube/youtube_fixtures.h"

#include <QHash>
#include <QSet>
#include <functional>
#include <optional>

namespace mirelo::test {

// Public channels and videos on the fake YouTube server, in the shapes of YouTube's web API:
// - "/youtubei/v1/browse" with a channel id: its header (title, picture, subscribers); with the
//   about tab's params: its about page; with the videos tab's params, or a continuation token:
//   what `uploads` answers;
// - "/youtubei/v1/player" and "/youtubei/v1/next": a video's details and its channel.
// Unknown channels and videos, and those whose id is in `failing`, get 500.
class FakeYoutubeChannels {
public:
    static constexpr const char* videosTab = "EgZ2aWRlb3PyBgQKAjoA";
    static constexpr const char* aboutTab = "EgVhYm91dA%3D%3D";

    struct Channel {
        QString title;
        QString picture;
        // "1.2K subscribers"; none when the channel hides its count.
        std::optional<QString> subscribersText;
        QString description;
        std::optional<QString> country;
        QString viewCountText;
    };
    struct Video {
        QString channelId;
        QString author;
        QString title;
    };

    explicit FakeYoutubeChannels(FakeWebServer& server) {
        server.on(QStringLiteral("/youtubei/v1/browse"),
                  [this](const FakeRequest& request) { return _browse(bodyOf(request)); });
        server.on(QStringLiteral("/youtubei/v1/player"),
                  [this](const FakeRequest& request) { return _player(bodyOf(request)); });
        server.on(QStringLiteral("/youtubei/v1/next"),
                  [this](const FakeRequest& request) { return _next(bodyOf(request)); });
    }

    QHash<QString, Channel> channels;
    QHash<QString, Video> videos;
    QSet<QString> failing;
    // The videos tab of `channelId` (continuation empty), or the page of a continuation token
    // (channelId empty).
    std::function<FakeAnswer(const QString& channelId, const QString& continuation)> uploads;

    static FakeAnswer unavailable() { return FakeAnswer::json("{}", 500); }

private:
    static QString text(const Json& body, const char* key) {
        const Json& value = member(body, key);
        return value.is_string() ? qs(value.get<std::string>()) : QString();
    }

    FakeAnswer _browse(const Json& body) {
        const QString channelId = text(body, "browseId");
        const QString params = text(body, "params");
        const QString continuation = text(body, "continuation");
        if (!continuation.isEmpty() || params == QLatin1String(videosTab)) {
            return uploads ? uploads(channelId, continuation) : unavailable();
        }
        if (failing.contains(channelId) || !channels.contains(channelId)) {
            return unavailable();
        }
        const Channel& channel = channels[channelId];
        if (params == QLatin1String(aboutTab)) {
            Json about = {{"description", stdString(channel.description)},
                          {"viewCountText", stdString(channel.viewCountText)}};
            if (channel.country) {
                about["country"] = stdString(*channel.country);
            }
            Json answer;
            answer["onResponseReceivedEndpoints"][0]["appendContinuationItemsAction"]
                  ["continuationItems"][0]["aboutChannelRenderer"]["metadata"]
                  ["aboutChannelViewModel"] = about;
            return FakeAnswer::json(QByteArray::fromStdString(answer.dump()));
        }
        Json header;
        header["title"]["dynamicTextViewModel"]["text"]["content"] = stdString(channel.title);
        if (!channel.picture.isEmpty()) {
            header["image"]["decoratedAvatarViewModel"]["avatar"]["avatarViewModel"]["image"]
                  ["sources"][0] = {
                      {"url", stdString(channel.picture)}, {"width", 176}, {"height", 176}};
        }
        if (channel.subscribersText) {
            header["metadata"]["contentMetadataViewModel"]["metadataRows"][0]["metadataParts"][0]
                  ["text"]["content"] = stdString(*channel.subscribersText);
        }
        Json answer;
        answer["header"]["pageHeaderRenderer"]["content"]["pageHeaderViewModel"] = header;
        answer["metadata"]["channelMetadataRenderer"]["externalId"] = stdString(channelId);
        return FakeAnswer::json(QByteArray::fromStdString(answer.dump()));
    }

    FakeAnswer _player(const Json& body) {
        const QString videoId = text(body, "videoId");
        if (failing.contains(videoId) || !videos.contains(videoId)) {
            return unavailable();
        }
        const Video& video = videos[videoId];
        Json details = {{"videoId", stdString(videoId)},
                        {"title", stdString(video.title)},
                        {"author", stdString(video.author)},
                        {"lengthSeconds", "245"},
                        {"viewCount", "1000"}};
        if (!video.channelId.isEmpty()) {
            details["channelId"] = stdString(video.channelId);
        }
        return FakeAnswer::json(QByteArray::fromStdString(
            Json{{"playabilityStatus", {{"status", "OK"}}}, {"videoDetails", details}}.dump()));
    }

    FakeAnswer _next(const Json& body) {
        const QString videoId = text(body, "videoId");
        if (failing.contains(videoId) || !videos.contains(videoId) ||
            videos[videoId].channelId.isEmpty()) {
            return unavailable();
        }
        const Video& video = videos[videoId];
        Json answer;
        answer["currentVideoEndpoint"]["watchEndpoint"]["videoId"] = stdString(videoId);
        Json& owner = answer["contents"]["results"][0]["videoOwnerRenderer"];
        owner["navigationEndpoint"]["browseEndpoint"]["browseId"] = stdString(video.channelId);
        owner["title"]["runs"][0]["text"] = stdString(video.author);
        return FakeAnswer::json(QByteArray::fromStdString(answer.dump()));
    }
};

} // namespace mirelo::test
