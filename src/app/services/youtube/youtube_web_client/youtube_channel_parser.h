#pragma once

#include "core/json.h"
#include "services/youtube/youtube_web_client/youtube_web_types.h"

namespace mirelo::youtube {

// The channel of a browse answer, from its header (newer "pageHeaderViewModel" or older
// "c4TabbedHeaderRenderer") and "channelMetadataRenderer". Throws a fatal Failure when the
// answer describes no channel.
WebChannel parseChannelHeader(const Json& answer, const QString& channelId);

// The channel's pictures in a browse answer, smallest first.
QStringList parseChannelPictures(const Json& answer);

// The token that opens the channel's "about" panel from its header; "" when there is none.
QString parseAboutToken(const Json& answer);

// The "about" panel (newer "aboutChannelViewModel" or older "channelAboutFullMetadataRenderer")
// completed with the title and pictures of the channel's browse answer.
WebChannelAbout parseChannelAbout(const Json& aboutAnswer, const Json& channelAnswer);

// The channel id a "navigation/resolve_url" answer leads to; throws "no such channel" when it
// leads to no channel.
QString parseResolvedChannelId(const Json& answer);

// The channel that published the video of a "next" answer.
WebChannel parseVideoOwner(const Json& answer, const QString& videoId);

} // namespace mirelo::youtube
