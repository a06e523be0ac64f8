#pragma once

#include "core/json.h"
#include "services/youtube/youtube_web_client/youtube_web_types.h"

namespace mirelo::youtube {

// One video's metadata from a web player answer ("videoDetails" and "microformat"). Throws
// when the answer is about another video, or holds no details and a playability error.
WebVideo parseVideoMetadata(const Json& answer, const QString& videoId);

// The muxed streams with a direct address of a player answer (plain or wrapped in
// {"playerResponse": ...}). Streams that need the player's script to decipher are left out.
// Throws when the video is unknown or not playable, or the answer is about another video.
QList<MuxedStream> parseMuxedStreams(const Json& answer, const QString& videoId);

} // namespace mirelo::youtube
