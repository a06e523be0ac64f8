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

QString ago(qint64 amount, const char* singular, const char* plural) {
    return QStringLiteral("il y a %1 %2")
        .arg(amount)
        .arg(QString::fromUtf8(amount > 1 ? plural : singular));
}

// Whole calendar months from `from` to `to`.
int monthsBetween(const QDateTime& from, const QDateTime& to) {
    int months =
        (to.date().year() - from.date().year()) * 12 + to.date().month() - from.date().month();
    if (months > 0 && from.addMonths(months) > to) {
        --months;
    }
    return months;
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

QString relativeAgeText(const QDateTime& date, const QDateTime& now) {
    const qint64 seconds = date.secsTo(now);
    if (seconds <= 0) {
        return QStringLiteral("à l’instant");
    }
    if (seconds < 60) {
        return ago(seconds, "seconde", "secondes");
    }
    if (seconds < 3600) {
        return ago(seconds / 60, "minute", "minutes");
    }
    if (seconds < 24 * 3600) {
        return ago(seconds / 3600, "heure", "heures");
    }
    const qint64 days = std::max<qint64>(1, date.date().daysTo(now.date()));
    if (days < 14) {
        return ago(days, "jour", "jours");
    }
    const int months = monthsBetween(date, now);
    if (months < 1) {
        return ago(days / 7, "semaine", "semaines");
    }
    if (months < 12) {
        return ago(months, "mois", "mois");
    }
    return ago(months / 12, "an", "ans");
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
