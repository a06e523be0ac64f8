#include "models/radar_recommendation.h"

#include <array>

namespace mirelo {
namespace {

constexpr std::array<std::pair<RadarSessionMode, const char*>, 6> modeNames = {{
    {RadarSessionMode::normal, "normal"},
    {RadarSessionMode::discovery, "discovery"},
    {RadarSessionMode::learn, "learn"},
    {RadarSessionMode::relax, "relax"},
    {RadarSessionMode::shortVideos, "short"},
    {RadarSessionMode::longFormat, "long"},
}};

} // namespace

QString radarSessionModeName(RadarSessionMode mode) {
    for (const auto& [value, name] : modeNames) {
        if (value == mode) {
            return QString::fromLatin1(name);
        }
    }
    return {};
}

std::optional<RadarSessionMode> radarSessionModeFromName(const QString& name) {
    for (const auto& [value, known] : modeNames) {
        if (name == QLatin1String(known)) {
            return value;
        }
    }
    return std::nullopt;
}

QString radarLaneName(RadarLane lane) {
    switch (lane) {
    case RadarLane::forYou:
        return QStringLiteral("forYou");
    case RadarLane::continueTopic:
        return QStringLiteral("continueTopic");
    case RadarLane::discovery:
        return QStringLiteral("discovery");
    }
    return {};
}

} // namespace mirelo
