#pragma once

#include <QString>
#include <QUrl>

namespace mirelo {

// Base addresses of the outside hosts. The defaults are the real hosts; tests and mirelo-cli
// point them elsewhere.
struct Endpoints {
    QString youtubeWeb = QStringLiteral("https://www.youtube.com");
    QString youtubeThumbnails = QStringLiteral("https://i.ytimg.com");

    // A tab of a channel's page on the YouTube web site ("videos", "about").
    QString youtubeChannelTab(const QString& channelId, const QString& tab) const {
        return QStringLiteral("%1/channel/%2/%3")
            .arg(youtubeWeb, QString::fromLatin1(QUrl::toPercentEncoding(channelId)), tab);
    }
};

} // namespace mirelo
