#include "services/youtube/youtube_web_client/youtube_uploads_parser.h"

#include "core/failure.h"
#include "services/youtube/youtube_web_client/youtube_channel_parser.h"
#include "services/youtube/youtube_web_client/youtube_text_readers.h"
#include "services/youtube/youtube_web_client/youtube_video_items.h"

namespace mirelo::youtube {
namespace {

Failure unreadable() {
    return Failure(
        FailureKind::fatal,
        QStringLiteral("La liste des vidéos de la chaîne envoyée par YouTube est illisible."));
}

void readItems(const Json& items, UploadsPage& page) {
    for (const Json& item : items) {
        if (const Json& more = member(item, "continuationItemRenderer"); more.is_object()) {
            const Json& token = findFirst(more, "token");
            if (token.is_string()) {
                page.continuationToken = qs(token.get<std::string>());
            }
            continue;
        }
        auto video = videoFromListItem(item);
        if (!video) {
            continue;
        }
        if (video->author.isEmpty()) {
            video->author = page.channelTitle;
        }
        if (video->channelId.isEmpty()) {
            video->channelId = page.channelId;
        }
        page.videos.append(std::move(*video));
    }
}

QStringList chipNames(UploadSort sort) {
    switch (sort) {
    case UploadSort::newest:
        return {QStringLiteral("latest"), QStringLiteral("newest"),
                QStringLiteral("recently uploaded")};
    case UploadSort::popular:
        return {QStringLiteral("popular"), QStringLiteral("most popular")};
    case UploadSort::oldest:
        break;
    }
    return {QStringLiteral("oldest")};
}

struct Chip {
    QString text;
    QString token;
};

QList<Chip> readChips(const Json& answer) {
    QList<Chip> chips;
    const Json& contents = member(answer, "contents");
    if (const Json& list = member(findFirst(contents, "chipBarViewModel"), "chips");
        list.is_array()) {
        for (const Json& chip : list) {
            const Json& view = member(chip, "chipViewModel");
            chips.append({readText(member(view, "text")),
                          readText(findFirst(member(view, "tapCommand"), "token"))});
        }
    } else if (const Json& old =
                   member(findFirst(contents, "feedFilterChipBarRenderer"), "contents");
               old.is_array()) {
        for (const Json& chip : old) {
            const Json& renderer = member(chip, "chipCloudChipRenderer");
            chips.append({readText(member(renderer, "text")),
                          readText(findFirst(member(renderer, "navigationEndpoint"), "token"))});
        }
    }
    return chips;
}

} // namespace

UploadsPage parseUploadsTab(const Json& answer, const QString& channelId) {
    UploadsPage page;
    const WebChannel channel = parseChannelHeader(answer, channelId);
    page.channelId = channel.id;
    page.channelTitle = channel.title;
    const Json& contents = member(answer, "contents");
    const Json& grid = findFirst(contents, "richGridRenderer");
    const Json& items = grid.is_object() ? member(grid, "contents")
                                         : member(findFirst(contents, "gridRenderer"), "items");
    if (!items.is_array()) {
        throw unreadable();
    }
    readItems(items, page);
    return page;
}

QString parseSortToken(const Json& answer, UploadSort sort) {
    const QList<Chip> chips = readChips(answer);
    const QStringList names = chipNames(sort);
    for (const Chip& chip : chips) {
        if (names.contains(chip.text.trimmed().toLower())) {
            return chip.token;
        }
    }
    // Chips in another language: YouTube always lists them in this order.
    const int index = static_cast<int>(sort);
    return chips.size() == 3 ? chips[index].token : QString();
}

UploadsPage parseUploadsContinuation(const Json& answer, const UploadsPage& channel) {
    UploadsPage page;
    page.channelId = channel.channelId;
    page.channelTitle = channel.channelTitle;
    bool found = false;
    for (const char* listKey : {"onResponseReceivedActions", "onResponseReceivedEndpoints"}) {
        const Json& actions = member(answer, listKey);
        if (!actions.is_array()) {
            continue;
        }
        for (const Json& action : actions) {
            for (const char* kind :
                 {"appendContinuationItemsAction", "reloadContinuationItemsCommand"}) {
                const Json& body = member(action, kind);
                const Json& slot = member(body, "slot");
                if (slot.is_string() &&
                    slot.get<std::string>() == "RELOAD_CONTINUATION_SLOT_HEADER") {
                    continue;
                }
                if (const Json& items = member(body, "continuationItems"); items.is_array()) {
                    found = true;
                    readItems(items, page);
                }
            }
        }
    }
    if (!found) {
        throw unreadable();
    }
    return page;
}

} // namespace mirelo::youtube
