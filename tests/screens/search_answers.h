#pragma once

#include "core/json.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace mirelo::test {

struct SearchHit {
    QString id;
    QString title;
    qint64 views = 0;
    QString description;
};

// A YouTube web search answer listing `hits` in order, each 4:05 long, by "Chaîne Test".
inline QByteArray searchAnswer(const QList<SearchHit>& hits) {
    Json items = Json::array();
    for (const SearchHit& hit : hits) {
        items.push_back(
            {{"videoRenderer",
              {{"videoId", stdString(hit.id)},
               {"title", {{"runs", {{{"text", stdString(hit.title)}}}}}},
               {"ownerText",
                {{"runs",
                  {{{"text", "Chaîne Test"},
                    {"navigationEndpoint",
                     {{"browseEndpoint", {{"browseId", "UCtest00000000000000000001"}}}}}}}}}},
               {"lengthText", {{"simpleText", "4:05"}}},
               {"viewCountText", {{"simpleText", std::to_string(hit.views) + " views"}}},
               {"detailedMetadataSnippets",
                {{{"snippetText", {{"runs", {{{"text", stdString(hit.description)}}}}}}}}}}}});
    }
    const Json answer = {
        {"contents",
         {{"twoColumnSearchResultsRenderer",
           {{"primaryContents",
             {{"sectionListRenderer",
               {{"contents", {{{"itemSectionRenderer", {{"contents", items}}}}}}}}}}}}}}};
    return QByteArray::fromStdString(answer.dump());
}

} // namespace mirelo::test
