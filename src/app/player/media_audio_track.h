#pragma once

#include <QList>
#include <QString>

struct mpv_node;

namespace mirelo {

// One audio track of the opened media, as the engine reports it.
struct MediaAudioTrack {
    int id = 0;
    QString title;
    QString language;
    bool selected = false;
    bool external = false;
    QString externalAddress; // empty for the media's own tracks

    bool operator==(const MediaAudioTrack&) const = default;
};

// The audio entries of the engine's "track-list" property, in its order.
QList<MediaAudioTrack> readAudioTracks(const mpv_node& trackList);

} // namespace mirelo
