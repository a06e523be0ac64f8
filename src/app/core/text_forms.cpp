#include "core/text_forms.h"

namespace mirelo {
namespace {

bool keptForMatching(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || (c >= 0x00E0 && c <= 0x00FF) ||
           (c >= 0x0600 && c <= 0x06FF);
}

QString twoDigits(qint64 value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

QString compactCount(qint64 value) {
    struct Unit {
        qint64 size;
        const char* suffix;
    };
    static constexpr Unit units[] = {{1'000'000'000, " Md"}, {1'000'000, " M"}, {1'000, " k"}};
    for (const Unit& unit : units) {
        if (value < unit.size) {
            continue;
        }
        const QString suffix = QString::fromLatin1(unit.suffix);
        if (value < 10 * unit.size) {
            // Rounded in integers so that 1 250 gives 1.3 and not a floating-point 1.2.
            const qint64 tenths = (value * 10 + unit.size / 2) / unit.size;
            return QStringLiteral("%1.%2").arg(tenths / 10).arg(tenths % 10) + suffix;
        }
        return QString::number((value + unit.size / 2) / unit.size) + suffix;
    }
    return QString::number(value);
}

QString durationText(std::chrono::milliseconds duration) {
    const qint64 totalSeconds = std::max<qint64>(0, duration.count() / 1000);
    const qint64 hours = totalSeconds / 3600;
    const qint64 minutes = (totalSeconds / 60) % 60;
    const qint64 seconds = totalSeconds % 60;
    if (hours > 0) {
        return QStringLiteral("%1:%2:%3").arg(hours).arg(twoDigits(minutes), twoDigits(seconds));
    }
    return QStringLiteral("%1:%2").arg(minutes).arg(twoDigits(seconds));
}

QString shortDateText(const QDateTime& dateTime) {
    const QDate date = dateTime.date();
    return QStringLiteral("%1/%2/%3")
        .arg(twoDigits(date.day()), twoDigits(date.month()))
        .arg(date.year());
}

QString normalizeForMatching(const QString& text) {
    const QString lower = text.toLower();
    QString result;
    result.reserve(lower.size());
    bool inGap = false;
    for (const QChar c : lower) {
        if (keptForMatching(c.unicode())) {
            result.append(c);
            inGap = false;
        } else if (!inGap) {
            result.append(QLatin1Char(' '));
            inGap = true;
        }
    }
    return result;
}

QString normalizeChannelName(const QString& name) {
    return name.trimmed().toLower();
}

} // namespace mirelo
