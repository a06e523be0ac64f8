#pragma once

#include "core/json.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>
#include <variant>

namespace mirelo::youtube {

// The text of a YouTube text value: a plain string, {"simpleText"}, {"runs": [{"text"}]} or
// {"content"}; "" for anything else.
QString readText(const Json& value);

// A count written as text in English: "390,201 views" -> 390201, "1.2M subscribers" ->
// 1200000, "8.84k subscribers" -> 8840, "No views" -> 0. Nothing when no number is written.
std::optional<qint64> readCountText(const QString& text);

// "47:20" or "1:07:34"; nothing for anything else ("LIVE", "SHORTS").
std::optional<std::chrono::milliseconds> readDurationText(const QString& text);

// When a listed video came out, as YouTube tells it relative to now.
struct PublishedAge {
    QDateTime date; // approximate, local time
    bool wasLive = false;
};

// "9 months ago", "1 day ago", "Streamed 14 minutes ago" (a past live stream), "Premiered 2
// weeks ago": `now` less the amount, kept to the unit (to the second, minute or hour; to the
// day for days and longer units, as a catalogue's approximate dates are). Nothing for any other
// text, so that a form not known here never gives a wrong date.
std::optional<PublishedAge> readPublishedAgeText(const QString& text, const QDateTime& now);

// The address of the largest picture of a list of {"url", "width", "height"}; "" when none.
// Addresses without a scheme ("//yt3.ggpht.com/...") get https.
QString largestPictureUrl(const Json& pictures);

// Every picture address of such a list, in the order given.
QStringList pictureUrls(const Json& pictures);

// The first value of `key` found anywhere under `root` (depth first); null when none.
const Json& findFirst(const Json& root, const char* key);

// Member access along a path of object keys and array indexes; null when a step is missing.
const Json& at(const Json& root, std::initializer_list<std::variant<const char*, int>> path);

} // namespace mirelo::youtube
