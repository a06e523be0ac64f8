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

// Lower-case, then every run of characters outside a-z, 0-9, U+00E0..U+00FF and
// U+0600..U+06FF becomes one space.
QString normalizeForMatching(const QString& text);

// Channel names compare trimmed and lower-cased.
QString normalizeChannelName(const QString& name);

} // namespace mirelo
