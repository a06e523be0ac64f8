#pragma once

#include "core/json.h"
#include "services/youtube/youtube_web_client/youtube_web_types.h"

#include <optional>

namespace mirelo::youtube {

// A video of a list, from the older renderer shape ("videoRenderer", "gridVideoRenderer").
// Nothing without a video id.
std::optional<WebVideo> videoFromRenderer(const Json& renderer);

// A video of a list, from the newer view-model shape ("lockupViewModel"). Nothing for a lockup
// of another kind (playlist, channel) or without an id.
std::optional<WebVideo> videoFromLockup(const Json& lockup);

// A video from one item of a list, whichever shape it has; nothing for other items.
std::optional<WebVideo> videoFromListItem(const Json& item);

} // namespace mirelo::youtube
