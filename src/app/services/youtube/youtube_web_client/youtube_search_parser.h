#pragma once

#include "core/json.h"
#include "services/youtube/youtube_web_client/youtube_web_types.h"

namespace mirelo::youtube {

// The videos of a first search page, in YouTube's order, each once, and the token of the next
// page. Shelves YouTube slips between the results ("Popular in ...", "Channels new to you") are
// suggestions, not matches, and are left out. Throws a fatal Failure when the answer holds no
// result list at all.
SearchPage parseSearchResults(const Json& answer);

// A further page of results, reached by a continuation token; read as the first page is.
SearchPage parseSearchContinuation(const Json& answer);

} // namespace mirelo::youtube
