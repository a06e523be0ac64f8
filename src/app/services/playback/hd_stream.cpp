#include "services/playback/hd_stream.h"

namespace mirelo {

HdStream::HdStream(const OrderedJson& map) {
    const auto integer = [&map](const char* key) -> std::optional<qint64> {
        const auto found = map.find(key);
        if (found == map.end() || !found->is_number_integer()) {
            return std::nullopt;
        }
        return found->get<qint64>();
    };
    const auto text = [&map](const char* key) {
        const auto found = map.find(key);
        return found != map.end() && found->is_string() ? qs(found->get<std::string>()) : QString();
    };
    height = integer("height");
    width = integer("width");
    fps = int(integer("fps").value_or(0));
    videoFormatId = text("videoFormatId");
    audioFormatId = text("audioFormatId");
    videoCodec = text("videoCodec");
    audioCodec = text("audioCodec");
    videoLength = integer("videoLength").value_or(0);
    audioLength = integer("audioLength").value_or(0);
    hasTools =
        !text("ytDlpPath").isEmpty() && !text("denoPath").isEmpty() && !text("watchUrl").isEmpty();
    const auto heights = map.find("availableHeights");
    if (heights != map.end() && heights->is_array()) {
        for (const auto& offered : *heights) {
            if (offered.is_number_integer()) {
                availableHeights.append(offered.get<int>());
            }
        }
    }
}

bool HdStream::isUsable(int minimumHeight) const {
    return height && *height >= minimumHeight && !videoFormatId.isEmpty() &&
           !audioFormatId.isEmpty() && videoLength > 0 && audioLength > 0 && hasTools;
}

QString HdStream::size() const {
    return width ? QStringLiteral("%1x%2").arg(*width).arg(height.value_or(0))
                 : QString::number(height.value_or(0));
}

} // namespace mirelo
