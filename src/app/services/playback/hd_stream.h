#pragma once

#include "core/insertion_ordered_map.h"
#include "core/json_fwd.h"

#include <QList>
#include <QString>
#include <optional>

namespace mirelo {

// HTTP header fields, in the order their names were first set.
using HttpHeaderFields = InsertionOrderedMap<QString, QString>;

// One audio track the embedded player offers.
struct HdAudioTrack {
    QString key;      // "original" for an original track, else its language code
    QString language; // "und" when none is found
    QString label;
    bool original = false;

    bool operator==(const HdAudioTrack&) const = default;
};

// The HD result: the video and audio pair chosen among the formats of YouTube's embedded
// player, with everything the progressive download and the player page need.
struct HdStream {
    QString videoUrl;
    QString audioUrl;
    qint64 width = 0;
    qint64 height = 0;
    qint64 fps = 0;
    QString videoCodec;
    QString audioCodec;
    QString videoFormatId;
    QString audioFormatId;
    QString audioLanguage;
    QString audioTrackName;
    bool preferredAudioMatched = false;
    bool originalAudioSelected = false;
    QList<HdAudioTrack> availableAudioTracks;
    HttpHeaderFields videoHeaders;
    HttpHeaderFields audioHeaders;
    // The video headers, then the audio headers whose names are not among them.
    HttpHeaderFields httpHeaders;
    // Query value "c" of each address; nothing when absent or blank.
    std::optional<QString> youtubeClient;
    std::optional<QString> audioYoutubeClient;
    qint64 videoLength = 0;
    qint64 audioLength = 0;
    QString videoExt;
    QString audioExt;
    QString videoMimeType;
    QString audioMimeType;
    // Heights of 360 or more on offer, ascending.
    QList<int> availableHeights;
    int maxAvailableHeight = 0;
    QString ytDlpPath;
    QString denoPath;
    QString watchUrl;

    // Complete enough to download and to play.
    bool isUsable(int minimumHeight) const;
    // "1280x720".
    QString size() const;

    // The result map that mirelo-cli prints: 31 entries in a fixed order.
    OrderedJson toJson() const;
};

} // namespace mirelo
