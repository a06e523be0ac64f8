#pragma once

#include "core/http_client.h"
#include "core/json.h"

#include <QString>

namespace mirelo::youtube {

// The JSON object of an answer of YouTube's web API, or the Failure the answer stands for:
// 429 or an HTML page -> request limit; 5xx or an empty {} -> transient; any other status ->
// other; a body that is not a JSON object -> fatal; an "ERROR" alert inside a 200 -> other.
Json readAnswer(const HttpResponse& response);

// A player answer whose playability status is not "OK": a bot check is a request limit, the
// rest (private, removed, region-blocked video) is other. `status` may be null (no status).
void checkPlayability(const Json& playabilityStatus);

// An answer about another video than the one asked for is a replaced answer: transient.
void checkSameVideo(const QString& asked, const QString& answered);

} // namespace mirelo::youtube
