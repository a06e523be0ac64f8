#include "services/youtube/youtube_web_client/youtube_text_readers.h"

#include <QRegularExpression>
#include <cmath>

namespace mirelo::youtube {
namespace {

const Json& nullJson() {
    static const Json null;
    return null;
}

QString absoluteUrl(QString url) {
    if (url.startsWith(QLatin1String("//"))) {
        url.prepend(QLatin1String("https:"));
    }
    return url;
}

} // namespace

QString readText(const Json& value) {
    if (value.is_string()) {
        return qs(value.get<std::string>());
    }
    if (!value.is_object()) {
        return {};
    }
    if (const Json& simple = member(value, "simpleText"); simple.is_string()) {
        return qs(simple.get<std::string>());
    }
    if (const Json& content = member(value, "content"); content.is_string()) {
        return qs(content.get<std::string>());
    }
    QString text;
    if (const Json& runs = member(value, "runs"); runs.is_array()) {
        for (const Json& run : runs) {
            if (const Json& part = member(run, "text"); part.is_string()) {
                text += qs(part.get<std::string>());
            }
        }
    }
    return text;
}

std::optional<qint64> readCountText(const QString& text) {
    static const QRegularExpression number(
        QStringLiteral("(\\d+(?:[,.]\\d+)*)\\s?([kmb])?(?![a-z])"),
        QRegularExpression::CaseInsensitiveOption);
    const QString lowered = text.trimmed().toLower();
    if (lowered.startsWith(QLatin1String("no "))) {
        return 0;
    }
    const QRegularExpressionMatch match = number.match(lowered);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    QString digits = match.captured(1);
    const QString suffix = match.captured(2);
    if (suffix.isEmpty()) {
        digits.remove(QLatin1Char(',')).remove(QLatin1Char('.'));
        bool ok = false;
        const qint64 value = digits.toLongLong(&ok);
        return ok ? std::optional<qint64>(value) : std::nullopt;
    }
    digits.remove(QLatin1Char(','));
    bool ok = false;
    const double value = digits.toDouble(&ok);
    if (!ok) {
        return std::nullopt;
    }
    const double scale = suffix == QLatin1String("k")   ? 1e3
                         : suffix == QLatin1String("m") ? 1e6
                                                        : 1e9;
    return static_cast<qint64>(std::llround(value * scale));
}

std::optional<std::chrono::milliseconds> readDurationText(const QString& text) {
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    if (parts.size() < 2 || parts.size() > 3) {
        return std::nullopt;
    }
    qint64 seconds = 0;
    for (const QString& part : parts) {
        bool ok = false;
        const int value = part.toInt(&ok);
        if (!ok || value < 0) {
            return std::nullopt;
        }
        seconds = seconds * 60 + value;
    }
    return std::chrono::seconds(seconds);
}

std::optional<PublishedAge> readPublishedAgeText(const QString& text, const QDateTime& now) {
    static const QRegularExpression form(
        QStringLiteral("^(?:(streamed|premiered)\\s+)?(\\d{1,4})\\s+"
                       "(second|minute|hour|day|week|month|year)s?\\s+ago$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = form.match(text.simplified());
    if (!match.hasMatch() || !now.isValid()) {
        return std::nullopt;
    }
    const int amount = match.captured(2).toInt();
    const QString unit = match.captured(3).toLower();
    const QDate today = now.date();
    QDateTime date;
    if (unit == QLatin1String("second")) {
        date = now.addSecs(-amount);
        date.setTime(QTime(date.time().hour(), date.time().minute(), date.time().second()));
    } else if (unit == QLatin1String("minute")) {
        date = now.addSecs(-60LL * amount);
        date.setTime(QTime(date.time().hour(), date.time().minute()));
    } else if (unit == QLatin1String("hour")) {
        date = now.addSecs(-3600LL * amount);
        date.setTime(QTime(date.time().hour(), 0));
    } else if (unit == QLatin1String("day")) {
        date = today.addDays(-amount).startOfDay();
    } else if (unit == QLatin1String("week")) {
        date = today.addDays(-7LL * amount).startOfDay();
    } else if (unit == QLatin1String("month")) {
        date = today.addMonths(-amount).startOfDay();
    } else {
        date = today.addYears(-amount).startOfDay();
    }
    return PublishedAge{
        date, match.captured(1).compare(QLatin1String("streamed"), Qt::CaseInsensitive) == 0};
}

QString largestPictureUrl(const Json& pictures) {
    QString best;
    qint64 bestArea = -1;
    if (!pictures.is_array()) {
        return best;
    }
    for (const Json& picture : pictures) {
        const Json& url = member(picture, "url");
        if (!url.is_string() || url.get<std::string>().empty()) {
            continue;
        }
        const qint64 area = readLenientInt(member(picture, "width")).value_or(0) *
                            readLenientInt(member(picture, "height")).value_or(0);
        if (area > bestArea) {
            bestArea = area;
            best = absoluteUrl(qs(url.get<std::string>()));
        }
    }
    return best;
}

QStringList pictureUrls(const Json& pictures) {
    QStringList urls;
    if (!pictures.is_array()) {
        return urls;
    }
    for (const Json& picture : pictures) {
        if (const Json& url = member(picture, "url"); url.is_string()) {
            urls.append(absoluteUrl(qs(url.get<std::string>())));
        }
    }
    return urls;
}

const Json& findFirst(const Json& root, const char* key) {
    if (root.is_object()) {
        if (const auto found = root.find(key); found != root.end()) {
            return *found;
        }
        for (const auto& [name, child] : root.items()) {
            if (const Json& hit = findFirst(child, key); !hit.is_null()) {
                return hit;
            }
        }
    } else if (root.is_array()) {
        for (const Json& child : root) {
            if (const Json& hit = findFirst(child, key); !hit.is_null()) {
                return hit;
            }
        }
    }
    return nullJson();
}

const Json& at(const Json& root, std::initializer_list<std::variant<const char*, int>> path) {
    const Json* current = &root;
    for (const auto& step : path) {
        if (const auto* key = std::get_if<const char*>(&step)) {
            current = &member(*current, *key);
        } else {
            const int index = std::get<int>(step);
            if (!current->is_array() || index < 0 ||
                static_cast<size_t>(index) >= current->size()) {
                return nullJson();
            }
            current = &(*current)[static_cast<size_t>(index)];
        }
    }
    return *current;
}

} // namespace mirelo::youtube
