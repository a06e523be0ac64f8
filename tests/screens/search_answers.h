#pragma once

#include "core/json.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace mirelo::test {

struct SearchHit {
    SearchHit(QString id, QString title, qint64 views, QString description, QString age = {})
        : id(std::move(id)), title(std::move(title)), views(views),
          description(std::move(description)), age(std::move(age)) {}

    QString id;
    QString title;
    qint64 views = 0;
    QString description;
    QString age; // YouTube's "9 months ago"; none when ""
};

// The result sections of a search page listing `hits` in order, each 4:05 long, by "Chaîne
// Test", then a continuation item with `next` when it is not "".
inline Json searchSections(const QList<SearchHit>& hits, const QString& next) {
    Json items = Json::array();
    for (const SearchHit& hit : hits) {
        Json renderer = {
            {"videoId", stdString(hit.id)},
            {"title", {{"runs", {{{"text", stdString(hit.title)}}}}}},
            {"ownerText",
             {{"runs",
               {{{"text", "Chaîne Test"},
                 {"navigationEndpoint",
                  {{"browseEndpoint", {{"browseId", "UCtest00000000000000000001"}}}}}}}}}},
            {"lengthText", {{"simpleText", "4:05"}}},
            {"viewCountText", {{"simpleText", std::to_string(hit.views) + " views"}}},
            {"detailedMetadataSnippets",
             {{{"snippetText", {{"runs", {{{"text", stdString(hit.description)}}}}}}}}}};
        if (!hit.age.isEmpty()) {
            renderer["publishedTimeText"] = {{"simpleText", stdString(hit.age)}};
        }
        items.push_back({{"videoRenderer", renderer}});
    }
    Json sections = {{{"itemSectionRenderer", {{"contents", items}}}}};
    if (!next.isEmpty()) {
        sections.push_back({{"continuationItemRenderer",
                             {{"trigger", "CONTINUATION_TRIGGER_ON_ITEM_SHOWN"},
                              {"continuationEndpoint",
                               {{"continuationCommand", {{"token", stdString(next)}}}}}}}});
    }
    return sections;
}

// A YouTube web search answer listing `hits`, with the token of the next page when `next` is
// not "".
inline QByteArray searchAnswer(const QList<SearchHit>& hits, const QString& next = QString()) {
    const Json answer = {
        {"contents",
         {{"twoColumnSearchResultsRenderer",
           {{"primaryContents",
             {{"sectionListRenderer", {{"contents", searchSections(hits, next)}}}}}}}}}};
    return QByteArray::fromStdString(answer.dump());
}

// The answer to a search continuation token: a further page of `hits`.
inline QByteArray searchContinuation(const QList<SearchHit>& hits,
                                     const QString& next = QString()) {
    const Json answer = {{"onResponseReceivedCommands",
                          {{{"appendContinuationItemsAction",
                             {{"continuationItems", searchSections(hits, next)}}}}}}};
    return QByteArray::fromStdString(answer.dump());
}

// Hits "{prefix}{n}" for n in [first, first + count).
inline QList<SearchHit> numberedHits(const QString& prefix, int first, int count) {
    QList<SearchHit> hits;
    for (int n = first; n < first + count; ++n) {
        const QString id = prefix + QString::number(n);
        hits.append({id, QStringLiteral("Vidéo %1").arg(id), 100 * n, QString()});
    }
    return hits;
}

} // namespace mirelo::test
