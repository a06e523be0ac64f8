#pragma once

#include "core/child_process_runner.h"
#include "core/json.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace mirelo {

// One run of yt-dlp that prints JSON: the program, its arguments and what the run may cost.
// When `stopWith` (the asker) is destroyed first, yt-dlp is ended and the run gives what it had.
struct YtDlpCall {
    QString ytDlp;
    QStringList arguments;
    ChildRunLimits limits;
    QPointer<QObject> stopWith = nullptr;
};

// A "--dump-single-json" run that ended by itself.
struct YtDlpDocumentRun {
    int exitCode = 0;
    // The error output, lines joined with "\n".
    QString errorText;
    // Nothing but white space was printed.
    bool empty = false;
    // What was printed, nested at most maxJsonDepth deep; nothing, with `jsonError`, when it is
    // not JSON.
    std::optional<Json> json;
    QString jsonError;
};

// Runs a "--dump-single-json" call to its end, its output kept whole, and reads that as one JSON
// value; with `skipTextBeforeObject`, whatever precedes the first "{" is left out. Throws the
// run's Failure (start, time limit, malformed or oversized output).
QCoro::Task<YtDlpDocumentRun> runYtDlpDocument(YtDlpCall call, bool skipTextBeforeObject = false);

// A "--dump-json" run that ended by itself.
struct YtDlpListingRun {
    int exitCode = 0;
    // The error output, lines joined with "\n" (the first ones only, when capped).
    QString errorText;
};

enum class YtDlpListingMode {
    // The output is kept whole and its lines read once yt-dlp has ended.
    wholeOutput,
    // Lines are read as they come and only the error output is kept, at most about
    // `listingErrorTextCap` characters of it.
    streamed,
};

constexpr qsizetype listingErrorTextCap = 3000;

// Runs a "--dump-json" call to its end and hands every line that is a JSON object, in output
// order, to `onEntry` (the members a flat entry is read from, see FlatEntryReader). Lines that
// are not JSON objects are skipped. Throws the run's Failure like runYtDlpDocument.
QCoro::Task<YtDlpListingRun> runYtDlpListing(YtDlpCall call, YtDlpListingMode mode,
                                             std::function<void(Json entry)> onEntry);

// yt-dlp's error text for a log line: white space collapsed, trimmed, cut after `limit`
// characters followed by "…".
QString compactErrorText(const QString& text, qsizetype limit);

} // namespace mirelo
