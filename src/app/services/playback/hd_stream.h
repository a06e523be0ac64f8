#pragma once

#include "core/json.h"

#include <QList>
#include <QString>
#include <optional>

namespace mirelo {

// The entries of an HD result map that the player page reads.
struct HdStream {
    std::optional<int> height;
    std::optional<int> width;
    int fps = 0;
    QString videoFormatId;
    QString audioFormatId;
    QString videoCodec;
    QString audioCodec;
    qint64 videoLength = 0;
    qint64 audioLength = 0;
    bool hasTools = false;
    QList<int> availableHeights;

    explicit HdStream(const OrderedJson& map);

    // Complete enough to download and to play.
    bool isUsable(int minimumHeight) const;
    // "1280x720", or the height alone without a width.
    QString size() const;
};

} // namespace mirelo
