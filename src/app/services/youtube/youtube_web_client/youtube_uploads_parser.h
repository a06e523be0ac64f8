#pragma once

#include "core/json.h"
#include "services/youtube/youtube_web_client/youtube_web_types.h"

namespace mirelo::youtube {

// The first page of a channel's Videos tab (browse answer), newest first.
UploadsPage parseUploadsTab(const Json& answer, const QString& channelId);

// The continuation token of the sort chip ("Latest", "Popular", "Oldest") of a Videos tab;
// "" when the tab offers no such chip (channels with few videos have none).
QString parseSortToken(const Json& answer, UploadSort sort);

// A page reached by a continuation token (next page or sort chip); videos without an author
// or channel get those of `channel`.
UploadsPage parseUploadsContinuation(const Json& answer, const UploadsPage& channel);

} // namespace mirelo::youtube
