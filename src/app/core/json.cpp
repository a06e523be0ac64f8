#include "core/json.h"

#include <cmath>
#include <limits>

namespace mirelo {

std::optional<Json> parseJson(const QString& text) {
    Json parsed = Json::parse(text.toStdString(), nullptr, false);
    if (parsed.is_discarded()) {
        return std::nullopt;
    }
    return parsed;
}

std::optional<qint64> readLenientInt(const Json& value) {
    if (value.is_number_unsigned()) {
        const auto number = value.get<quint64>();
        if (number > static_cast<quint64>(std::numeric_limits<qint64>::max())) {
            return std::nullopt;
        }
        return static_cast<qint64>(number);
    }
    if (value.is_number_integer()) {
        return value.get<qint64>();
    }
    if (value.is_number_float()) {
        const double truncated = std::trunc(value.get<double>());
        if (!std::isfinite(truncated) || std::abs(truncated) >= 9.2e18) {
            return std::nullopt;
        }
        return static_cast<qint64>(truncated);
    }
    if (value.is_string()) {
        bool ok = false;
        const qint64 parsed = qs(value.get<std::string>()).trimmed().toLongLong(&ok, 10);
        return ok ? std::optional<qint64>(parsed) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<QString> readTrimmedText(const Json& value) {
    if (value.is_null()) {
        return std::nullopt;
    }
    const QString text = value.is_string() ? qs(value.get<std::string>()) : qs(value.dump());
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    return trimmed;
}

const Json& member(const Json& object, const char* key) {
    static const Json null;
    if (!object.is_object()) {
        return null;
    }
    const auto found = object.find(key);
    return found == object.end() ? null : *found;
}

} // namespace mirelo
