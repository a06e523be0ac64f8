#pragma once

#include "core/json.h"
#include "fakes/fake_web_server.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>

namespace mirelo::test {

// A video as YouTube's web search lists it.
struct IndexedVideo {
    QString id;
    QString title;
    QString channel;
    QString channelId;
    int seconds = 0; // 0: no length given
    qint64 views = 0;
    QString description;
};

// A YouTube web search answer listing `videos` in order.
inline QByteArray webSearchAnswer(const QList<IndexedVideo>& videos) {
    Json items = Json::array();
    for (const IndexedVideo& video : videos) {
        Json renderer = {
            {"videoId", stdString(video.id)},
            {"title", {{"runs", {{{"text", stdString(video.title)}}}}}},
            {"ownerText",
             {{"runs",
               {{{"text", stdString(video.channel)},
                 {"navigationEndpoint",
                  {{"browseEndpoint", {{"browseId", stdString(video.channelId)}}}}}}}}}},
            {"viewCountText", {{"simpleText", std::to_string(video.views) + " views"}}},
            {"detailedMetadataSnippets",
             {{{"snippetText", {{"runs", {{{"text", stdString(video.description)}}}}}}}}}};
        if (video.seconds > 0) {
            renderer["lengthText"] = {
                {"simpleText", QStringLiteral("%1:%2")
                                   .arg(video.seconds / 60)
                                   .arg(video.seconds % 60, 2, 10, QLatin1Char('0'))
                                   .toStdString()}};
        }
        items.push_back({{"videoRenderer", renderer}});
    }
    const Json answer = {
        {"contents",
         {{"twoColumnSearchResultsRenderer",
           {{"primaryContents",
             {{"sectionListRenderer",
               {{"contents", {{{"itemSectionRenderer", {{"contents", items}}}}}}}}}}}}}}};
    return QByteArray::fromStdString(answer.dump());
}

// YouTube's search as a seeded index: each query answers the videos listed for it, in order;
// a query the index does not know answers no video, a failing one HTTP 500. The queries asked
// are kept in order.
class YoutubeSearchIndex {
public:
    static inline const QString path = QStringLiteral("/youtubei/v1/search");

    void add(const QString& query, const QList<IndexedVideo>& videos) {
        _state->answers.insert(query, videos);
    }
    void fail(const QString& query) { _state->failing.append(query); }
    void failEverything(bool failing) { _state->failEverything = failing; }
    void delayAnswers(std::chrono::milliseconds delay) { _state->delay = delay; }
    const QStringList& queries() const { return _state->asked; }

    void serveOn(FakeWebServer& server) const {
        server.on(path, [state = _state](const FakeRequest& request) {
            const Json body = Json::parse(request.body.toStdString(), nullptr, false);
            const QString query =
                body.is_object() && body.contains("query") && body["query"].is_string()
                    ? qs(body["query"].get<std::string>())
                    : QString();
            state->asked.append(query);
            FakeAnswer answer =
                state->failEverything || state->failing.contains(query)
                    ? FakeAnswer::json("{}", 500)
                    : FakeAnswer::json(webSearchAnswer(state->answers.value(query)));
            answer.delay = state->delay;
            return answer;
        });
    }

private:
    struct State {
        QHash<QString, QList<IndexedVideo>> answers;
        QStringList failing;
        QStringList asked;
        bool failEverything = false;
        std::chrono::milliseconds delay{0};
    };
    std::shared_ptr<State> _state = std::make_shared<State>();
};

} // namespace mirelo::test
