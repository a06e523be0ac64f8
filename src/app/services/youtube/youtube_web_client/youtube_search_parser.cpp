#include "services/youtube/youtube_web_client/youtube_search_parser.h"

#include "core/failure.h"
#include "services/youtube/youtube_web_client/youtube_text_readers.h"
#include "services/youtube/youtube_web_client/youtube_video_items.h"

#include <QSet>

namespace mirelo::youtube {
namespace {

Failure unreadable() {
    return Failure(FailureKind::fatal,
                   QStringLiteral("La réponse de recherche de YouTube est illisible."));
}

// The sections of a result list: sections of videos, and the continuation item at the end.
SearchPage readSections(const Json& sections) {
    SearchPage page;
    QSet<QString> seen;
    for (const Json& section : sections) {
        if (const Json& more = member(section, "continuationItemRenderer"); more.is_object()) {
            if (const Json& token = findFirst(more, "token"); token.is_string()) {
                page.continuationToken = qs(token.get<std::string>());
            }
            continue;
        }
        const Json& items = at(section, {"itemSectionRenderer", "contents"});
        if (!items.is_array()) {
            continue;
        }
        for (const Json& item : items) {
            auto video = videoFromListItem(item);
            if (video && !seen.contains(video->id)) {
                seen.insert(video->id);
                page.videos.append(std::move(*video));
            }
        }
    }
    return page;
}

} // namespace

SearchPage parseSearchResults(const Json& answer) {
    const Json& sections =
        member(findFirst(member(answer, "contents"), "sectionListRenderer"), "contents");
    if (!sections.is_array()) {
        throw unreadable();
    }
    return readSections(sections);
}

SearchPage parseSearchContinuation(const Json& answer) {
    for (const char* listKey : {"onResponseReceivedCommands", "onResponseReceivedActions"}) {
        const Json& actions = member(answer, listKey);
        if (!actions.is_array()) {
            continue;
        }
        for (const Json& action : actions) {
            const Json& items = at(action, {"appendContinuationItemsAction", "continuationItems"});
            if (items.is_array()) {
                return readSections(items);
            }
        }
    }
    throw unreadable();
}

} // namespace mirelo::youtube
