#pragma once

#include "core/failure.h"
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

// "La réponse de YouTube est illisible.", of kind fatal.
Failure unreadableAnswer();

// Runs a reader of an answer; a JSON error it meets (a member of an unexpected type) is an
// unreadable answer: a fatal Failure.
template <typename Read> auto readingAnswer(Read&& read) -> decltype(read()) {
    try {
        return read();
    } catch (const Json::exception&) {
        throw unreadableAnswer();
    }
}

// An answer about another video than the one asked for is a replaced answer: transient.
void checkSameVideo(const QString& asked, const QString& answered);

} // namespace mirelo::youtube
