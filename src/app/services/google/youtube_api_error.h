#pragma once

#include <QString>

namespace mirelo {

// The reason and message of an error answer of the YouTube Data API.
struct _YoutubeApiError {
    QString reason;
    QString message;

    bool operator==(const _YoutubeApiError&) const = default;
};

// Reads an error answer: `error.errors[0]` first, then the first `error.details` entry with a
// reason; ("unknown", the whole body) when the body is not such an answer.
_YoutubeApiError _parseApiError(const QString& body);

// What to tell the user about a failed request, by status and, for 403, by reason.
QString _friendlyErrorMessage(int status, const _YoutubeApiError& error);

} // namespace mirelo
