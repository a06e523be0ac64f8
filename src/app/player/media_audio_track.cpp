#include "player/media_audio_track.h"

#include <mpv/client.h>

#include <cstring>

namespace mirelo {

namespace {

const mpv_node* member(const mpv_node& map, const char* key) {
    if (map.format != MPV_FORMAT_NODE_MAP) {
        return nullptr;
    }
    for (int i = 0; i < map.u.list->num; ++i) {
        if (std::strcmp(map.u.list->keys[i], key) == 0) {
            return &map.u.list->values[i];
        }
    }
    return nullptr;
}

QString text(const mpv_node* node) {
    return node && node->format == MPV_FORMAT_STRING ? QString::fromUtf8(node->u.string)
                                                     : QString();
}

bool flag(const mpv_node* node) {
    return node && node->format == MPV_FORMAT_FLAG && node->u.flag != 0;
}

} // namespace

QList<MediaAudioTrack> readAudioTracks(const mpv_node& trackList) {
    QList<MediaAudioTrack> tracks;
    if (trackList.format != MPV_FORMAT_NODE_ARRAY) {
        return tracks;
    }
    for (int i = 0; i < trackList.u.list->num; ++i) {
        const mpv_node& entry = trackList.u.list->values[i];
        if (text(member(entry, "type")) != QLatin1String("audio")) {
            continue;
        }
        const mpv_node* id = member(entry, "id");
        tracks.append(MediaAudioTrack{
            .id = id && id->format == MPV_FORMAT_INT64 ? static_cast<int>(id->u.int64) : 0,
            .title = text(member(entry, "title")),
            .language = text(member(entry, "lang")),
            .selected = flag(member(entry, "selected")),
            .external = flag(member(entry, "external")),
            .externalAddress = text(member(entry, "external-filename")),
        });
    }
    return tracks;
}

} // namespace mirelo
