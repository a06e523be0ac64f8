#include "services/youtube/youtube_web_client/youtube_address.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace mirelo::youtube {
namespace {

// YouTube's host without "www." or "m.", lower-cased.
QString siteHost(const QUrl& url) {
    QString host = url.host().toLower();
    for (const char* prefix : {"www.", "m."}) {
        if (host.startsWith(QLatin1String(prefix))) {
            return host.mid(static_cast<qsizetype>(qstrlen(prefix)));
        }
    }
    return host;
}

std::optional<YoutubeAddress> video(const QString& id) {
    if (id.isEmpty()) {
        return std::nullopt;
    }
    return YoutubeAddress{YoutubeAddress::Kind::video, id};
}

std::optional<YoutubeAddress> channelName(const QString& path) {
    QUrl canonical(QStringLiteral("https://www.youtube.com"));
    canonical.setPath(path);
    return YoutubeAddress{YoutubeAddress::Kind::channelName, canonical.toString()};
}

std::optional<YoutubeAddress> onYoutube(const QUrl& url) {
    const QStringList parts = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty()) {
        return std::nullopt;
    }
    const QString first = parts.first();
    const QString second = parts.value(1);
    if (first == QLatin1String("watch")) {
        return video(QUrlQuery(url).queryItemValue(QStringLiteral("v")));
    }
    if (first == QLatin1String("shorts") || first == QLatin1String("live") ||
        first == QLatin1String("embed")) {
        return video(second);
    }
    if (first.startsWith(QLatin1Char('@')) && first.size() > 1) {
        return channelName(QLatin1Char('/') + first);
    }
    if (first == QLatin1String("channel") && !second.isEmpty()) {
        return YoutubeAddress{YoutubeAddress::Kind::channel, second};
    }
    if ((first == QLatin1String("c") || first == QLatin1String("user")) && !second.isEmpty()) {
        return channelName(QLatin1Char('/') + first + QLatin1Char('/') + second);
    }
    return std::nullopt;
}

} // namespace

std::optional<YoutubeAddress> parseYoutubeAddress(const QString& text) {
    QString written = text.trimmed();
    if (written.isEmpty() || written.contains(QRegularExpression(QStringLiteral("\\s")))) {
        return std::nullopt;
    }
    if (!written.contains(QLatin1String("://"))) {
        written.prepend(QLatin1String("https://"));
    }
    const QUrl url(written);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
        return std::nullopt;
    }
    const QString host = siteHost(url);
    if (host == QLatin1String("youtu.be")) {
        return video(url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts).value(0));
    }
    if (host == QLatin1String("youtube.com")) {
        return onYoutube(url);
    }
    return std::nullopt;
}

bool isVideoId(const QString& text) {
    static const QRegularExpression id(QStringLiteral("^[A-Za-z0-9_-]{11}$"));
    return id.match(text).hasMatch();
}

bool isChannelId(const QString& text) {
    static const QRegularExpression id(QStringLiteral("^UC[A-Za-z0-9_-]{22}$"));
    return id.match(text).hasMatch();
}

} // namespace mirelo::youtube
