#include "services/youtube/youtube_web_client/youtube_search_parser.h"

#include "core/failure.h"
#include "services/youtube/youtube_web_client/youtube_text_readers.h"
#include "services/youtube/youtube_web_client/youtube_video_items.h"

#include <QSet>

namespace mirelo::youtube {

QList<WebVideo> parseSearchResults(const Json& answer) {
    const Json& sections =
        member(findFirst(member(answer, "contents"), "sectionListRenderer"), "contents");
    if (!sections.is_array()) {
        throw Failure(FailureKind::fatal,
                      QStringLiteral("La réponse de recherche de YouTube est illisible."));
    }
    QList<WebVideo> videos;
    QSet<QString> seen;
    for (const Json& section : sections) {
        const Json& items = at(section, {"itemSectionRenderer", "contents"});
        if (!items.is_array()) {
            continue;
        }
        for (const Json& item : items) {
            auto video = videoFromListItem(item);
            if (video && !seen.contains(video->id)) {
                seen.insert(video->id);
                videos.append(std::move(*video));
            }
        }
    }
    return videos;
}

} // namespace mirelo::youtube
