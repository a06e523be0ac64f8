#pragma once

#include <QDateTime>
#include <QString>
#include <chrono>

namespace mirelo {

// 999 -> "999", 1250 -> "1.3 k", 25000 -> "25 k", 999999 -> "1000 k", 3.2e9 -> "3.2 Md".
QString compactCount(qint64 value);

// "4:05" under one hour, "1:02:03" from one hour; parts are truncated.
QString durationText(std::chrono::milliseconds duration);

// "05/03/2021": day and month on two digits, as the date-time is held.
QString shortDateText(const QDateTime& dateTime);

// How long ago `date` was at `now`, in French: "il y a 45 secondes", "il y a 1 minute", "il y a
// 3 heures", "il y a 13 jours" (under two weeks), "il y a 3 semaines" (under a month), "il y a
// 9 mois", "il y a 1 an"; "à l’instant" for a date not yet past. Days, months and years are
// counted on the calendar, so an approximate date kept to the day reads back as written.
QString relativeAgeText(const QDateTime& date, const QDateTime& now);

// Lower-case, then every run of characters outside a-z, 0-9, U+00E0..U+00FF and
// U+0600..U+06FF becomes one space.
QString normalizeForMatching(const QString& text);

// Channel names compare trimmed and lower-cased.
QString normalizeChannelName(const QString& name);

} // namespace mirelo
