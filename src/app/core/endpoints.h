#pragma once

#include "core/json_fwd.h"

#include <QString>
#include <QStringList>
#include <QUrl>

namespace mirelo {

// Base addresses of every outside host the application talks to. The defaults are the real
// hosts; tests and mirelo-cli point them elsewhere (for example http://127.0.0.1:8080).
struct Endpoints {
    QString youtubeWeb = QStringLiteral("https://www.youtube.com");
    QString youtubeApi = QStringLiteral("https://youtubei.googleapis.com");
    QString youtubeThumbnails = QStringLiteral("https://i.ytimg.com");
    QString sponsorBlock = QStringLiteral("https://sponsor.ajay.app");
    QString googleOauth = QStringLiteral("https://oauth2.googleapis.com");
    QString googleAccounts = QStringLiteral("https://accounts.google.com");
    QString googleApis = QStringLiteral("https://www.googleapis.com");

    // `path` (starting with "/") under `base`, keeping any path prefix the base carries.
    static QUrl at(const QString& base, const QString& path);

    // "{youtubeThumbnails}/vi/{id}/hqdefault.jpg".
    QString videoThumbnailUrl(const QString& videoId) const;

    // A tab of a channel's page on the YouTube web site ("videos", "about").
    QString youtubeChannelTab(const QString& channelId, const QString& tab) const {
        return QStringLiteral("%1/channel/%2/%3")
            .arg(youtubeWeb, QString::fromLatin1(QUrl::toPercentEncoding(channelId)), tab);
    }

    // A JSON object mapping some of the names "youtubeWeb", "youtubeApi", "youtubeThumbnails",
    // "sponsorBlock", "googleOauth", "googleAccounts", "googleApis" to http(s) base addresses
    // (without query); the others keep their defaults. Throws a Failure with a French message on
    // anything else.
    static Endpoints fromJson(const Json& map);
    // The same from a file of at most fileLimit bytes.
    static Endpoints fromJsonFile(const QString& path);

    static constexpr qint64 fileLimit = 64 * 1024;

    // The hosts of this process's own services: the real ones unless start-up chose others
    // (mirelo --endpoints FILE) before the first service was made.
    static const Endpoints& forThisProcess();
    static void useForThisProcess(const Endpoints& endpoints);

    // "name address" for each host that is not the real one, in the order of the members.
    QStringList changedHosts() const;

    bool operator==(const Endpoints&) const = default;
};

} // namespace mirelo
