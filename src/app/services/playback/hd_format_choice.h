#pragma once

#include "core/json_fwd.h"
#include "services/playback/hd_stream.h"

#include <QList>
#include <QString>
#include <optional>

// Reading yt-dlp's format records and choosing the video and audio pair for the embedded
// player. Pure functions: no process, no file, only log lines.
namespace mirelo::hd {

// A field converted to text and trimmed; missing or empty gives nothing.
std::optional<QString> textField(const Json& format, const char* key);
// An integer as is, a real rounded to the nearest integer, a text parsed as an integer; else 0.
qint64 integerField(const Json& format, const char* key);
// A number, or a text parsed as a number; else 0.
double realField(const Json& format, const char* key);

bool isVideoOnly(const Json& format);
bool isAudioOnly(const Json& format);
bool hasHttpUrl(const Json& format);

// Query value `key` of `url`, trimmed; "" when absent.
QString queryValue(const QString& url, const QString& key);

// Heights of 360 or more of the video-only formats with an HTTP URL, distinct, ascending.
QList<int> availableHeights(const Json& formats);

int videoCodecScore(const Json& format, int targetHeight);
int protocolScore(const Json& format);
// The best video-only format between 720 and `targetHeight` (both included); null when none.
const Json* chooseVideo(const Json& formats, int targetHeight);

// Trimmed, lower-cased, "_" as "-", only the primary subtag; "", "auto" and "und" give "auto".
QString normalizeLanguageCode(const QString& code);
bool matchesLanguage(const Json& format, const QString& code);
bool isOriginalTrack(const Json& format);
// The normalized "language", else the first of ar, en, fr, de, es the format matches, else "und".
QString languageCode(const Json& format);
QString trackLabel(const Json& format);
int embeddedAudioScore(const Json& format);
// One entry per distinct track, in order of first appearance.
QList<HdAudioTrack> audioTrackList(const Json& formats);
// The best audio-only format for the preferred language (or the original track, or the hinted
// original language); null when none. Logs which narrowing was used.
const Json* chooseAudio(const Json& formats, const QString& originalLanguageHint,
                        const QString& preferredLanguage);

// Merges the text pairs of `source` (when it is an object) into `target`.
void mergeHeaders(HttpHeaderFields& target, const Json& source, bool overwrite);
// The video headers, then each audio header whose name is not among them, in name order.
HttpHeaderFields combinedHeaders(const HttpHeaderFields& video, const HttpHeaderFields& audio);
// "filesize", else "filesize_approx", else the URL's "clen"; 0 when none is above 0.
qint64 byteLength(const Json& format);
QString mediaType(const Json& format, bool video);

} // namespace mirelo::hd
