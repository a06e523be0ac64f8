// YouTube on 127.0.0.1 for bench/cold_video: every video is described by the player route and
// has, through the reel route, the one 360p stream served with byte ranges from FILE.
//   cold_video_server FILE
// Prints the base address of the web routes, then the stream's address.
#include "fakes/fake_web_server.h"
#include "fakes/static_media_server.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

using namespace mirelo::test;

namespace {

QString requestedVideo(const FakeRequest& request, bool reel) {
    QJsonObject body = QJsonDocument::fromJson(request.body).object();
    if (reel) {
        body = body.value(QStringLiteral("playerRequest")).toObject();
    }
    return body.value(QStringLiteral("videoId")).toString();
}

FakeAnswer json(const QJsonObject& object) {
    return FakeAnswer::json(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    if (argc != 2 || !QFile::exists(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "usage: cold_video_server FILE\n");
        return 2;
    }
    StaticMediaServer media;
    media.serve("/videoplayback.mp4", QString::fromLocal8Bit(argv[1]));
    const QString stream = media.address("/videoplayback.mp4");

    FakeWebServer web;
    web.on(QStringLiteral("/youtubei/v1/player"), [](const FakeRequest& request) {
        const QString id = requestedVideo(request, false);
        return json({{"playabilityStatus", QJsonObject{{"status", "OK"}}},
                     {"videoDetails", QJsonObject{{"videoId", id},
                                                  {"title", "Mire de mesure " + id},
                                                  {"author", "Banc d’essai"},
                                                  {"lengthSeconds", "30"}}}});
    });
    web.on(QStringLiteral("/youtubei/v1/reel/reel_item_watch"), [stream](const FakeRequest&) {
        const QJsonObject format{{"itag", 18},
                                 {"url", stream},
                                 {"mimeType", "video/mp4; codecs=\"avc1.42001E, mp4a.40.2\""},
                                 {"width", 640},
                                 {"height", 360},
                                 {"bitrate", 500000}};
        return json(
            {{"playerResponse",
              QJsonObject{{"playabilityStatus", QJsonObject{{"status", "OK"}}},
                          {"streamingData", QJsonObject{{"formats", QJsonArray{format}}}}}}});
    });
    std::printf("%s\n%s\n", qPrintable(web.baseUrl().toString()), qPrintable(stream));
    std::fflush(stdout);
    return application.exec();
}
