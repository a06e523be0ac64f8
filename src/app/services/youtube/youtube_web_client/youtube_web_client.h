#pragma once

#include "core/endpoints.h"
#include "core/http_client.h"
#include "core/json_fwd.h"
#include "services/youtube/youtube_web_client/youtube_web_types.h"

#include <QCoro/QCoroTask>
#include <chrono>
#include <optional>

namespace mirelo::youtube {

struct ClientIdentity;

// Reads public YouTube data through YouTube's own web API (JSON POSTs to /youtubei/v1/...).
// Every operation throws a Failure whose kind tells a request limit, a transient YouTube
// problem, an unreadable (fatal) answer, a network error, a timeout, or anything else.
class YoutubeWebClient {
public:
    static constexpr std::chrono::milliseconds defaultTimeLimit{15000};
    // YouTube's JSON answers stay below 4 MiB; anything past this bound is refused.
    static constexpr qint64 answerLimit = 32 * 1024 * 1024;

    explicit YoutubeWebClient(Endpoints endpoints,
                              std::chrono::milliseconds timeLimit = defaultTimeLimit);

    // The first page of results, videos only.
    QCoro::Task<SearchPage> search(QString query);
    // The page a search page's continuation token leads to.
    QCoro::Task<SearchPage> getNextSearchPage(QString continuationToken);
    QCoro::Task<WebVideo> getVideo(QString videoId);
    // The streams carrying audio and video together, with direct addresses.
    QCoro::Task<QList<MuxedStream>> getMuxedStreams(QString videoId);
    QCoro::Task<WebChannel> getChannel(QString channelId);
    QCoro::Task<WebChannel> getChannelForVideo(QString videoId);
    QCoro::Task<WebChannelAbout> getChannelAbout(QString channelId);
    QCoro::Task<UploadsPage> getUploads(QString channelId, UploadSort sort);
    // Nothing after the last page.
    QCoro::Task<std::optional<UploadsPage>> getNextUploads(UploadsPage page);
    // The channel id a channel's address ("https://www.youtube.com/@handle", ".../c/Name",
    // ".../user/Name") leads to.
    QCoro::Task<QString> resolveChannelId(QString address);

    // Ends every request still running (they fail) and refuses new ones.
    void close();

    const Endpoints& endpoints() const { return _endpoints; }

private:
    QCoro::Task<Json> _post(const ClientIdentity& client, QUrl url, Json body,
                            AnswerAbout about = AnswerAbout::other);
    QCoro::Task<Json> _browse(Json request, AnswerAbout about = AnswerAbout::other);
    QUrl _webApi(const QString& endpoint) const;

    Endpoints _endpoints;
    std::chrono::milliseconds _timeLimit;
    HttpClient _http;
};

} // namespace mirelo::youtube
