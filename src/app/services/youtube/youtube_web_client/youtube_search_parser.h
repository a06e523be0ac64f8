#pragma once

#include "core/json.h"
#include "services/youtube/youtube_web_client/youtube_web_types.h"

namespace mirelo::youtube {

// The videos of a first search page, in YouTube's order, each once. Shelves YouTube slips
// between the results ("Popular in ...", "Channels new to you") are suggestions, not matches,
// and are left out. Throws a fatal Failure when the answer holds no result list at all.
QList<WebVideo> parseSearchResults(const Json& answer);

} // namespace mirelo::youtube
