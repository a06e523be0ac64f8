#pragma once

#include "core/endpoints.h"
#include "core/json.h"
#include "fakes/fake_web_server.h"

#include <QFile>

namespace mirelo::test {

inline QByteArray readFixture(const QString& name) {
    QFile file(QStringLiteral(MIRELO_FIXTURES_DIR "/youtube/") + name);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Every host pointed at the fake server.
inline Endpoints endpointsOf(const FakeWebServer& server) {
    Endpoints endpoints;
    for (QString* host :
         {&endpoints.youtubeWeb, &endpoints.youtubeApi, &endpoints.youtubeThumbnails,
          &endpoints.sponsorBlock, &endpoints.googleOauth, &endpoints.googleAccounts,
          &endpoints.googleApis}) {
        *host = server.baseUrl().toString();
    }
    return endpoints;
}

inline Json bodyOf(const FakeRequest& request) {
    return Json::parse(request.body.toStdString(), nullptr, false);
}

inline Json lockup(const QString& id, qint64 views) {
    return {{"richItemRenderer",
             {{"content",
               {{"lockupViewModel",
                 {{"contentId", stdString(id)},
                  {"contentType", "LOCKUP_CONTENT_TYPE_VIDEO"},
                  {"contentImage",
                   {{"thumbnailViewModel",
                     {{"overlays",
                       {{{"thumbnailBottomOverlayViewModel",
                          {{"badges", {{{"thumbnailBadgeViewModel", {{"text", "4:05"}}}}}}}}}}}}}}},
                  {"metadata",
                   {{"lockupMetadataViewModel",
                     {{"title", {{"content", stdString("Vidéo " + id)}}},
                      {"metadata",
                       {{"contentMetadataViewModel",
                         {{"metadataRows",
                           {{{"metadataParts",
                              {{{"text", {{"content", std::to_string(views) + " views"}}}},
                               {{"text", {{"content", "2 days ago"}}}}}}}}}}}}}}}}}}}}}}}};
}

// Videos "{prefix}{n}" for n in [first, first + count), then a continuation item when `next`
// is not empty.
inline Json uploadItems(const QString& prefix, int first, int count, const QString& next) {
    Json items = Json::array();
    for (int n = first; n < first + count; ++n) {
        items.push_back(lockup(prefix + QString::number(n), 1000 - n));
    }
    if (!next.isEmpty()) {
        items.push_back({{"continuationItemRenderer",
                          {{"continuationEndpoint",
                            {{"continuationCommand", {{"token", stdString(next)}}}}}}}});
    }
    return items;
}

inline Json chip(const char* text, const QString& token) {
    return {{"chipViewModel",
             {{"text", text},
              {"tapCommand",
               {{"innertubeCommand", {{"continuationCommand", {{"token", stdString(token)}}}}}}}}}};
}

// A channel's Videos tab in the view-model shape, with the three sort chips.
inline QByteArray uploadsTab(const QString& channelId, const Json& items, bool withChips = true) {
    Json grid = {{"contents", items}};
    if (withChips) {
        grid["header"] = {{"chipBarViewModel",
                           {{"chips",
                             {chip("Latest", "sort-newest"), chip("Popular", "sort-popular"),
                              chip("Oldest", "sort-oldest")}}}}};
    }
    const Json answer = {
        {"header",
         {{"pageHeaderRenderer",
           {{"content",
             {{"pageHeaderViewModel",
               {{"title",
                 {{"dynamicTextViewModel", {{"text", {{"content", "Atelier Bois"}}}}}}}}}}}}}}},
        {"metadata", {{"channelMetadataRenderer", {{"externalId", stdString(channelId)}}}}},
        {"contents",
         {{"twoColumnBrowseResultsRenderer",
           {{"tabs",
             {{{"tabRenderer",
                {{"title", "Videos"}, {"content", {{"richGridRenderer", grid}}}}}}}}}}}}};
    return QByteArray::fromStdString(answer.dump());
}

// The answer to a continuation token: a sort chip reloads the list, a next page appends to it.
inline QByteArray uploadsContinuation(const Json& items, bool reload = false) {
    const char* kind = reload ? "reloadContinuationItemsCommand" : "appendContinuationItemsAction";
    Json action = {{kind, {{"continuationItems", items}}}};
    if (reload) {
        action[kind]["slot"] = "RELOAD_CONTINUATION_SLOT_BODY";
    }
    const Json answer = {{"onResponseReceivedActions", {action}}};
    return QByteArray::fromStdString(answer.dump());
}

} // namespace mirelo::test
