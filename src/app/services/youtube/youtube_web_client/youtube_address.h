#pragma once

#include <QString>
#include <optional>

namespace mirelo::youtube {

// What an address of the YouTube site names.
struct YoutubeAddress {
    enum class Kind {
        video,       // `value` is the video id as written
        channel,     // `value` is the channel id as written
        channelName, // `value` is the canonical address of a handle, /c/ or /user/ name
    };
    Kind kind;
    QString value;

    bool operator==(const YoutubeAddress&) const = default;
};

// The video or channel an address typed or pasted names: "watch?v=", "youtu.be/", "/shorts/",
// "/live/", "/embed/", "/@handle", "/channel/UC…", "/c/" and "/user/" names, on youtube.com or
// its "www." and "m." hosts, with or without "http(s)://". Nothing for any other text (plain
// words, another site, another page of YouTube).
std::optional<YoutubeAddress> parseYoutubeAddress(const QString& text);

// 11 characters of the URL-safe base64 alphabet.
bool isVideoId(const QString& text);

// "UC" and 22 characters of the URL-safe base64 alphabet.
bool isChannelId(const QString& text);

} // namespace mirelo::youtube
