#include "services/youtube/youtube_web_client/youtube_address.h"

#include <gtest/gtest.h>

using namespace mirelo::youtube;
using Kind = YoutubeAddress::Kind;

TEST(YoutubeAddressTest, EveryFormOfAddressNamesItsVideoOrChannel) {
    const struct {
        const char* text;
        Kind kind;
        const char* value;
    } cases[] = {
        {"https://www.youtube.com/watch?v=dQw4w9WgXcQ", Kind::video, "dQw4w9WgXcQ"},
        {"youtube.com/watch?v=dQw4w9WgXcQ&t=42s", Kind::video, "dQw4w9WgXcQ"},
        {"m.youtube.com/watch?feature=share&v=dQw4w9WgXcQ", Kind::video, "dQw4w9WgXcQ"},
        {"HTTP://WWW.YOUTUBE.COM/watch?v=dQw4w9WgXcQ", Kind::video, "dQw4w9WgXcQ"},
        {"  https://youtu.be/dQw4w9WgXcQ?si=Xy12  ", Kind::video, "dQw4w9WgXcQ"},
        {"youtu.be/dQw4w9WgXcQ", Kind::video, "dQw4w9WgXcQ"},
        {"https://www.youtube.com/shorts/tjz2u2DiveM", Kind::video, "tjz2u2DiveM"},
        {"youtube.com/live/cguSj5lvNto?feature=share", Kind::video, "cguSj5lvNto"},
        {"https://www.youtube.com/embed/dQw4w9WgXcQ", Kind::video, "dQw4w9WgXcQ"},
        // A bad id is still a video address: it fails as an unknown video.
        {"youtube.com/watch?v=abc", Kind::video, "abc"},
        {"www.youtube.com/channel/UCTwECeGqMZee77BjdoYtI2Q", Kind::channel,
         "UCTwECeGqMZee77BjdoYtI2Q"},
        {"https://m.youtube.com/channel/UCTwECeGqMZee77BjdoYtI2Q/videos", Kind::channel,
         "UCTwECeGqMZee77BjdoYtI2Q"},
        {"https://www.youtube.com/@CreativeCommons", Kind::channelName,
         "https://www.youtube.com/@CreativeCommons"},
        {"youtube.com/@CreativeCommons/videos", Kind::channelName,
         "https://www.youtube.com/@CreativeCommons"},
        {"https://www.youtube.com/c/creativecommons", Kind::channelName,
         "https://www.youtube.com/c/creativecommons"},
        {"http://youtube.com/user/creativecommons/featured", Kind::channelName,
         "https://www.youtube.com/user/creativecommons"},
    };
    for (const auto& c : cases) {
        const auto address = parseYoutubeAddress(QString::fromUtf8(c.text));
        ASSERT_TRUE(address) << c.text;
        EXPECT_EQ(address->kind, c.kind) << c.text;
        EXPECT_EQ(address->value.toStdString(), c.value) << c.text;
    }
}

TEST(YoutubeAddressTest, OtherTextIsSearchedAsItIs) {
    for (const char* text : {
             "",
             "tarte aux pommes",
             "youtube",
             "https://vimeo.com/76979871",
             "example.com/watch?v=dQw4w9WgXcQ",
             "notyoutube.com/watch?v=dQw4w9WgXcQ",
             "youtube.com.example.net/watch?v=dQw4w9WgXcQ",
             "ftp://youtube.com/watch?v=dQw4w9WgXcQ",
             "youtube.com",
             "https://www.youtube.com/results?search_query=tarte",
             "youtube.com/watch",
             "youtube.com/@",
             "youtube.com/channel/",
             "youtu.be/",
             "youtube.com/watch?v=dQw4w9WgXcQ regarde ça",
         }) {
        EXPECT_FALSE(parseYoutubeAddress(QString::fromUtf8(text))) << text;
    }
}

TEST(YoutubeAddressTest, IdsHaveYoutubesShape) {
    EXPECT_TRUE(isVideoId("dQw4w9WgXcQ"));
    EXPECT_TRUE(isVideoId("a-_0123456Z"));
    EXPECT_FALSE(isVideoId("dQw4w9WgXc"));
    EXPECT_FALSE(isVideoId("dQw4w9WgXcQQ"));
    EXPECT_FALSE(isVideoId("dQw4w9WgX+Q"));
    EXPECT_TRUE(isChannelId("UCTwECeGqMZee77BjdoYtI2Q"));
    EXPECT_FALSE(isChannelId("UCTwECeGqMZee77BjdoYtI2"));
    EXPECT_FALSE(isChannelId("HCTwECeGqMZee77BjdoYtI2Q"));
}
