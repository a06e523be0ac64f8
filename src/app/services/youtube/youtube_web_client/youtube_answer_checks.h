#pragma once

#include "core/failure.h"
#include "core/http_client.h"
#include "core/json.h"
#include "services/youtube/youtube_web_client/youtube_web_types.h"

#include <QString>

namespace mirelo::youtube {

// The JSON object of an answer of YouTube's web API, or the Failure the answer stands for:
// 429 or an HTML page -> request limit; 5xx -> transient; 400 or 404 about a channel -> no such
// channel (unavailable); any other status -> other; a body that is not a JSON object -> fatal;
// an empty {} -> no such video (unavailable) about a video, else transient; an "ERROR" alert
// inside a 200 -> its refusal (see alertRefusal).
Json readAnswer(const HttpResponse& response, AnswerAbout about = AnswerAbout::other);

// A player answer whose playability status is not "OK": the refusal it stands for (see
// videoRefusal). `status` may be null (no status).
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
