#include "services/youtube/yt_dlp_json.h"

#include <cmath>

namespace mirelo {

std::optional<double> readNumber(const Json& value) {
    if (value.is_number()) {
        return value.get<double>();
    }
    if (value.is_string()) {
        bool ok = false;
        const double parsed = qs(value.get<std::string>()).trimmed().toDouble(&ok);
        return ok && std::isfinite(parsed) ? std::optional<double>(parsed) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<QDateTime> parseUploadDate(const QString& text) {
    if (text.size() != 8) {
        return std::nullopt;
    }
    for (const QChar character : text) {
        if (character < QLatin1Char('0') || character > QLatin1Char('9')) {
            return std::nullopt;
        }
    }
    const QDate date(text.first(4).toInt(), text.sliced(4, 2).toInt(), text.sliced(6, 2).toInt());
    if (!date.isValid()) {
        return std::nullopt;
    }
    return QDateTime(date, QTime(0, 0), Qt::LocalTime);
}

std::optional<QString> bestThumbnail(const Json& thumbnails) {
    if (!thumbnails.is_array()) {
        return std::nullopt;
    }
    std::optional<QString> best;
    double bestArea = -1;
    for (const Json& thumbnail : thumbnails) {
        const std::optional<QString> url = readTrimmedText(member(thumbnail, "url"));
        if (!thumbnail.is_object() || !url) {
            continue;
        }
        // In floating point: two large sides must not overflow into a small area.
        const double area = double(readLenientInt(member(thumbnail, "width")).value_or(0)) *
                            double(readLenientInt(member(thumbnail, "height")).value_or(0));
        if (area > bestArea) {
            best = url;
            bestArea = area;
        }
    }
    return best;
}

} // namespace mirelo
